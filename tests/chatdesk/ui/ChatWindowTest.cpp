// The chat window in this process, linked to a starter window of the test and
// connected to the simulated chat server on loopback, driven through its
// handlers as a user would: the lists, sending, the unread mark, the frame, the
// placement, closing, and the release of every user at a disconnect.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "ChatUiFixture.h"
#include "chatdesk/ChatSocket.h"
#include "chatdesk/ChatUser.h"
#include "chatdesk/ui/ChatGlobals.h"
#include "chatdesk/ui/ChatMainDlg.h"
#include "chatdesk/ui/ChatUiIds.h"
#include "chatdesk/ui/HintWnd.h"
#include "platform/appframe/AfxMessages.h"
#include "platform/appframe/CDC.h"
#include "platform/forms/FormTypes.h"
#include "platform/forms/KeyState.h"
#include "platform/win/File.h"
#include "platform/win/Sound.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Text.h"
#include "platform/win/Time.h"
#include "platform/win/WindowSurface.h"
#include "tests/support/Patience.h"
#include "tests/support/PumpEvents.h"
#include "tests/support/QtInput.h"

using namespace win;
using namespace chatui;
using chattest::PumpFor;
using chattest::PumpUntil;

namespace {

const std::string kKefu01 = "技术支持小王";
const std::string kKefu02 = "技术支持小李";

// `count` double-byte characters spread over the whole GBK table (no
// user-defined ones, none that an edit box would give back in other bytes),
// which zlib cannot make shorter.
std::string Incompressible(int count)
{
    std::string text;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    while (static_cast<int>(text.size()) < 2 * count) {
        const char c[2] = {static_cast<char>(0x81 + next() % 126), static_cast<char>(0x40 + next() % 191)};
        if (static_cast<unsigned char>(c[1]) == 0x7F)
            continue;
        const std::u16string u = GbkToUtf16(std::string_view(c, 2));
        if (u.size() != 1 || (u[0] >= 0xE000 && u[0] <= 0xF8FF) || u[0] == 0xFFFD ||
            Utf16ToGbk(u) != std::string(c, 2))
            continue;
        text.append(c, 2);
    }
    uLongf room = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> packed(room);
    EXPECT_EQ(compress2(packed.data(), &room, reinterpret_cast<const Bytef *>(text.data()),
                        static_cast<uLong>(text.size()), 9),
              Z_OK);
    EXPECT_GE(room, text.size()); // the premise: it does not shrink
    return text;
}

class ChatWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chatuitest::EnsureUi();
        RecordMessageBoxes(true);
        const RECT work{0, 0, 1600, 1170};
        SetTestWorkArea(&work);
    }
    void TearDown() override
    {
        ClearTestClock();
        SetTestKeyDown(VK_CONTROL, false);
        window.reset();
        server.Stop();
        SetTestWorkArea(nullptr);
        RecordMessageBoxes(false);
    }

    // The installation, the server (unless `withServer` is false), the starter
    // and the window, with the given credentials.
    void Open(const std::string &name = "user01", const std::string &password = "123456", bool withServer = true)
    {
        if (withServer) {
            ASSERT_TRUE(server.Start({"--online", "kefu01,kefu02", "--autoreply", GbkToUtf8("收到")}));
            chatuitest::MakeInstallation("chatwin", server.Port());
        } else {
            chatuitest::MakeInstallation("chatwin", 0);
        }
        starter = std::make_unique<chatuitest::LocalStarter>();
        starter->SetCredentials(name, password);
        window = std::make_unique<CChatMainDlg>(std::to_string(starter->hwnd).c_str());
        ASSERT_TRUE(window->CreateModeless());
        PumpFor(50);
    }
    void OpenConnected()
    {
        Open();
        ASSERT_TRUE(PumpUntil([this] { return window->GetOnlineCount() == 2; }));
        PumpFor(50);
    }
    std::string Transcript() { return chatuitest::EditText(window->TranscriptPane().Edit()); }
    // The status bar's network line, set by a posted notice.
    std::string NetStatus() { return std::string(window->InputPane().StatusBar().GetPaneText(0)); }
    COnlineUserList &Online() { return window->UserListPane().TabStrip().Online(); }
    CRecentContactList &Recent() { return window->UserListPane().TabStrip().Recent(); }
    int IndexOf(CListBox &list, const std::string &name)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            if (static_cast<ChatUser *>(list.GetItemDataPtr(i))->name == std::string(name))
                return i;
        return -1;
    }
    // Types the text into the input box and presses Enter, with Ctrl or not.
    void TypeAndPress(const std::string &gbk, bool ctrl)
    {
        window->InputPane().Input().SetWindowText(gbk.c_str());
        QWidget *widget = WindowWidget(window->InputPane().Input().m_hWnd);
        ASSERT_NE(widget, nullptr);
        widget->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
        testsupport::LetModifiersGo();
        PumpFor(50);
    }
    void Mouse(UINT message, int x, int y, WPARAM keys = 0)
    {
        window->SendMessage(message, keys, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))));
    }
    RECT WindowRect()
    {
        RECT r{};
        window->GetWindowRect(&r);
        return r;
    }

    chattest::ChatServerPeer server;
    std::unique_ptr<chatuitest::LocalStarter> starter;
    std::unique_ptr<CChatMainDlg> window;
};

TEST_F(ChatWindowTest, StartsHiddenAtTheWorkAreasCornerWithItsPanesSized)
{
    Open();
    ASSERT_TRUE(PumpUntil([this] { return starter->greetings > 0; }));
    EXPECT_EQ(starter->greetings, 1);
    EXPECT_FALSE(window->IsWindowVisible());
    const RECT r = WindowRect();
    // Its bottom right corner is the work area's: nothing of it lies off the screen.
    EXPECT_EQ(r.left, 880);
    EXPECT_EQ(r.top, 585);
    EXPECT_EQ(r.right, 1600);
    EXPECT_EQ(r.bottom, 1170);
    EXPECT_EQ(window->OuterSplitter().GetSizes(), (std::vector<int>{495, 210}));
    EXPECT_EQ(window->InnerSplitter().GetSizes(), (std::vector<int>{440, 89}));
}

// The terminal shows the chat window as soon as it is greeted (the user opened
// the chat while it was starting): the window is placed, and stays shown.
TEST_F(ChatWindowTest, AShowAskedForAtTheGreetingIsKept)
{
    ASSERT_TRUE(server.Start({"--online", "kefu01,kefu02"}));
    chatuitest::MakeInstallation("chatwin", server.Port());
    starter = std::make_unique<chatuitest::LocalStarter>();
    starter->SetCredentials("user01", "123456");
    starter->showOnGreeting = true;
    window = std::make_unique<CChatMainDlg>(std::to_string(starter->hwnd).c_str());
    ASSERT_TRUE(window->CreateModeless());
    ASSERT_TRUE(PumpUntil([this] { return starter->greetings == 1 && WindowRect().left == 880; }));
    ASSERT_TRUE(PumpUntil([this] { return window->GetOnlineCount() == 2; }));
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(WindowRect().top, 585);
}

TEST_F(ChatWindowTest, ListsStaffByNameAndReportsTheConnection)
{
    OpenConnected();
    // Two more with one name: the smaller id first.
    server.Command(GbkToUtf8(R"({"cmd":"users","to":"user01","users":[{"id":9,"name":"同名","role":1},{"id":8,"name":"同名","role":1}]})"));
    ASSERT_TRUE(PumpUntil([this] { return window->GetOnlineCount() == 4; }));
    std::vector<std::string> names;
    for (int i = 0; i < Online().GetCount(); ++i)
        names.push_back(Online().UserAt(i)->name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    const int same = IndexOf(Online(), "同名");
    ASSERT_GE(same, 0);
    EXPECT_EQ(Online().UserAt(same)->id, 8u);
    EXPECT_EQ(Online().UserAt(same + 1)->id, 9u);
    // The search selects the first of the two, which becomes the partner.
    EXPECT_NE(Transcript().find(std::string("成功连接至服务器。")), std::string::npos);
    // The connection lines belong to no conversation: a replay drops them.
    window->UserListPane().SearchBox().SetWindowText(std::string("同名").c_str());
    window->UserListPane().OnSearch();
    ASSERT_NE(CurrentPartner, nullptr);
    EXPECT_EQ(CurrentPartner->id, 8u);

    PumpUntil([this] { return std::string(window->InputPane().StatusBar().GetPaneText(0)).find("4") != std::string::npos; });
    EXPECT_EQ(std::string(window->InputPane().StatusBar().GetPaneText(0)), std::string("网络状态: 已连接。在线技术支持: 4"));
    CString title;
    window->GetWindowText(title);
    EXPECT_EQ(std::string(static_cast<LPCSTR>(title)), std::string("在线服务 客户端 - user01"));
    EXPECT_EQ(Transcript().find(std::string("成功连接至服务器。")), std::string::npos);
}

TEST_F(ChatWindowTest, CtrlEnterSendsToThePartnerAndTheAnswerShowsUnderHisHeading)
{
    OpenConnected();
    const int kefu = IndexOf(Online(), kKefu01);
    ASSERT_GE(kefu, 0);
    Online().SetSel(kefu, TRUE);
    ASSERT_NE(CurrentPartner, nullptr);
    EXPECT_EQ(CurrentPartner->id, 101u);

    // Enter alone writes a new line; nothing goes out.
    TypeAndPress(std::string(10, 'e'), false);
    EXPECT_FALSE(server.WaitFor(R"({"cmd":"wait","for":"record","kind":"message"})", 300));

    struct Case {
        std::string text;
        int flag;
    } cases[] = {{std::string(255, 'a'), 0}, {std::string(300, 'b'), 1}, {Incompressible(300), 0}};
    int count = 0;
    for (const Case &c : cases) {
        PumpFor(1100); // two sends a second at most
        TypeAndPress(c.text, true);
        ++count;
        const std::string query =
            R"({"cmd":"wait","for":"record","kind":"message","count":)" + std::to_string(count) + "}";
        ASSERT_TRUE(server.WaitFor(query)) << count;
        const std::string entry = server.Command(query);
        EXPECT_EQ(chattest::JsonField(entry, "flag"), std::to_string(c.flag)) << count;
        EXPECT_EQ(chattest::JsonField(entry, "text_len"), std::to_string(c.text.size())) << count;
        EXPECT_EQ(chatuitest::EditText(window->InputPane().Input()), "");
    }
    // The automatic answer appears under the partner's heading.
    ASSERT_TRUE(PumpUntil([this] { return Transcript().find(std::string("收到")) != std::string::npos; }));
    const std::string shown = Transcript();
    EXPECT_NE(shown.find(std::string(kKefu01) + "\r\n" + std::string("收到")), std::string::npos);
    EXPECT_NE(shown.find(std::string(255, 'a')), std::string::npos);
    // The partner moved to the top of the recent list.
    ASSERT_GE(Recent().GetCount(), 1);
    EXPECT_EQ(Recent().UserAt(0)->id, 101u);
}

TEST_F(ChatWindowTest, ClickingTheSendButtonSends)
{
    OpenConnected();
    // On the screen, where the pointer can reach it.
    window->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    window->ShowWindow(SW_SHOW);
    PumpFor(50);
    Online().SetSel(IndexOf(Online(), kKefu01), TRUE);
    ASSERT_NE(CurrentPartner, nullptr);
    QWidget *button = WindowWidget(window->InputPane().SendButton().m_hWnd);
    ASSERT_NE(button, nullptr);
    QWindow *top = button->window()->windowHandle();
    ASSERT_NE(top, nullptr);
    // The press and the release reach the top-level window, which hands them on
    // as the window system's input: the release goes wherever the press left the
    // mouse, so a press that also reached the panes behind the button (whose
    // splitter and frame take the mouse for a drag) never clicks it.
    const QPoint middle(button->width() / 2, button->height() / 2);
    const QPointF at(button->mapTo(button->window(), middle)), global(button->mapToGlobal(middle));
    for (const int count : {1, 2}) {
        PumpFor(1100); // two sends a second at most
        window->InputPane().Input().SetWindowText("hello");
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top, &press);
        PumpFor(count == 1 ? 200 : 0); // a slow click, then a quick one
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top, &release);
        const std::string query =
            R"({"cmd":"wait","for":"record","kind":"message","count":)" + std::to_string(count) + "}";
        EXPECT_TRUE(server.WaitFor(query)) << count;
        EXPECT_TRUE(PumpUntil([this] { return chatuitest::EditText(window->InputPane().Input()).empty(); }))
            << count;
    }
    // The splitter above the button was not dragged by the click.
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(ChatWindowTest, AMessageFromAnotherBlinksUntilSelectedAndAUserGoneKeepsHisEntry)
{
    OpenConnected();
    window->ShowWindow(SW_SHOW);
    window->SetForegroundWindow();
    PumpUntil([this] { return GetForegroundWindow() == window->m_hWnd; }, testsupport::kPatienceMs);
    Online().SetSel(IndexOf(Online(), kKefu01), TRUE);
    ASSERT_NE(CurrentPartner, nullptr);

    server.Command(GbkToUtf8(R"({"cmd":"send","from":"kefu02","to":"user01","text":"有新消息"})"));
    ASSERT_TRUE(PumpUntil([this] { return Recent().GetCount() == 1; }));
    PumpFor(100);
    ChatUser *other = Recent().UserAt(0);
    EXPECT_EQ(other->id, 102u);
    if (GetForegroundWindow() == window->m_hWnd) {
        EXPECT_EQ(other->unread, 1);
        EXPECT_EQ(UnreadUserCount, 1);
        // The timer makes the header blink.
        ASSERT_TRUE(PumpUntil([this] { return window->UserListPane().TabStrip().RecentHeader().GetIcon() != 0; }));
        Recent().SetSel(0, TRUE);
    }
    // Selected: the mark goes and the header's icon with it. (A window brought
    // forward by the message selects him itself, through a posted selection.)
    ASSERT_TRUE(PumpUntil([&] { return CurrentPartner == other; }));
    EXPECT_EQ(UnreadUserCount, 0);
    EXPECT_EQ(other->unread, 0);
    EXPECT_EQ(CurrentPartner, other);
    PumpFor(400);
    EXPECT_EQ(window->UserListPane().TabStrip().RecentHeader().GetIcon(), 0u);
    EXPECT_NE(Transcript().find(std::string("有新消息")), std::string::npos);

    // He goes offline: gone from the online list, kept in the recent one.
    server.Command(GbkToUtf8(R"({"cmd":"logout","user":"kefu02"})"));
    ASSERT_TRUE(PumpUntil([this] { return window->GetOnlineCount() == 1; }));
    ASSERT_EQ(Recent().GetCount(), 1);
    EXPECT_EQ(Recent().UserAt(0), other);
    EXPECT_TRUE(other->status & 2);
    EXPECT_NE(Transcript().find(std::string("已下线。")), std::string::npos);
    // The conversation's heading follows his state without his being chosen again.
    CString heading;
    window->TranscriptPane().Caption().GetWindowText(heading);
    EXPECT_EQ(std::string(heading), "[已下线] " + std::string(other->name));
    // Sending to him now is refused with its line (chosen in the recent list,
    // whether or not the window had the focus to make him the partner above).
    Recent().SetSel(0, TRUE);
    ASSERT_EQ(CurrentPartner, other);
    TypeAndPress("hello", true);
    EXPECT_NE(Transcript().find(std::string("该用户已下线。")), std::string::npos);
}

TEST_F(ChatWindowTest, AResizeOrMaximiseKeepsTheConversation)
{
    OpenConnected();
    window->ShowWindow(SW_SHOW);
    PumpFor(50);
    const int kefu = IndexOf(Online(), kKefu01);
    Online().SetSel(kefu, TRUE);
    ChatUser *partner = CurrentPartner;
    ASSERT_NE(partner, nullptr);
    server.Command(GbkToUtf8(R"({"cmd":"send","from":"kefu01","to":"user01","text":"第一条"})"));
    ASSERT_TRUE(PumpUntil([this] { return Transcript().find(std::string("第一条")) != std::string::npos; }));
    const RECT start = WindowRect();
    const int w = start.right - start.left, h = start.bottom - start.top;
    struct Step {
        const char *what;
        std::function<void()> act;
    } steps[] = {
        {"the bottom right corner dragged",
         [&] {
             Mouse(WM_MOUSEMOVE, w - 2, h - 2);
             Mouse(WM_LBUTTONDOWN, w - 2, h - 2, MK_LBUTTON);
             Mouse(WM_MOUSEMOVE, w - 42, h - 32, MK_LBUTTON);
             Mouse(WM_LBUTTONUP, w - 42, h - 32);
         }},
        {"maximised by a double click on the caption", [&] { Mouse(WM_LBUTTONDBLCLK, 100, 10, MK_LBUTTON); }},
        {"restored the same way", [&] { Mouse(WM_LBUTTONDBLCLK, 100, 10, MK_LBUTTON); }},
    };
    RECT before = WindowRect();
    for (const Step &step : steps) {
        step.act();
        PumpFor(100);
        const RECT after = WindowRect();
        EXPECT_NE(after.right - after.left, before.right - before.left) << step.what << ": no new size";
        before = after;
        EXPECT_EQ(CurrentPartner, partner) << step.what;
        EXPECT_GT(Online().GetSel(kefu), 0) << step.what;
        EXPECT_NE(Transcript().find(std::string("第一条")), std::string::npos) << step.what;
        CString heading;
        window->TranscriptPane().Caption().GetWindowText(heading);
        EXPECT_EQ(std::string(heading), "[在线] " + kKefu01) << step.what;
    }
    // Ctrl+Enter still writes to him.
    TypeAndPress("还在吗", true);
    EXPECT_TRUE(server.WaitFor(R"({"cmd":"wait","for":"record","kind":"message","count":1})"));
    EXPECT_EQ(Transcript().find(std::string("请先在右侧的列表中选择交谈对象。")), std::string::npos);
}

TEST_F(ChatWindowTest, APartnerBackOnlineIsWrittenToInTheSameConversation)
{
    OpenConnected();
    Online().SetSel(IndexOf(Online(), kKefu01), TRUE);
    ChatUser *partner = CurrentPartner;
    ASSERT_NE(partner, nullptr);
    TypeAndPress("第一句", true);
    ASSERT_TRUE(server.WaitFor(R"({"cmd":"wait","for":"record","kind":"message","count":1})"));
    ASSERT_TRUE(PumpUntil([this] { return Transcript().find(std::string("收到")) != std::string::npos; }));
    auto heading = [this] {
        CString text;
        window->TranscriptPane().Caption().GetWindowText(text);
        return std::string(text);
    };

    server.Command(GbkToUtf8(R"({"cmd":"logout","user":"kefu01"})"));
    ASSERT_TRUE(PumpUntil([this] { return window->GetOnlineCount() == 1; }));
    EXPECT_EQ(heading(), "[已下线] " + kKefu01);

    // He logs in again: the conversation shown is his, online, and his entries
    // in both lists are the one user.
    server.Command(GbkToUtf8(R"({"cmd":"login","user":"kefu01"})"));
    ASSERT_TRUE(PumpUntil([this] { return window->GetOnlineCount() == 2; }));
    PumpFor(50);
    EXPECT_EQ(CurrentPartner, partner);
    EXPECT_EQ(heading(), "[在线] " + kKefu01);
    const int index = IndexOf(Online(), kKefu01);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Online().UserAt(index), partner);
    ASSERT_EQ(Recent().GetCount(), 1);
    EXPECT_EQ(Recent().UserAt(0), partner);
    EXPECT_EQ(partner->references, 2);

    PumpFor(1100); // two sends a second at most
    TypeAndPress("第二句", true);
    EXPECT_TRUE(server.WaitFor(R"({"cmd":"wait","for":"record","kind":"message","count":2})"));
    EXPECT_EQ(Transcript().find(std::string("该用户已下线。")), std::string::npos);
    // Chosen again in the online list: the whole conversation shows.
    Online().SetSel(-1, FALSE);
    Online().SetSel(index, TRUE);
    EXPECT_EQ(CurrentPartner, partner);
    const std::string shown = Transcript();
    for (const std::string &part : {std::string("第一句"), "用户 " + kKefu01 + " 已下线。", std::string("第二句")})
        EXPECT_NE(shown.find(part), std::string::npos) << part;
}

// A server that announces without end, or writes without end: the lists keep
// their most, the newest, and the transcript its newest entries.
TEST_F(ChatWindowTest, AFloodingServerFillsNeitherTheListsNorTheTranscript)
{
    OpenConnected();
    // 600 more users, 37 to a record.
    for (int first = 1000; first < 1600; first += 37) {
        std::string users;
        for (int id = first; id < std::min(first + 37, 1600); ++id)
            users += (users.empty() ? "" : ",") + std::string(R"({"id":)") + std::to_string(id) +
                     R"(,"name":"u)" + std::to_string(id) + R"(","role":1})";
        server.Command(R"({"cmd":"users","to":"user01","users":[)" + users + "]}");
    }
    // The program reads a bounded time per turn: on a loaded machine the flood
    // takes a while.
    ASSERT_TRUE(PumpUntil([this] { return IndexOf(Online(), "u1599") >= 0; }, testsupport::Scaled(120000)));
    EXPECT_EQ(window->GetOnlineCount(), CChatSocket::kMaxOnlineUsers);
    EXPECT_LT(IndexOf(Online(), "u1000"), 0) << "the oldest went first";
    EXPECT_LT(IndexOf(Online(), kKefu01), 0);
    // 201 of the newest write once each: the recent list keeps the latest 200.
    for (int id = 1399; id < 1600; ++id)
        server.Command(R"({"cmd":"send","from":)" + std::to_string(id) + R"(,"to":"user01","text":"hi"})");
    ASSERT_TRUE(PumpUntil([this] { return Recent().GetCount() > 0 && Recent().UserAt(0)->id == 1599; },
                          testsupport::Scaled(120000)));
    EXPECT_EQ(Recent().GetCount(), CChatSocket::kMaxRecentUsers);
    EXPECT_LE(ChatUser::LiveCount(), CChatSocket::kMaxOnlineUsers + CChatSocket::kMaxRecentUsers);
    EXPECT_LE(chatuitest::OpenConversationLogs(), CChatSocket::kMaxOnlineUsers + CChatSocket::kMaxRecentUsers);

    // 3 MB of notices: the transcript keeps the newest, starting at an entry.
    const std::string text(3000, 'n');
    for (int i = 0; i < 1000; ++i)
        server.Command(R"({"cmd":"notice","to":"user01","text":"#)" + std::to_string(i) + " " + text + R"("})");
    // All of it sent, and read by the client. The transcript is read only once
    // the socket is found empty (reading it costs), until it holds the last
    // notice: a last piece may still have been on its way then.
    ASSERT_TRUE(server.WaitFor(R"({"cmd":"wait","for":"flushed","to":"user01"})", testsupport::Scaled(120000)));
    ASSERT_TRUE(PumpUntil(
        [this] {
            DWORD waiting = 1;
            return window->Socket().IOCtl(FIONREAD, &waiting) && waiting == 0;
        },
        testsupport::Scaled(60000)));
    ASSERT_TRUE(PumpUntil([this] { return Transcript().find("#999 ") != std::string::npos; }));
    const std::string shown = Transcript();
    EXPECT_EQ(shown, window->TranscriptPane().Edit().Shown());
    EXPECT_LE(shown.size(), kConversationKeep + kTranscriptDropStep);
    EXPECT_GE(shown.size(), kConversationKeep - 3100);
    EXPECT_EQ(shown.find("#0 "), std::string::npos);
    EXPECT_EQ(shown.rfind("\r\n\r\n[", 0), 0u) << shown.substr(0, 40);
}

TEST_F(ChatWindowTest, ADisconnectReleasesEveryUserAndLog)
{
    OpenConnected();
    Online().SetSel(IndexOf(Online(), kKefu01), TRUE);
    server.Command(GbkToUtf8(R"({"cmd":"send","from":"kefu02","to":"user01","text":"未读"})"));
    ASSERT_TRUE(PumpUntil([this] { return Recent().GetCount() == 1; }));
    PumpFor(100);
    EXPECT_GT(ChatUser::LiveCount(), 0);
    EXPECT_GT(chatuitest::OpenConversationLogs(), 0);
    window->Socket().OnClose(0);
    PumpFor(100);
    EXPECT_EQ(ChatUser::LiveCount(), 0);
    EXPECT_EQ(UnreadUserCount, 0);
    EXPECT_EQ(chatuitest::OpenConversationLogs(), 0);
    EXPECT_EQ(CurrentPartner, nullptr);
    ASSERT_TRUE(PumpUntil([this] { return NetStatus() == "网络状态: 断开"; })) << NetStatus();
}

TEST_F(ChatWindowTest, ClearingTheScreenTruncatesThePartnersLog)
{
    OpenConnected();
    Online().SetSel(IndexOf(Online(), kKefu01), TRUE);
    ChatUser *partner = CurrentPartner;
    ASSERT_NE(partner, nullptr);
    server.Command(GbkToUtf8(R"({"cmd":"send","from":"kefu01","to":"user01","text":"第一条"})"));
    ASSERT_TRUE(PumpUntil([this] { return Transcript().find(std::string("第一条")) != std::string::npos; }));
    EXPECT_GT(GetFileSize(partner->log, nullptr), 0u);
    CTranscriptEdit &edit = window->TranscriptPane().Edit();
    EXPECT_TRUE(edit.IsCommandEnabled(CTranscriptEdit::ClearCommand));
    edit.RunCommand(CTranscriptEdit::ClearCommand);
    EXPECT_EQ(Transcript(), "");
    EXPECT_EQ(GetFileSize(partner->log, nullptr), 0u);
    EXPECT_FALSE(edit.IsCommandEnabled(CTranscriptEdit::ClearCommand));
    // What comes after the clearing is all a replay shows.
    server.Command(GbkToUtf8(R"({"cmd":"send","from":"kefu01","to":"user01","text":"第二条"})"));
    ASSERT_TRUE(PumpUntil([this] { return Transcript().find(std::string("第二条")) != std::string::npos; }));
    window->TranscriptPane().ShowConversation(nullptr);
    window->TranscriptPane().ShowConversation(partner);
    EXPECT_EQ(Transcript().find(std::string("第一条")), std::string::npos);
    EXPECT_NE(Transcript().find(std::string("第二条")), std::string::npos);
}

TEST_F(ChatWindowTest, TheCloseBoxOnlyHidesAndTheFrameMovesAndSizes)
{
    OpenConnected();
    window->ShowWindow(SW_SHOW);
    PumpFor(50);
    const RECT start = WindowRect();
    const int w = start.right - start.left, h = start.bottom - start.top;

    // Dragging the top-left corner by 10,10 makes the window smaller.
    Mouse(WM_MOUSEMOVE, 3, 3);
    EXPECT_EQ(window->GetHitZone(), 5);
    Mouse(WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 13, 13, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 3, 3);
    RECT r = WindowRect();
    EXPECT_EQ(r.left, start.left + 10);
    EXPECT_EQ(r.top, start.top + 10);
    EXPECT_EQ(r.right, start.right);
    EXPECT_EQ(r.bottom, start.bottom);

    // The caption moves it unchanged in size.
    Mouse(WM_MOUSEMOVE, 100, 10);
    EXPECT_EQ(window->GetHitZone(), 0);
    Mouse(WM_LBUTTONDOWN, 100, 10, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 80, 5, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 80, 5);
    const RECT moved = WindowRect();
    EXPECT_EQ(moved.left, r.left - 20);
    EXPECT_EQ(moved.top, r.top - 5);
    EXPECT_EQ(moved.right - moved.left, w - 10);
    EXPECT_EQ(moved.bottom - moved.top, h - 10);

    // Never smaller than 250 × 275.
    const int cw = moved.right - moved.left, ch = moved.bottom - moved.top;
    Mouse(WM_MOUSEMOVE, cw - 2, ch - 2);
    EXPECT_EQ(window->GetHitZone(), 6);
    Mouse(WM_LBUTTONDOWN, cw - 2, ch - 2, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 100, 100, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 100, 100);
    r = WindowRect();
    EXPECT_EQ(r.right - r.left, cw);
    EXPECT_EQ(r.bottom - r.top, ch);

    // A release off the close button does nothing; on it, the window hides and
    // the program goes on.
    Mouse(WM_MOUSEMOVE, cw - 14, 12);
    EXPECT_EQ(window->GetHotButton(), 3);
    Mouse(WM_LBUTTONDOWN, cw - 14, 12, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, cw - 100, 12, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, cw - 100, 12);
    PumpFor(50);
    EXPECT_TRUE(window->IsWindowVisible());
    Mouse(WM_MOUSEMOVE, cw - 14, 12);
    Mouse(WM_LBUTTONDOWN, cw - 14, 12, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, cw - 14, 12);
    ASSERT_TRUE(PumpUntil([this] { return !window->IsWindowVisible(); }));
    EXPECT_TRUE(window->Socket().IsConnected());
    EXPECT_NE(window->GetStarter(), 0u);
}

TEST_F(ChatWindowTest, BlocksOfTheWrongShapeOrSenderAreIgnored)
{
    Open("", "");
    ASSERT_TRUE(PumpUntil([this] { return starter->chat != 0; }));
    struct Case {
        DWORD cbData;
        ULONG_PTR dwData;
        bool otherSender;
    } cases[] = {{127, 0, false}, {129, 0, false}, {128, 1, false}, {128, 0, true}, {128, 0, false}};
    chatuitest::LocalStarter other;
    for (const Case &c : cases) {
        starter->SetCredentials(c.cbData == 128 && c.dwData == 0 && !c.otherSender ? "" : "user01", "123456");
        starter->block.resize(std::max<DWORD>(c.cbData, 128));
        starter->cbData = c.cbData;
        starter->dwData = c.dwData;
        starter->sender = c.otherSender ? other.hwnd : 0;
        EXPECT_EQ(starter->SendBlock(), TRUE);
        PumpFor(100);
        // No attempt: the block was refused, or (the last) its name is empty.
        EXPECT_FALSE(window->Socket().IsConnecting() || window->Socket().IsConnected());
        EXPECT_EQ(Transcript().find(std::string("正在连接服务器...")), std::string::npos);
    }
}

TEST_F(ChatWindowTest, WithoutAChatServerTheAttemptFailsWithItsLine)
{
    Open("user01", "123456", false);
    ASSERT_TRUE(PumpUntil([this] { return Transcript().find(std::string("无法连接服务器。")) != std::string::npos; }));
    EXPECT_NE(Transcript().find(std::string("正在连接服务器...")), std::string::npos);
    PumpUntil([this] { return !window->Socket().IsConnecting(); });
    ASSERT_TRUE(PumpUntil([this] { return NetStatus() == "网络状态: 断开"; })) << NetStatus();
}

TEST_F(ChatWindowTest, BarsDragWithinTheirLimitsHintsAndTheSearchCue)
{
    OpenConnected();
    CSideSplitter &outer = window->OuterSplitter();
    auto drag = [&](int from, int to) {
        outer.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(from), 10)));
        EXPECT_TRUE(outer.IsDragging());
        if (to != from)
            outer.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(to), 10)));
        outer.SendMessage(WM_LBUTTONUP, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(to), 10)));
        EXPECT_FALSE(outer.IsDragging());
    };
    // The bar of {495, 210} covers 495..497.
    drag(497, 497);
    EXPECT_EQ(outer.GetSizes(), (std::vector<int>{495, 210}));
    drag(497, 100);
    EXPECT_EQ(outer.GetSizes(), (std::vector<int>{98, 607}));
    // Neither neighbour gets under the minimum of 80.
    drag(100, 5);
    EXPECT_EQ(outer.GetSizes(), (std::vector<int>{80, 625}));
    drag(82, 700);
    EXPECT_EQ(outer.GetSizes(), (std::vector<int>{625, 80}));

    // Hovering over a user shows his name, state and information; below the
    // last one, nothing.
    COnlineUserList &online = Online();
    online.SendMessage(WM_MOUSEHOVER, 0, static_cast<LPARAM>(MAKELONG(10, 10)));
    CHintWnd &hint = CHintWnd::Instance();
    EXPECT_TRUE(hint.IsWindowVisible());
    EXPECT_EQ(hint.GetText().rfind(std::string(online.UserAt(0)->name) + " ( 在线 )\r\n", 0), 0u);
    online.SendMessage(WM_MOUSEHOVER, 0, static_cast<LPARAM>(MAKELONG(10, 300)));
    EXPECT_FALSE(hint.IsWindowVisible());

    // The search box's cue: gone with the focus, back only when the empty box
    // loses it.
    CCueEdit &search = window->UserListPane().SearchBox();
    EXPECT_TRUE(search.IsCueShown());
    search.SendMessage(WM_SETFOCUS);
    EXPECT_FALSE(search.IsCueShown());
    search.SetWindowText("abc");
    search.SetWindowText("");
    EXPECT_FALSE(search.IsCueShown());
    search.SendMessage(WM_KILLFOCUS);
    EXPECT_TRUE(search.IsCueShown());
}

TEST_F(ChatWindowTest, RestingTheMouseOnAUserShowsHisHint)
{
    OpenConnected();
    window->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    window->ShowWindow(SW_SHOW);
    PumpFor(50);
    QWidget *list = WindowWidget(Online().m_hWnd);
    ASSERT_NE(list, nullptr);
    QWindow *top = list->window()->windowHandle();
    ASSERT_NE(top, nullptr);
    CHintWnd &hint = CHintWnd::Instance();
    hint.Hide();
    // The pointer comes to rest on the first user, as the window system moves it.
    RECT first{};
    Online().GetItemRect(0, &first);
    const QPoint onUser((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    for (const QPoint &p : {onUser - QPoint(2, 2), onUser}) {
        const QPointF at(list->mapTo(list->window(), p)), global(list->mapToGlobal(p));
        QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top, &move);
    }
    ASSERT_TRUE(PumpUntil([&] { return hint.IsWindowVisible() != FALSE; })) << "no hint after resting 500 ms";
    EXPECT_EQ(hint.GetText(), std::string(Online().UserAt(0)->name) + " ( 在线 )\r\n" + Online().UserAt(0)->info);
}

// The search box draws its own cue, in its cue colour, while it is empty and
// has no focus, and its own blue border; it sits at the pane's top left,
// (width - 22) x 20.
TEST_F(ChatWindowTest, TheSearchBoxDrawsItsCueAndBorder)
{
    OpenConnected();
    window->ShowWindow(SW_SHOW);
    PumpFor(100);
    CCueEdit &search = window->UserListPane().SearchBox();
    RECT pane{}, box{};
    window->UserListPane().GetClientRect(&pane);
    search.GetWindowRect(&box);
    window->UserListPane().ScreenToClient(&box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right - box.left, pane.right - 22);
    EXPECT_EQ(box.bottom - box.top, 20);

    auto picture = [&] { return WindowWidget(search.m_hWnd)->grab().toImage(); };
    auto count = [](const QImage &image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    };
    const QRgb cue = qRgb(191, 191, 191), border = qRgb(36, 103, 194);
    QImage image = picture();
    image.save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/search_box.png"));
    EXPECT_GT(count(image, cue), 30) << "the cue in its colour";
    for (const QPoint p : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                           QPoint(image.width() - 1, image.height() - 1), QPoint(image.width() / 2, 0)})
        EXPECT_EQ(image.pixel(p), border) << p.x() << "," << p.y();

    // Another colour is drawn as it is set.
    search.SetCueColor(RGB(255, 0, 0));
    image = picture();
    EXPECT_GT(count(image, qRgb(255, 0, 0)), 30);
    EXPECT_EQ(count(image, cue), 0);
    // Gone with the focus and while the box holds text; the border stays.
    search.SendMessage(WM_SETFOCUS);
    image = picture();
    EXPECT_EQ(count(image, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(image.pixel(0, 0), border);
    search.SendMessage(WM_KILLFOCUS);
    EXPECT_GT(count(picture(), qRgb(255, 0, 0)), 30);
    search.SetWindowText("abc");
    EXPECT_EQ(count(picture(), qRgb(255, 0, 0)), 0);
}

// The user lists lie where the strip puts them, whichever list is open, and
// each item shows the name and " [id]" from 31 pixels in to 3 before the item's
// right edge: whole in the window's own width, cut with its dots (never past
// that edge) when the bar leaves the pane narrow.
TEST_F(ChatWindowTest, UserListsAndTheirItemsKeepToTheirPlaces)
{
    OpenConnected();
    window->ShowWindow(SW_SHOW);
    PumpFor(100);
    CUserTabStrip &strip = window->UserListPane().TabStrip();
    auto place = [&](CWnd &list) {
        RECT r{};
        list.GetWindowRect(&r);
        strip.ScreenToClient(&r);
        return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
    };
    RECT client{};
    strip.GetClientRect(&client);
    const LONG cx = client.right, cy = client.bottom;
    if (strip.GetOpenList() != 0)
        strip.Toggle();
    EXPECT_EQ(place(Online()), (std::vector<LONG>{1, 23, cx - 1, cy - 23}));
    strip.Toggle();
    EXPECT_EQ(place(Recent()), (std::vector<LONG>{1, 46, cx - 1, cy - 1}));
    strip.Toggle();

    // The ink of the first item's text, in item coordinates.
    auto ink = [&]() {
        RECT item{};
        Online().GetItemRect(0, &item);
        const QImage image = WindowWidget(Online().m_hWnd)->grab().toImage();
        int left = INT_MAX, right = -1;
        for (int y = item.top + 3; y < item.bottom - 3; ++y)
            for (int x = item.left + 26; x < item.right; ++x)
                if (qGray(image.pixel(x, y)) < 80) {
                    left = std::min(left, x - int(item.left));
                    right = std::max(right, x - int(item.left));
                }
        return std::pair<int, int>{left, right};
    };
    ChatUser *first = Online().UserAt(0);
    ASSERT_NE(first, nullptr);
    RECT item{};
    Online().GetItemRect(0, &item);
    const int width = item.right - item.left;
    CClientDC dc(&Online());
    CFont *old = dc.SelectObject(Online().GetFont());
    const std::string text = std::string(first->name) + " [" + std::to_string(first->id) + "]";
    const int wanted = dc.GetTextExtent(text.c_str(), int(text.size())).cx;
    dc.SelectObject(old);
    const auto [left, right] = ink();
    EXPECT_GE(left, 31);
    EXPECT_LE(right, width - 4);
    if (wanted <= width - 34) {
        EXPECT_GE(right, 31 + wanted - 8) << "the whole text shows";
    }

    // A narrow pane: the text is cut within the item's text area.
    CSideSplitter &outer = window->OuterSplitter();
    const std::vector<int> sizes = outer.GetSizes();
    const int bar = sizes[0] + 1;
    outer.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(bar), 10)));
    outer.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(sizes[0] + sizes[1] - 80), 10)));
    outer.SendMessage(WM_LBUTTONUP, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(sizes[0] + sizes[1] - 80), 10)));
    PumpFor(100);
    Online().GetItemRect(0, &item);
    const auto [narrowLeft, narrowRight] = ink();
    EXPECT_GE(narrowLeft, 31);
    EXPECT_LE(narrowRight, int(item.right - item.left) - 4);
}

TEST_F(ChatWindowTest, ServerSettingsThatNameNoServerFailWithTheLine)
{
    Open("user01", "123456", false);
    ASSERT_TRUE(PumpUntil([this] { return !window->Socket().IsConnecting() && Transcript().find(std::string("无法连接服务器。")) != std::string::npos; }));
    struct Case {
        std::string server, port;
    } cases[] = {{"", "6656"},         {"localhost", "6656"},    {std::string(300, '1'), "6656"},
                 {"127.0.0.1", "0"},   {"127.0.0.1", "70000"},   {"1.2.3", "-5"}};
    for (const Case &c : cases) {
        std::ofstream("../CFG/SETTING.INI", std::ios::binary)
            << "[Parameter]\r\nOTSServer=" << c.server << "\r\nOTSPort=" << c.port << "\r\n";
        window->TranscriptPane().Edit().SetWindowText("");
        window->OnConnect();
        ASSERT_TRUE(PumpUntil([this] { return !window->Socket().IsConnecting(); })) << c.server;
        const std::string shown = Transcript();
        EXPECT_NE(shown.find(std::string("无法连接服务器。")), std::string::npos) << c.server << ":" << c.port;
        EXPECT_FALSE(window->Socket().IsConnected());
    }
}

TEST_F(ChatWindowTest, TheWindowLooksAsDrawn)
{
    OpenConnected();
    Online().SetSel(IndexOf(Online(), kKefu01), TRUE);
    server.Command(GbkToUtf8(R"({"cmd":"send","from":"kefu01","to":"user01","text":"您好，请问有什么可以帮您？"})"));
    ASSERT_TRUE(PumpUntil([this] { return Transcript().find(std::string("您好")) != std::string::npos; }));
    window->ShowWindow(SW_SHOW);
    PumpFor(200);
    QWidget *widget = WindowWidget(window->m_hWnd);
    ASSERT_NE(widget, nullptr);
    const QImage image = widget->grab().toImage();
    image.save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/chat_window.png"));
    ASSERT_EQ(image.width(), 720);
    // The partner's status icon on the transcript's banner: online is green.
    RECT pane{};
    window->TranscriptPane().GetWindowRect(&pane);
    window->ScreenToClient(&pane);
    const QColor icon = image.pixelColor(pane.left + 6 + 4, pane.top + 8 + 4);
    EXPECT_GT(icon.green(), 150);
    EXPECT_LT(icon.red(), 100);
    // The frame's interior blue between the panes' bottom and the frame.
    const QColor interior = image.pixelColor(3, 300);
    EXPECT_EQ(interior.blue(), 255);
    // The status bar: blue, with dark label text in it.
    RECT bar{};
    window->InputPane().StatusBar().GetWindowRect(&bar);
    window->ScreenToClient(&bar);
    int dark = 0;
    for (int y = bar.top; y < bar.bottom; ++y)
        for (int x = bar.left; x < std::min<LONG>(bar.right, bar.left + 200); ++x)
            dark += image.pixelColor(x, y).red() < 60 && image.pixelColor(x, y).blue() < 160;
    EXPECT_GT(dark, 20);
}

// The enabled state of each item of the next pop-up menu (by its text without
// '&'), choosing the item `choose`.
std::map<QString, bool> *ChooseInNextMenu(const char16_t *choose, std::function<void()> meanwhile = {})
{
    auto *states = new std::map<QString, bool>;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, states, choose, meanwhile] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll->stop();
        poll->deleteLater();
        // What the menu's loop delivers while the menu is open.
        if (meanwhile)
            meanwhile();
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QString text = QString(a->text()).remove(QLatin1Char('&'));
            (*states)[text] = a->isEnabled();
            if (text == QString::fromUtf16(choose))
                chosen = a;
        }
        if (chosen && chosen->isEnabled())
            chosen->trigger();
        menu->close();
    });
    poll->start(20);
    return states;
}

TEST_F(ChatWindowTest, TheTranscriptsMenuOffersWhatTheSelectionAllows)
{
    OpenConnected();
    CTranscriptEdit &edit = window->TranscriptPane().Edit();
    const std::string text = Transcript();
    ASSERT_FALSE(text.empty());
    const int length = edit.GetWindowTextLength();
    edit.SetSel(0, 0);
    auto openMenu = [&](const char16_t *choose) {
        std::unique_ptr<std::map<QString, bool>> states(ChooseInNextMenu(choose));
        CRect r;
        edit.GetWindowRect(&r);
        edit.SendMessage(WM_CONTEXTMENU, edit.m_hWnd,
                         static_cast<LPARAM>(MAKELONG(WORD(r.left + 20), WORD(r.top + 20))));
        return *states;
    };
    const QString copy = QString::fromUtf16(u"复制(C)"), all = QString::fromUtf16(u"全选(A)"),
                  clear = QString::fromUtf16(u"清屏(E)");
    // Nothing selected: no copying; choosing 全选 selects the whole text.
    auto states = openMenu(u"全选(A)");
    EXPECT_EQ(states, (std::map<QString, bool>{{copy, false}, {all, true}, {clear, true}}));
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, length);
    // All selected: 全选 is off; 复制 puts the text on the clipboard.
    QGuiApplication::clipboard()->clear();
    states = openMenu(u"复制(C)");
    EXPECT_EQ(states, (std::map<QString, bool>{{copy, true}, {all, false}, {clear, true}}));
    EXPECT_EQ(QGuiApplication::clipboard()->text().replace(QLatin1String("\r\n"), QLatin1String("\n")),
              QString::fromStdString(GbkToUtf8(text)).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // 清屏 empties the screen, after which nothing is offered.
    openMenu(u"清屏(E)");
    EXPECT_EQ(Transcript(), "");
    states = openMenu(u"");
    EXPECT_EQ(states, (std::map<QString, bool>{{copy, false}, {all, false}, {clear, false}}));
}

TEST_F(ChatWindowTest, ClearingChosenAfterTheConversationChangedLeavesTheNewOneAlone)
{
    // 清屏 is for the conversation the menu was opened on. A conversation shown
    // meanwhile (a message that selects its sender, from the menu's loop) keeps
    // its text and its log, and so does the first one.
    OpenConnected();
    server.Command(GbkToUtf8(R"({"cmd":"send","from":"kefu02","to":"user01","text":"乙的话"})"));
    ASSERT_TRUE(PumpUntil([this] { return Recent().GetCount() == 1; }));
    ChatUser *other = Recent().UserAt(0);
    // With no partner yet, his conversation is the one shown.
    ASSERT_TRUE(PumpUntil([&] { return CurrentPartner == other && GetFileSize(other->log, nullptr) > 0; }));
    Online().SetSel(IndexOf(Online(), kKefu01), TRUE);
    ChatUser *partner = CurrentPartner;
    ASSERT_NE(partner, nullptr);
    ASSERT_NE(partner, other);
    server.Command(GbkToUtf8(R"({"cmd":"send","from":"kefu01","to":"user01","text":"甲的话"})"));
    ASSERT_TRUE(PumpUntil([this] { return Transcript().find(std::string("甲的话")) != std::string::npos; }));
    const DWORD otherLog = GetFileSize(other->log, nullptr), partnerLog = GetFileSize(partner->log, nullptr);
    ASSERT_GT(partnerLog, 0u);

    CTranscriptEdit &edit = window->TranscriptPane().Edit();
    std::unique_ptr<std::map<QString, bool>> states(
        ChooseInNextMenu(u"清屏(E)", [&] { window->TranscriptPane().ShowConversation(other); }));
    CRect r;
    edit.GetWindowRect(&r);
    edit.SendMessage(WM_CONTEXTMENU, edit.m_hWnd, static_cast<LPARAM>(MAKELONG(WORD(r.left + 20), WORD(r.top + 20))));
    ASSERT_FALSE(states->empty());
    EXPECT_EQ(CurrentPartner, other);
    EXPECT_NE(Transcript().find(std::string("乙的话")), std::string::npos);
    EXPECT_EQ(GetFileSize(other->log, nullptr), otherLog);
    EXPECT_EQ(GetFileSize(partner->log, nullptr), partnerLog);
}

TEST_F(ChatWindowTest, ARightClickOnTheTranscriptOpensItsOwnMenu)
{
    OpenConnected();
    window->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    window->ShowWindow(SW_SHOW);
    PumpFor(50);
    QWidget *transcript = WindowWidget(window->TranscriptPane().Edit().m_hWnd);
    ASSERT_NE(transcript, nullptr);
    QWindow *top = transcript->window()->windowHandle();
    ASSERT_NE(top, nullptr);
    // The right button pressed and released over the text, as the window
    // system delivers it: the menu is the program's, not the toolkit's own.
    std::unique_ptr<std::map<QString, bool>> states(ChooseInNextMenu(u"全选(A)"));
    const QPoint inside(20, 20);
    const QPointF at(transcript->mapTo(transcript->window(), inside)), global(transcript->mapToGlobal(inside));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top, &release);
    ASSERT_TRUE(PumpUntil([&] { return !states->empty(); }));
    const QString copy = QString::fromUtf16(u"复制(C)"), all = QString::fromUtf16(u"全选(A)"),
                  clear = QString::fromUtf16(u"清屏(E)");
    EXPECT_EQ(*states, (std::map<QString, bool>{{copy, false}, {all, true}, {clear, true}}));
    int start = -1, end = -1;
    window->TranscriptPane().Edit().GetSel(start, end);
    EXPECT_EQ(end - start, window->TranscriptPane().Edit().GetWindowTextLength()) << "全选 chosen";
}

TEST_F(ChatWindowTest, KeysTypedInTheTranscriptGoToTheInputBox)
{
    OpenConnected();
    window->ShowWindow(SW_SHOW);
    PumpFor(50);
    const std::string before = Transcript();
    QWidget *transcript = WindowWidget(window->TranscriptPane().Edit().m_hWnd);
    ASSERT_NE(transcript, nullptr);
    transcript->setFocus();
    auto key = [&](int code, Qt::KeyboardModifiers mods, const QString &typed) {
        QKeyEvent press(QEvent::KeyPress, code, mods, typed);
        QCoreApplication::sendEvent(transcript, &press);
        QKeyEvent release(QEvent::KeyRelease, code, mods, typed);
        QCoreApplication::sendEvent(transcript, &release);
        testsupport::LetModifiersGo();
        PumpFor(50);
    };
    // Backspace in the transcript acts in the input box.
    window->InputPane().Input().SetWindowText("abc");
    window->InputPane().Input().SetSel(3, 3);
    key(Qt::Key_Backspace, Qt::NoModifier, QString());
    EXPECT_EQ(chatuitest::EditText(window->InputPane().Input()), "ab");
    EXPECT_EQ(GetFocus(), window->InputPane().Input().m_hWnd);
    EXPECT_EQ(Transcript(), before);
    // A letter typed in the transcript is typed in the input box.
    transcript->setFocus();
    key(Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(chatuitest::EditText(window->InputPane().Input()), "abx");
    EXPECT_EQ(Transcript(), before);
    // With Ctrl held, a key stays with the transcript (Ctrl+A selects in it).
    transcript->setFocus();
    key(Qt::Key_A, Qt::ControlModifier, QString());
    EXPECT_EQ(chatuitest::EditText(window->InputPane().Input()), "abx");
    int start = -1, end = -1;
    window->TranscriptPane().Edit().GetSel(start, end);
    EXPECT_EQ(end - start, window->TranscriptPane().Edit().GetWindowTextLength());
    // Ctrl+Enter goes on to the input box, which sends.
    Online().SetSel(IndexOf(Online(), kKefu01), TRUE);
    ASSERT_NE(CurrentPartner, nullptr);
    transcript->setFocus();
    SetTestKeyDown(VK_CONTROL, true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::sendEvent(transcript, &press);
    // The forwarded key is served as the program's own loop serves it, through
    // the windows' pre-translation (a bare GetMessage loop would skip that).
    testsupport::PumpEventsUntil([&] { return chatuitest::EditText(window->InputPane().Input()).empty(); },
                                 testsupport::Scaled(5000));
    SetTestKeyDown(VK_CONTROL, false);
    testsupport::LetModifiersGo();
    EXPECT_TRUE(server.WaitFor(R"({"cmd":"wait","for":"record","kind":"message","count":1})"));
    EXPECT_EQ(chatuitest::EditText(window->InputPane().Input()), "");
}

TEST_F(ChatWindowTest, AtMostTwoSendsASecond)
{
    OpenConnected();
    Online().SetSel(IndexOf(Online(), kKefu01), TRUE);
    ASSERT_NE(CurrentPartner, nullptr);
    // The clock stands still: every send below falls in the same second.
    SetTestClock(1'800'000'000'000, GetTickCount());
    const std::string tooFast = "您说话的速度太快了。请坐下来，喝杯咖啡休息一会吧。";
    TypeAndPress("one", true);
    TypeAndPress("two", true);
    ASSERT_TRUE(server.WaitFor(R"({"cmd":"wait","for":"record","kind":"message","count":2})"));
    EXPECT_EQ(Transcript().find(tooFast), std::string::npos);
    TypeAndPress("three", true);
    EXPECT_NE(Transcript().find(tooFast), std::string::npos);
    EXPECT_EQ(chatuitest::EditText(window->InputPane().Input()), "three"); // kept for later
    EXPECT_FALSE(server.WaitFor(R"({"cmd":"wait","for":"record","kind":"message","count":3})", 300));
    // A second later it goes.
    AdvanceTestClock(1000);
    TypeAndPress("three", true);
    EXPECT_TRUE(server.WaitFor(R"({"cmd":"wait","for":"record","kind":"message","count":3})"));
    EXPECT_EQ(chatuitest::EditText(window->InputPane().Input()), "");
}

// The input box holds 3,990 bytes: a character typed past them is refused with
// the edit box's beep, one beep a character, and what was typed stays whole.
TEST_F(ChatWindowTest, TypingPastTheInputLimitBeepsAndKeepsTheText)
{
    OpenConnected();
    QWidget *input = WindowWidget(window->InputPane().Input().m_hWnd);
    ASSERT_NE(input, nullptr);
    input->setFocus();
    const std::string before(chatui::CInputPane::kInputLimit - 2, 'a');
    window->InputPane().Input().SetWindowText(before.c_str());
    window->InputPane().Input().SetSel(-1, -1);
    RecordSounds(true);
    const struct {
        const char16_t *typed;
        const char *added; // GBK, what the box then holds after `before`
        size_t beeps;
    } cases[] = {
        {u"b", "b", 0}, {u"中", "b", 1}, {u"c", "bc", 1}, {u"d", "bc", 2}, {u"文", "bc", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.typed[0]));
        testsupport::KeyClick(input, Qt::Key_unknown, QString::fromUtf16(c.typed));
        PumpFor(20);
        EXPECT_EQ(chatuitest::EditText(window->InputPane().Input()), before + c.added);
        EXPECT_EQ(RecordedMessageBeeps().size(), c.beeps);
    }
    RecordSounds(false);
}

// The chat carries GBK: a character it cannot hold (an emoji, a character of
// the supplementary planes, "ñ", "ß", "¥") stays out of the input box, with a
// beep, whether typed or pasted, instead of reaching the partner as '?'.
// What GBK holds goes in and out as typed.
TEST_F(ChatWindowTest, CharactersTheChatCannotCarryStayOutOfTheInputWithABeep)
{
    OpenConnected();
    Online().SetSel(IndexOf(Online(), kKefu01), TRUE);
    ASSERT_NE(CurrentPartner, nullptr);
    QWidget *input = WindowWidget(window->InputPane().Input().m_hWnd);
    ASSERT_NE(input, nullptr);
    input->setFocus();
    RecordSounds(true);
    const struct {
        const char16_t *typed;
        const char *kept; // GBK, what the box then holds
        size_t beeps;
    } cases[] = {
        {u"a", "a", 0},           {u"\U0001F600", "a", 1}, {u"\U00020000", "a", 2}, {u"\u00F1", "a", 3},
        {u"\u00DF", "a", 4},      {u"\u00A5", "a", 5},     {u"中", "a中", 5},      {u"\u20AC", "a中\x80", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.typed[0]));
        testsupport::KeyClick(input, Qt::Key_unknown, QString::fromUtf16(c.typed));
        PumpFor(20);
        EXPECT_EQ(chatuitest::EditText(window->InputPane().Input()), c.kept);
        EXPECT_EQ(RecordedMessageBeeps().size(), c.beeps);
    }
    // A paste keeps what GBK holds of the text, where the caret stands.
    QApplication::clipboard()->setText(QString::fromUtf16(u"x\U0001F600y\u00F1z"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(input, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(input, &release);
    testsupport::LetModifiersGo();
    PumpFor(20);
    const std::string shown = std::string("a中\x80") + "xyz";
    EXPECT_EQ(chatuitest::EditText(window->InputPane().Input()), shown);
    EXPECT_EQ(RecordedMessageBeeps().size(), 6u);
    RecordSounds(false);
    QApplication::clipboard()->clear();

    TypeAndPress(shown, true);
    const std::string query = R"({"cmd":"wait","for":"record","kind":"message","count":1})";
    ASSERT_TRUE(server.WaitFor(query));
    std::string hex;
    for (unsigned char byte : shown) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    EXPECT_EQ(chattest::JsonField(server.Command(query), "text_hex"), hex);
}

} // namespace
