// The options page (options read and written, the enabling rules, the three
// password changes against the simulated gateway and the sample identity
// plug-in), the hot-key page's variety table, and the pop-ups the options allow
// for what the gateway announces.
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "consign/pages/CKJJ.h"
#include "consign/pages/COtherPage.h"
#include "consign/pages/InfoPopups.h"
#include "consign/pages/VarietyName.h"
#include "platform/appframe/CDC.h"
#include "consign/session/Des.h"
#include "platform/appframe/CPropertySheet.h"
#include "platform/forms/WindowHost.h"
#include "platform/win/CAsyncSocket.h"
#include "platform/win/Profile.h"
#include "platform/win/Window.h"
#include "tests/consign/pages/PagesFixture.h"
#include "tests/consign/session/SessionRecorder.h"
#include "tests/support/GatewayPeer.h"

using namespace win;

namespace {

// The sheet's part in the pop-ups: what the session reports goes to the
// options' pop-up rules.
class PopupListener : public RecordingListener {
public:
    explicit PopupListener(COtherPage &options) : options_(options) {}
    // Each override records first and only then applies the options' pop-up rule, so the recorded
    // counts grow even when the options keep the window closed.
    void ShowInformation(const BYTE *body, int length, bool manual) override
    {
        RecordingListener::ShowInformation(body, length, manual);
        PopUpInformation(options_, body, length, manual, nullptr);
    }
    void ShowErrorInformation(LPCSTR text) override
    {
        RecordingListener::ShowErrorInformation(text);
        PopUpError(options_, text, nullptr);
    }
    void ShowExchangeState(LPCSTR text) override
    {
        RecordingListener::ShowExchangeState(text);
        PopUpExchangeState(options_, text, nullptr);
    }

private:
    COtherPage &options_;
};

// Each byte of text becomes two lowercase hex digits up to the terminating NUL; for example, "11"
// becomes "3131". The tests search the gateway's log lines for this form.
std::string Hex(const char *text)
{
    std::string s;
    char two[3];
    for (const char *p = text; *p; ++p) {
        // The cast to unsigned char keeps bytes above 0x7F, such as those of double-byte
        // characters, at two digits rather than a sign-extended value. A buffer of 3 holds the two
        // digits and the NUL.
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(*p));
        s += two;
    }
    return s;
}


// A control of a page as the user sees it: its text and its place in the page.
struct PlacedControl {
    int id;
    std::string text;
    // The rectangle is in the page's client coordinates after the ScreenToClient conversion in
    // ControlsOf.
    RECT r;
    bool group;
    bool plain; // a label or a push button, whose text has the whole width
};

// The page's visible children are collected in window order. Collecting them also checks, as a
// test expectation, that each label's or push button's text fits its width, so every call can
// record failures.
std::vector<PlacedControl> ControlsOf(CWnd &page)
{
    std::vector<PlacedControl> out;
    for (CWnd *c = page.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (!c->IsWindowVisible())
            continue;
        PlacedControl p{c->GetDlgCtrlID(), {}, {}, false, false};
        CString text;
        c->GetWindowText(text);
        p.text = static_cast<LPCSTR>(text);
        c->GetWindowRect(&p.r);
        page.ScreenToClient(&p.r);
        // The low four bits carry the button type: BS_GROUPBOX marks a group box, and 0 is the
        // value that BS_PUSHBUTTON and SS_LEFT share.
        const DWORD kind = c->GetStyle() & 0xF;
        p.group = kind == BS_GROUPBOX;
        p.plain = kind == 0 && !p.text.empty();
        if (p.plain) {
            // The text is measured with the control's own font selected and the previous font
            // restored afterwards; the DC's default font would give a different extent.
            CClientDC dc(c);
            CFont *font = c->GetFont();
            CFont *old = font ? dc.SelectObject(font) : nullptr;
            const CSize extent = dc.GetTextExtent(text);
            if (old)
                dc.SelectObject(old);
            EXPECT_LE(extent.cx, p.r.right - p.r.left) << "the text of " << p.id << " is cut: " << p.text;
        }
        out.push_back(p);
    }
    return out;
}

// The comparisons are strict, so rectangles that only share an edge do not meet; for example,
// a.right == b.left counts as apart.
bool Meet(const RECT &a, const RECT &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The comparisons are inclusive, so a control lying exactly on the box's border still counts as
// held.
bool Holds(const RECT &outer, const RECT &inner)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// No two controls of the page cover each other; a group box holds a control
// whole or not at all.
void ExpectApart(CWnd &page)
{
    const std::vector<PlacedControl> controls = ControlsOf(page);
    // Each pair is visited once (j > i). Two group boxes that meet are let pass. A group box and a
    // control that meet require the control to lie wholly inside the box, and any other meeting
    // pair is a failure.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const PlacedControl &a = controls[i], &b = controls[j];
            if (!Meet(a.r, b.r) || (a.group && b.group))
                continue;
            const PlacedControl &box = a.group ? a : b, &inside = a.group ? b : a;
            if (a.group || b.group) {
                EXPECT_TRUE(Holds(box.r, inside.r)) << "\"" << inside.text << "\" (" << inside.id
                                                    << ") sticks out of the box \"" << box.text << "\"";
            } else {
                ADD_FAILURE() << "\"" << a.text << "\" (" << a.id << ") and \"" << b.text << "\" (" << b.id
                              << ") overlap";
            }
        }
}

class OptionPagesTest : public pagestest::PagesFixture {
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        // DES and sockets are initialised before any test logs in or opens a page.
        ASSERT_EQ(DesInit(0), 0);
        ASSERT_TRUE(AfxSocketInit());
        HotKeyText = "CTRL+F12";
        ClientMode = 7;
        LoginAccount = "10000001";
        // Zeroing the connection leaves the identity plug-in unused; the communication-password
        // test relies on this to get its refusal before it sets the plug-in up.
        std::memset(&LoginConnection, 0, sizeof LoginConnection);
        // The session's reports go to the listener, which records status lines and applies the
        // options' pop-up rules.
        TheTradeSession().m_pListener = &listener;
    }
    void TearDown() override
    {
        // The listener is detached before the session closes, so the session holds no pointer into
        // this fixture while it closes or afterwards.
        TheTradeSession().m_pListener = nullptr;
        TheTradeSession().Close();
        // The sheet exists only if OpenPage ran.
        if (sheet.m_hWnd)
            sheet.DestroyWindow();
        PagesFixture::TearDown();
    }
    // The page in a sheet of its own, shown.
    void OpenPage(CPropertyPage &page)
    {
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE));
        pagestest::Pump(20);
    }
    bool LogIn(const char *account, const char *password, BYTE kind)
    {
        // LogIn stops at the first failing step (gateway start, socket creation, connect, login)
        // and returns false.
        if (!gateway.StartGateway({"--control", "0"}, "gateway.log"))
            return false;
        CTradeSession &s = TheTradeSession();
        if (!s.Create())
            return false;
        s.m_TargetAddress = "127.0.0.1";
        s.m_TargetPort = static_cast<UINT>(gateway.Port());
        // The rights and number that the login returns are not used here.
        CString rights, number;
        return s.Connect("127.0.0.1", static_cast<UINT>(gateway.Port()), nullptr, nullptr) &&
               s.Login('*', kind, account, password, rights, number);
    }
    // Lines of the gateway's log of packets it received with this code.
    static std::vector<std::string> Received(int code)
    {
        std::vector<std::string> lines;
        std::string text = pagestest::ReadFile("gateway.log"), line;
        // The trailing comma keeps codes apart: the mark for code 5 is "\"code\": 5,", which does
        // not match a line containing "\"code\": 54,".
        const std::string mark = "\"code\": " + std::to_string(code) + ",";
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // Only lines that the gateway logged as incoming are kept.
            if (line.find("\"dir\": \"in\"") != std::string::npos && line.find(mark) != std::string::npos)
                lines.push_back(line);
            // A last line without a newline is still examined, and then the loop ends.
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }
    void ChangePassword(COtherPage &page, int kind, const char *oldPassword, const char *newPassword,
                        const char *confirm)
    {
        // The kind selects trade (0), fund (1) or communication (2) password, as the tests' status
        // texts show. UpdateData(FALSE) shows that choice in the controls before the click reads
        // them.
        page.m_nPasswordKind = kind;
        page.UpdateData(FALSE);
        page.SetDlgItemText(1001, oldPassword);
        page.SetDlgItemText(1002, newPassword);
        page.SetDlgItemText(1003, confirm);
        Click(page, 1010);
    }
    static void Click(CWnd &page, int id)
    {
        // The message has the same form a real button sends: the id in the low word, BN_CLICKED in
        // the high word, and the button's handle.
        page.SendMessage(WM_COMMAND, static_cast<WPARAM>(id) | (static_cast<WPARAM>(BN_CLICKED) << 16), static_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
    }
    // A check box clicked by the user: its state flips, then its command.
    static void Toggle(CWnd &page, int id)
    {
        // The check state flips before the command because the page's handler reads the new state.
        page.CheckDlgButton(id, page.IsDlgButtonChecked(id) ? 0 : 1);
        Click(page, id);
    }
    static std::string Text(CWnd &page, int id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return static_cast<LPCSTR>(text);
    }
    static std::string LastBox()
    {
        const auto &boxes = ShownMessageBoxes();
        // This returns an empty string when no message box has been shown.
        return boxes.empty() ? std::string() : boxes.back().text;
    }
    static bool Enabled(CWnd &page, int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    CPropertySheet sheet{"选项"};
    COtherPage options;
    // The listener keeps a reference to options, which is declared and so constructed before it.
    PopupListener listener{options};
    ChildPeer gateway;
};

TEST_F(OptionPagesTest, OptionsReadAsZeroOrOneAndAreWrittenBack)
{
    // InfoPopup=2 and SysModal=7 are neither 0 nor 1, and InfoWindowStay=1000 lies outside the
    // field's range of 0 to 999.
    const std::string file = "[Config]\r\nInfoPopup=2\r\nSystemInfo=1\r\nManualInfo=1\r\nErrorInfo=1\r\n"
                             "SysModal=7\r\nInfoWindowStay=1000\r\n";
    pagestest::WriteFile(settings, file);
    // Mode 1 is trader mode, in which the fund password control 1223 is disabled.
    ClientMode = 1;
    OpenPage(options);
    EXPECT_EQ(options.IsDlgButtonChecked(1124), 0u) << "2 is not on";
    EXPECT_EQ(options.IsDlgButtonChecked(1125), 1u);
    EXPECT_FALSE(Enabled(options, 1125));
    EXPECT_FALSE(Enabled(options, 1126));
    EXPECT_FALSE(Enabled(options, 1128));
    EXPECT_TRUE(Enabled(options, 1244)) << "error information stays enabled";
    EXPECT_FALSE(Enabled(options, 1223)) << "no fund password in trader mode";
    EXPECT_EQ(Text(options, 1051), "按 CTRL+F12 隐藏，再按一次显示");
    EXPECT_EQ(listener.status.back(), "本页可以修改密码");
    EXPECT_EQ(options.m_nStay, 999) << "a stored stay time beyond the field's range";

    // Checking enables the dependent controls. Unchecking then disables 1244 as well, although
    // 1244 was enabled right after loading.
    Toggle(options, 1124);
    EXPECT_EQ(options.m_bPopup, 1);
    EXPECT_TRUE(Enabled(options, 1125));
    EXPECT_TRUE(Enabled(options, 1128));
    Toggle(options, 1124);
    EXPECT_FALSE(Enabled(options, 1244)) << "unchecking disables it with the others";

    // After two toggles the pop-up is off again, so InfoPopup is written as 0, SysModal as 0, and
    // the stay as the clamped 999.
    options.SaveOptions();
    char text[16];
    for (const char *key : {"InfoPopup", "SysModal"}) {
        GetPrivateProfileStringA("Config", key, "", text, sizeof text, settings.c_str());
        EXPECT_STREQ(text, "0") << key;
    }
    GetPrivateProfileStringA("Config", "SystemInfo", "", text, sizeof text, settings.c_str());
    EXPECT_STREQ(text, "1");
    GetPrivateProfileStringA("Config", "InfoWindowStay", "", text, sizeof text, settings.c_str());
    EXPECT_STREQ(text, "999");

    options.SetDlgItemText(1128, "1000");
    EXPECT_EQ(LastBox(), "请输入一个介于 0 和 999 之间的整数。");
}

TEST_F(OptionPagesTest, TradeAndFundPasswordsGoToTheGateway)
{
    // A customer login (kind 7), unlike trader mode, enables the fund password control.
    ASSERT_TRUE(LogIn("10000001", "111111", 7));
    OpenPage(options);
    EXPECT_TRUE(Enabled(options, 1223));

    ChangePassword(options, 0, "111111", "222222", "222222");
    EXPECT_EQ(listener.status.back(), "交易密码修改成功");
    // Exactly one code 54 packet was received, and it carries both the old and the new password.
    ASSERT_EQ(Received(54).size(), 1u);
    EXPECT_NE(Received(54)[0].find(Hex("111111")), std::string::npos);
    EXPECT_NE(Received(54)[0].find(Hex("222222")), std::string::npos);
    EXPECT_EQ(Text(options, 1001), "") << "the fields are emptied";
    EXPECT_EQ(Text(options, 1003), "");

    // With a wrong old password, the status shows the session's message text from the gateway's
    // refusal.
    ChangePassword(options, 0, "999999", "333333", "333333");
    EXPECT_NE(listener.status.back(), "交易密码修改成功");
    EXPECT_EQ(listener.status.back(), std::string(TheTradeSession().m_szMessage)) << "the gateway's refusal";

    // A mismatched confirmation is caught before sending, so after pumping for 200 ms the gateway
    // still holds only the two earlier packets.
    ChangePassword(options, 0, "222222", "444444", "444445");
    EXPECT_EQ(listener.status.back(), "两次输入的密码不一致");
    pagestest::Pump(200);
    EXPECT_EQ(Received(54).size(), 2u) << "nothing sent for a mismatch";

    // The fund password change travels as code 88 and names the procedure "change_zjmm", which is
    // found in hex form in any code 88 line.
    ChangePassword(options, 1, "111111", "121212", "121212");
    EXPECT_EQ(listener.status.back(), "资金密码修改成功");
    bool procedure = false;
    for (const std::string &line : Received(88))
        procedure |= line.find(Hex("change_zjmm")) != std::string::npos;
    EXPECT_TRUE(procedure);
}

// An empty new password would leave the account open to anyone, and so would
// one of blanks only: none of the three kinds sends it, and the fields are
// emptied as after a mismatch.
TEST_F(OptionPagesTest, AnEmptyNewPasswordIsRefusedForEveryKind)
{
    ASSERT_TRUE(LogIn("10000001", "111111", 7));
    // The plug-in is configured so that kind 2 could reach it; the unchanged message-box count
    // shows that it was never asked.
    LoginConnection.identityInUse = 1;
    std::snprintf(LoginConnection.identityLibrary, sizeof LoginConnection.identityLibrary, "%s", LUMO_QVTEST);
    OpenPage(options);
    // The blanks include a tab and a full-width ideographic space.
    for (const char *blank : {"", " ", "   ", "\t ", "　"})
        for (int kind : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << kind << " '" << blank << "'");
            const size_t boxes = ShownMessageBoxes().size();
            listener.status.clear();
            ChangePassword(options, kind, "111111", blank, blank);
            ASSERT_FALSE(listener.status.empty());
            EXPECT_EQ(listener.status.back(), "新密码不能为空");
            EXPECT_EQ(ShownMessageBoxes().size(), boxes) << "the plug-in is not asked";
            EXPECT_EQ(Text(options, 1001), "");
        }
    // A change that waits for its answer: whatever went out before it is in
    // the gateway's log by then.
    ChangePassword(options, 0, "111111", "222222", "222222");
    EXPECT_EQ(listener.status.back(), "交易密码修改成功");
    // A single code 54 line proves that none of the fifteen blank attempts was sent.
    EXPECT_EQ(Received(54).size(), 1u) << "only the real change reached the gateway";
    for (const std::string &line : Received(88))
        EXPECT_EQ(line.find(Hex("change_zjmm")), std::string::npos) << "no fund password change was sent";
}

TEST_F(OptionPagesTest, CommunicationPasswordGoesThroughThePlugin)
{
    OpenPage(options);
    ChangePassword(options, 2, "1234", "5678", "5678");
    // With the connection zeroed in SetUp, no identity plug-in is set up, so the change is
    // refused.
    EXPECT_EQ(LastBox(), "没有设置身份验证！");

    LoginConnection.identityInUse = 1;
    std::snprintf(LoginConnection.identityLibrary, sizeof LoginConnection.identityLibrary, "%s", LUMO_QVTEST);
    // The sample plug-in accepts old password "1234" and refuses "0000", and its own refusal text
    // becomes the box.
    ChangePassword(options, 2, "1234", "5678", "5678");
    EXPECT_EQ(LastBox(), "通讯密码修改成功！");
    ChangePassword(options, 2, "0000", "9999", "9999");
    EXPECT_EQ(LastBox(), "wrong old password") << "the plug-in's own text";
}

TEST_F(OptionPagesTest, InformationPopsUpAsTheOptionsAllow)
{
    // System information is absent from the file and so is off; manual and error pop-ups are on; a
    // stay of 0 keeps a window open until its button is pressed.
    pagestest::WriteFile(settings, "[Config]\r\nInfoPopup=1\r\nManualInfo=1\r\nErrorInfo=1\r\nInfoWindowStay=0\r\n");
    ASSERT_TRUE(LogIn("10000001", "111111", 7));
    OpenPage(options);
    auto info = [&](int level, bool manual) {
        // The gateway's control port is asked to announce information with the given level and
        // manual flag; level 2 shows as "警告" and a manual announcement as "人工".
        return GatewayCommand(gateway.ControlPort(),
                              "{\"cmd\": \"info\", \"level\": " + std::to_string(level) +
                                  ", \"manual\": " + (manual ? "true" : "false") +
                                  ", \"sender\": \"admin\", \"subject\": \"\\u5f00\\u76d8\", "
                                  "\"message\": \"\\u4eca\\u65e5\\u7167\\u5e38\"}");
    };
    ASSERT_NE(info(2, true).find("\"ok\": true"), std::string::npos);
    ASSERT_TRUE(pagestest::PumpUntil([] { return FindWindowA(nullptr, "信息发布") != 0; }));
    const HWND shown = FindWindowA(nullptr, "信息发布");
    CWnd *window = CWnd::FromHandle(shown);
    EXPECT_EQ(Text(*window, 1119), "人工");
    EXPECT_EQ(Text(*window, 1123), "警告");
    EXPECT_EQ(Text(*window, 1118), "admin");
    EXPECT_EQ(Text(*window, 1121), "开盘");
    EXPECT_EQ(Text(*window, 1250), "今日照常");
    QWidget *widget = WindowWidget(shown);
    ASSERT_NE(widget, nullptr);
    // A picture of the pop-up is saved in the test binary directory.
    widget->grab().save(QString::fromStdString(std::string(LUMO_TEST_BINARY_DIR) + "/information.png"));
    Click(*window, IDOK);
    ASSERT_TRUE(pagestest::PumpUntil([&] { return !IsWindow(shown); })) << "stay 0: gone after its button";

    // System information is off: nothing opens.
    ASSERT_NE(info(5, false).find("\"ok\": true"), std::string::npos);
    // The listener still records the information, and the count rising to 2 shows that it arrived,
    // even though no window opens.
    ASSERT_TRUE(pagestest::PumpUntil([&] { return listener.Count("information") >= 2; }));
    pagestest::Pump(100);
    EXPECT_EQ(FindWindowA(nullptr, "信息发布"), 0u);

    // Manual information off as well: nothing for manual ones either.
    Toggle(options, 1126);
    ASSERT_EQ(options.m_bManualInfo, 0);
    info(2, true);
    ASSERT_TRUE(pagestest::PumpUntil([&] { return listener.Count("information") >= 3; }));
    pagestest::Pump(100);
    EXPECT_EQ(FindWindowA(nullptr, "信息发布"), 0u);

    // With ErrorInfo=1 an error opens its own "错误信息" window, which the test destroys directly.
    EXPECT_TRUE(PopUpError(options, "资金不足", nullptr));
    const HWND error = FindWindowA(nullptr, "错误信息");
    ASSERT_NE(error, 0u);
    DestroyWindow(error);
}

TEST_F(OptionPagesTest, HotKeyRowIsEditedAndLookedUp)
{
    pagestest::WriteFile(settings, "[Variety key]\r\n0=c\r\n[Variety name]\r\n0=玉米\r\n");
    CKJJ hotKeys;
    OpenPage(hotKeys);
    EXPECT_EQ(listener.status.back(), "设置快捷键");
    // The list has 10 rows however many entries the file holds; only row 0 is seeded.
    EXPECT_EQ(hotKeys.m_List.GetItemCount(), 10);
    EXPECT_EQ(std::string(hotKeys.m_List.GetItemText(0, 1)), "c");
    EXPECT_EQ(std::string(hotKeys.m_List.GetItemText(0, 2)), "玉米");

    NMITEMACTIVATE activate{};
    activate.hdr = NMHDR{hotKeys.m_List.m_hWnd, 1293, static_cast<UINT>(NM_DBLCLK)};
    activate.iItem = 1;
    // A double click on row 1, notified from control 1293, puts the row index into 1294 and moves
    // the focus to the code edit.
    hotKeys.SendMessage(WM_NOTIFY, 1293, reinterpret_cast<LPARAM>(&activate));
    EXPECT_EQ(Text(hotKeys, 1294), "1");
    EXPECT_EQ(CWnd::GetFocus(), &hotKeys.m_CodeEdit);
    hotKeys.SetDlgItemText(1295, "cu");
    hotKeys.SetDlgItemText(1296, "铜");
    // Saving writes key "1" in both sections, updates row 1, and empties the edits.
    Click(hotKeys, 1297);
    char text[32];
    GetPrivateProfileStringA("Variety key", "1", "", text, sizeof text, settings.c_str());
    EXPECT_STREQ(text, "cu");
    GetPrivateProfileStringA("Variety name", "1", "", text, sizeof text, settings.c_str());
    EXPECT_STREQ(text, "铜");
    EXPECT_EQ(std::string(hotKeys.m_List.GetItemText(1, 1)), "cu");
    EXPECT_EQ(std::string(hotKeys.m_List.GetItemText(1, 2)), "铜");
    EXPECT_EQ(Text(hotKeys, 1294), "") << "the edits are emptied";

    // "cu2512" begins with both "c" and "cu", and the longer "cu" wins; "c2601" matches only "c".
    EXPECT_EQ(std::string(LookupVarietyName("cu2512")), "铜") << "the longest prefix";
    EXPECT_EQ(std::string(LookupVarietyName("c2601")), "玉米");

    // A double click outside the rows does nothing.
    activate.iItem = -1;
    hotKeys.SendMessage(WM_NOTIFY, 1293, reinterpret_cast<LPARAM>(&activate));
    EXPECT_EQ(Text(hotKeys, 1294), "");
}

TEST_F(OptionPagesTest, ThePagesControlsLieApartAndShowTheirTexts)
{
    CKJJ hotKeys;
    // This local page shadows the fixture's options. The fixture's listener still refers to the
    // fixture's page, which this test never shows.
    COtherPage options;
    sheet.AddPage(&hotKeys);
    // The hot-key page is added first, so it is page 0 and the options page is page 1.
    OpenPage(options);
    // The smallest main window (530 × 320) gives a page 514 × 214 pixels.
    for (int page : {0, 1}) {
        SCOPED_TRACE(page == 0 ? "快捷键" : "其它");
        sheet.SetActivePage(page);
        pagestest::Pump(20);
        // ExpectApart also runs ControlsOf's check that each text fits its width.
        ExpectApart(*sheet.GetActivePage());
        for (const PlacedControl &c : ControlsOf(*sheet.GetActivePage())) {
            if (c.id == 1293)
                continue; // the list follows the page's size
            EXPECT_LE(c.r.right, 514) << c.id << " " << c.text;
            EXPECT_LE(c.r.bottom, 214) << c.id << " " << c.text;
        }
    }
    // The list fills the hot-key page from 160 pixels on.
    sheet.SetActivePage(0);
    pagestest::Pump(20);
    RECT list{};
    hotKeys.m_List.GetWindowRect(&list);
    hotKeys.ScreenToClient(&list);
    // The list's left edge is fixed at 160, whatever the page's size.
    EXPECT_EQ(list.left, 160);
}

} // namespace
