// The login dialog headless: the server list read from and written back to
// server.ini, the proxy settings, adding and deleting servers, the progress
// messages, the connect through a recording frame with its login thread, and
// the layout of the controls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lumon/core/DataIO.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/core/ui/TClientRight.h"
#include "lumon/core/ui/TForm_AddSrv.h"
#include "platform/win/File.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Profile.h"
#include "platform/win/Thread.h"
#include "platform/win/Window.h"
#include "tests/support/TestApplication.h"
#include "tests/support/Patience.h"

using namespace win;

namespace {

// Returns the one shared test application, looked up by name. SetUp calls it first, so the
// application exists before any dialog is built, and every helper below reaches the same instance.
TApplication &App() { return testsupport::TestApplication("test_lumon_core_ui"); }

// Processes the application's events until `done` returns true or `ms` runs out, and returns
// whether `done` became true. Waits on the login thread and on focus changes go through it because
// they happen only while events are pumped.
bool PumpUntil(const std::function<bool()> &done, int ms = testsupport::kPatienceMs) { return testsupport::PumpUntil(App(), done, ms); }

// Copies the text out of an AnsiString, so that EXPECT_EQ compares contents rather than pointers.
std::string S(const AnsiString &text) { return text.c_str(); }

// Reads one key of server.ini in the current directory, which SetUp points at the test's own
// folder. The default "<missing>" separates a key that was never written from one written with an
// empty value, and several tests rely on that difference.
std::string Read(const std::string &section, const std::string &key, const char *missing = "<missing>")
{
    char buffer[512];
    GetPrivateProfileStringA(section.c_str(), key.c_str(), missing, buffer, sizeof buffer, ".\\server.ini");
    return buffer;
}

// A frame that records the dialog's calls; its login-thread work is what the
// test gives it.
class RecordingFrame : public TFrameServices {
public:
    // No name table is ever requested from this frame.
    bool RequestNameTable(int) override { return false; }
    // Runs on the dialog's thread while the connect button's click is handled. It stores what the
    // dialog passed, counts the call, runs the test's hook at that moment and returns
    // `connectResult`.
    int ConnectToServer(HWND dialog, const char *user, const char *password) override
    {
        connectDialog = dialog;
        connectUser = user;
        connectPassword = password;
        ++connects;
        if (onConnect)
            onConnect(dialog);
        return connectResult;
    }
    // Runs on the login thread, as one test proves by comparing thread ids. It stores the handle
    // and thread id and runs the test's hook. It sets `finished` last, so a waiter that sees
    // `finished` knows the hook has returned.
    int StartRealDataClient(HWND dialog) override
    {
        threadDialog = dialog;
        threadId = GetCurrentThreadId();
        if (onThread)
            onThread(dialog);
        finished = true;
        return 0;
    }

    // With the default of 1 the connect succeeds and the dialog goes on to start its login thread.
    // Tests set it to 0 to end the dialog with mrCancel and no thread.
    int connectResult = 1;
    int connects = 0;
    HWND connectDialog = 0;
    std::string connectUser;
    std::string connectPassword;
    std::function<void(HWND)> onConnect;
    // These are atomic because the login thread writes them while the test thread reads them.
    std::atomic<HWND> threadDialog{0};
    std::atomic<DWORD> threadId{0};
    std::function<void(HWND)> onThread;
    std::atomic<bool> finished{false};
};

class ClientRightTest : public ::testing::Test {
protected:
    // Gives each test a fresh folder named loginN, where the static counter keeps N unique within
    // one run, and makes it current so the dialog's relative server.ini lands there. Message boxes
    // are recorded instead of shown, and the global MFrame is swapped for this fixture's frame so
    // the dialog's calls reach it.
    void SetUp() override
    {
        App();
        static int count = 0;
        saved_ = std::filesystem::current_path();
        dir_ = std::filesystem::absolute("login" + std::to_string(++count));
        std::filesystem::create_directories(dir_);
        SetCurrentDirectoryA(dir_.c_str());
        RecordMessageBoxes(true);
        saveFrame_ = MFrame;
        MFrame = &frame;
    }
    // Finish must run while MFrame still points at `frame`, because a login thread still running
    // may call into it. Only after the thread is joined are the frame, the message boxes and the
    // directory restored.
    void TearDown() override
    {
        Finish();
        MFrame = saveFrame_;
        RecordMessageBoxes(false);
        SetCurrentDirectoryA(saved_.c_str());
    }
    // Writes server.ini (GBK text, CRLF) from the lines given.
    void WriteServers(const std::vector<std::string> &lines)
    {
        // Each line ends in CRLF and the file is written in binary mode, so the bytes on disk are
        // exactly the literals with no newline translation.
        std::string text;
        for (const auto &l : lines)
            text += l + "\r\n";
        std::ofstream(dir_ / "server.ini", std::ios::binary) << text;
    }
    // Returns the file's raw bytes, so a test can prove that a failed save left the file unchanged
    // byte for byte.
    std::string ServerFileText()
    {
        std::ifstream in(dir_ / "server.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every test builds the dialog through this pair of calls, the constructor with the reconnect
    // flag and then AfterConstruction. It is kept in `dialog` so that Finish can delete it later.
    TClientRight *Open(uint8_t reconnect = 0)
    {
        dialog = new TClientRight(&App(), reconnect);
        dialog->AfterConstruction();
        return dialog;
    }
    // Deletes the dialog, then waits for its login thread, as the frame does.
    void Finish()
    {
        // The handle is taken before the delete because it lives in the dialog. The dialog goes
        // first so that any later sends from the thread to the destroyed window return at once and
        // cannot hold up the join.
        HANDLE thread = dialog ? dialog->LoginThread : 0;
        delete dialog;
        dialog = nullptr;
        if (thread) {
            EXPECT_EQ(WaitForSingleObject(thread, testsupport::kPatienceMs), WAIT_OBJECT_0);
            CloseHandle(thread);
        }
    }
    // Shows the dialog modally, running `then` once its loop runs.
    int ShowModalThen(std::function<void()> then)
    {
        // A zero-delay single shot is queued, and ShowModal's own loop then fires it. That way
        // `then` acts on a dialog that is already shown and modal, and ShowModal returns whatever
        // modal result `then` caused.
        QTimer::singleShot(0, [then] { then(); });
        return dialog->ShowModal();
    }
    // The combo box strings, in their displayed order.
    std::vector<std::string> Items()
    {
        std::vector<std::string> items;
        for (int i = 0; i < dialog->ComboBox1->Items->Count(); ++i)
            items.push_back(dialog->ComboBox1->Items->Strings(i).c_str());
        return items;
    }

    RecordingFrame frame;
    TClientRight *dialog = nullptr;

private:
    std::filesystem::path saved_;
    std::filesystem::path dir_;
    TFrameServices *saveFrame_ = nullptr;
};

// Entries 0 to 2 are complete. Entry 3 has an empty company, and entry 4 is complete but comes
// after that gap. Entry 2's save, user and password come after its other keys, which shows that
// key order within the section does not matter. lastindex selects entry 1.
std::vector<std::string> FourServersThirdWithoutCompany()
{
    return {"[RIGHT]",
            "svraddr0=10.0.0.1", "company0=上海主站", "tel0=021-1111", "webside0=http://a.example/",
            "user0=zhang", "password0=pw0", "save0=0",
            "svraddr1=10.0.0.2", "company1=北京主站", "tel1=010-2222", "webside1=http://b.example/",
            "user1=li", "password1=pw1", "save1=1",
            "svraddr2=10.0.0.3", "company2=深圳主站", "tel2=0755-3333", "webside2=", "save2=1",
            "user2=wang", "password2=pw2",
            "svraddr3=10.0.0.4", "company3=", "tel3=x",
            "svraddr4=10.0.0.5", "company4=广州主站",
            "lastindex=1"};
}

TEST_F(ClientRightTest, ListsTheServersUpToTheFirstIncompleteOneAndShowsTheLastChoice)
{
    WriteServers(FourServersThirdWithoutCompany());
    Open();
    // Entry 4 is left out even though it is complete, because listing stops at entry 3's empty
    // company.
    EXPECT_EQ(Items(), (std::vector<std::string>{"上海主站", "北京主站", "深圳主站"}));
    // lastindex=1 selects 北京主站 and fills the user, the password and CheckBox1 from entry 1, whose
    // save1=1.
    EXPECT_EQ(dialog->ComboBox1->ItemIndex, 1);
    EXPECT_EQ(S(dialog->Edit1->Text), "li");
    EXPECT_EQ(S(dialog->Edit2->Text), "pw1");
    EXPECT_TRUE(dialog->CheckBox1->Checked);
    EXPECT_EQ(S(dialog->Caption), "连接至服务器");
    // The proxy is off: its controls are disabled and the lower part hidden.
    EXPECT_FALSE(dialog->GroupBox1->Enabled);
    EXPECT_EQ(S(dialog->Button4->Caption), "配置>>");
    // No ProxyServer section exists, so the port shows the default 1080 and the proxy stays off.
    EXPECT_EQ(S(dialog->Edit_proxy_port->Text), "1080");
    EXPECT_FALSE(dialog->Panel2->Visible);
    EXPECT_FALSE(dialog->Label6->Visible);

    // The test calls the change handler itself after setting the index. Entry 0 still shows its
    // user, but save0=0 clears the check box.
    dialog->ComboBox1->ItemIndex = 0;
    dialog->ComboBox1Change(dialog->ComboBox1);
    EXPECT_EQ(S(dialog->Edit1->Text), "zhang");
    EXPECT_FALSE(dialog->CheckBox1->Checked);
}

TEST_F(ClientRightTest, ConnectRewritesTheListAndTellsTheFrameTheChosenServer)
{
    WriteServers(FourServersThirdWithoutCompany());
    Open();
    // A failed connect still rewrites server.ini first, so everything below can be checked without
    // a login thread.
    frame.connectResult = 0;
    EXPECT_EQ(ShowModalThen([this] {
                  dialog->Edit1->Text = "li2";
                  dialog->Edit2->Text = "secret";
                  dialog->Button1->Click();
              }),
              mrCancel);

    EXPECT_EQ(frame.connects, 1);
    EXPECT_EQ(frame.connectDialog, dialog->Handle);
    EXPECT_EQ(frame.connectUser, "li2");
    EXPECT_EQ(frame.connectPassword, "secret");
    EXPECT_EQ(dialog->LoginThread, HANDLE(0));
    // Built from the chosen entry's company and telephone; note the trailing space in the expected
    // text.
    EXPECT_STREQ(dialog->ServerText, "北京主站 电话：010-2222 ");
    EXPECT_STREQ(dialog->WebSite, "http://b.example/");

    EXPECT_EQ(Read("Server", "Address"), "10.0.0.2");
    EXPECT_EQ(Read("RIGHT", "lastindex"), "1");
    // The list ends where the dialog's list ends.
    EXPECT_EQ(Read("RIGHT", "svraddr3"), "");
    EXPECT_EQ(Read("RIGHT", "svraddr2"), "10.0.0.3");
    EXPECT_EQ(Read("RIGHT", "webside2"), "");
    // Entry 0 does not remember its user: empty texts; entry 1 keeps the new ones.
    EXPECT_EQ(Read("RIGHT", "save0"), "0");
    EXPECT_EQ(Read("RIGHT", "user0"), "");
    EXPECT_EQ(Read("RIGHT", "password0"), "");
    EXPECT_EQ(Read("RIGHT", "user1"), "li2");
    EXPECT_EQ(Read("RIGHT", "password1"), "secret");
    // Without the proxy only UseProxy is written.
    EXPECT_EQ(Read("ProxyServer", "UseProxy"), "0");
    // The source file had no ProxyServer section, so with the proxy off none of these keys may
    // appear.
    for (const char *key : {"Address", "Port", "UserName", "Password", "CertUser"})
        EXPECT_EQ(Read("ProxyServer", key), "<missing>") << key;

    // Read again, the rewritten file gives the same list.
    Finish();
    Open();
    EXPECT_EQ(Items(), (std::vector<std::string>{"上海主站", "北京主站", "深圳主站"}));
    // The new user "li2" comes back because lastindex stays 1 and save1=1 kept it.
    EXPECT_EQ(S(dialog->Edit1->Text), "li2");
}

TEST_F(ClientRightTest, ConnectWithNoServerChosenWritesAnEmptyAddress)
{
    // No lastindex is given, so nothing is selected, and [Server] already holds an address that
    // the connect has to overwrite.
    WriteServers({"[RIGHT]", "svraddr0=10.0.0.1", "company0=A", "[Server]", "Address=10.9.9.9"});
    Open();
    frame.connectResult = 0;
    ASSERT_EQ(dialog->ComboBox1->ItemIndex, -1);
    EXPECT_EQ(ShowModalThen([this] { dialog->Button1->Click(); }), mrCancel);
    EXPECT_EQ(Read("Server", "Address"), "");
    EXPECT_EQ(Read("RIGHT", "lastindex"), "-1");
    EXPECT_STREQ(dialog->ServerText, "");
    EXPECT_EQ(Read("RIGHT", "svraddr0"), "10.0.0.1");
    EXPECT_EQ(Read("RIGHT", "svraddr1"), "");
}

// A server list that cannot be saved (another program keeps the file locked past
// the layer's wait) is said once, the file stays as it was, and the login goes on.
TEST_F(ClientRightTest, AListThatCannotBeSavedIsSaidAndTheLoginGoesOn)
{
    WriteServers({"[RIGHT]", "svraddr0=10.0.0.1", "company0=A", "lastindex=0"});
    const std::string before = ServerFileText();
    Open();
    // An exclusive flock on a separate descriptor keeps the file locked for the whole connect.
    // Shortening the layer's lock wait to 200 keeps the failing save from stalling the test. The
    // wait is restored before the lock is released.
    int holder = open("server.ini", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    ProfileStore::SetLockWait(200);
    frame.connectResult = 0;
    EXPECT_EQ(ShowModalThen([this] { dialog->Button1->Click(); }), mrCancel);
    ProfileStore::SetLockWait(15000);
    flock(holder, LOCK_UN);
    close(holder);

    // The connect is still made once even though the save failed.
    EXPECT_EQ(frame.connects, 1);
    auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "服务器列表无法保存，请检查 server.ini 是否可写!");
    EXPECT_EQ(boxes[0].caption, "提示");
    // The failed save leaves the file byte for byte as it was written.
    EXPECT_EQ(ServerFileText(), before);
}

TEST_F(ClientRightTest, ProxySettingsShowTheLowerPartAndAreWrittenOnlyWhenUsed)
{
    // CertUser missing reads as 1.
    WriteServers({"[ProxyServer]", "UseProxy=1", "Address=127.0.0.9", "Port=1081", "UserName=pu",
                  "Password=pp"});
    Open();
    EXPECT_EQ(S(dialog->Button4->Caption), "配置<<");
    // The lower part adds 120 to the folded height of 228, the height checked after folding in the
    // next test.
    EXPECT_EQ(dialog->ClientHeight, 228 + 120);
    EXPECT_TRUE(dialog->CheckBox3->Checked);
    // CertUser is absent from the file, so this box comes up checked.
    EXPECT_TRUE(dialog->CheckBox2->Checked);
    EXPECT_TRUE(dialog->Edit_Proxy_user->Enabled);
    EXPECT_EQ(S(dialog->Edit_proxy_port->Text), "1081");

    frame.connectResult = 0;
    // Unchecking cert and changing the port before connecting shows that with the proxy on, every
    // proxy key is written from the controls, including CertUser=0.
    dialog->CheckBox2->Checked = false;
    dialog->Edit_proxy_port->Text = "1090";
    EXPECT_EQ(ShowModalThen([this] { dialog->Button1->Click(); }), mrCancel);
    EXPECT_EQ(Read("ProxyServer", "UseProxy"), "1");
    EXPECT_EQ(Read("ProxyServer", "Address"), "127.0.0.9");
    EXPECT_EQ(Read("ProxyServer", "Port"), "1090");
    EXPECT_EQ(Read("ProxyServer", "UserName"), "pu");
    EXPECT_EQ(Read("ProxyServer", "Password"), "pp");
    EXPECT_EQ(Read("ProxyServer", "CertUser"), "0");

    // Turning the proxy off writes UseProxy alone and keeps the rest.
    Finish();
    Open();
    dialog->CheckBox3->Checked = false;
    // The click handler is called after setting Checked, so the controls follow the new state
    // before the connect writes UseProxy=0.
    dialog->CheckBox3Click(dialog->CheckBox3);
    EXPECT_EQ(ShowModalThen([this] { dialog->Button1->Click(); }), mrCancel);
    EXPECT_EQ(Read("ProxyServer", "UseProxy"), "0");
    // The port of 1090 written by the first connect is still in the file, so turning the proxy off
    // rewrote only UseProxy.
    EXPECT_EQ(Read("ProxyServer", "Port"), "1090");
}

TEST_F(ClientRightTest, ProxyControlsFollowTheTwoCheckBoxes)
{
    Open();
    // The address group follows the proxy box alone. The user and password fields are enabled only
    // when the proxy box and the cert box are both checked.
    struct Case {
        bool proxy, cert;
        bool group, user;
    } cases[] = {{false, false, false, false}, {false, true, false, false}, {true, false, true, false},
                 {true, true, true, true}};
    for (const Case &c : cases) {
        // The cert box is set before the proxy handler runs, so the handler sees both boxes in
        // their new state.
        dialog->CheckBox2->Checked = c.cert;
        dialog->CheckBox3->Checked = c.proxy;
        dialog->CheckBox3Click(dialog->CheckBox3);
        EXPECT_EQ(bool(dialog->GroupBox1->Enabled), c.group);
        EXPECT_EQ(bool(dialog->CheckBox2->Enabled), c.group);
        EXPECT_EQ(bool(dialog->Edit_proxy_add->Enabled), c.group);
        EXPECT_EQ(bool(dialog->Edit_proxy_port->Enabled), c.group);
        EXPECT_EQ(bool(dialog->Edit_Proxy_user->Enabled), c.user) << c.proxy << c.cert;
        EXPECT_EQ(bool(dialog->Edit_Proxy_Pass->Enabled), c.user) << c.proxy << c.cert;
    }
    // Opened with no proxy file, the dialog starts folded: the first click unfolds it and the
    // second folds it back to caption and height 228.
    dialog->Button4Click(dialog->Button4);
    dialog->Button4Click(dialog->Button4);
    EXPECT_EQ(S(dialog->Button4->Caption), "配置>>");
    EXPECT_EQ(dialog->ClientHeight, 228);
}

TEST_F(ClientRightTest, BadServerFileGivesDefaultsAndSurvivesTheRewrite)
{
    std::vector<std::string> lines = {"[RIGHT]"};
    std::string longName;
    // The long name makes telephone, user and company overflow their fields. Entry 5 also gets an
    // address of 300 digits.
    for (int i = 0; i < 100; ++i)
        longName += "长";
    std::string longAddress(300, '9');
    for (int i = 0; i < 33; ++i) {
        std::string n = std::to_string(i);
        lines.push_back("svraddr" + n + "=" + (i == 5 ? longAddress : "10.1.0." + n));
        lines.push_back("company" + n + "=" + (i == 5 ? "x" + longName : "S" + n));
        lines.push_back("tel" + n + "=" + longName);
        lines.push_back("user" + n + "=" + longName);
        // Odd entries save with "1", and even ones carry "junk", which must read as 0.
        lines.push_back("save" + n + "=" + (i % 2 ? "1" : "junk"));
    }
    // lastindex=40 is beyond the list, and the non-numeric Port and UseProxy must fall back to
    // 1080 and to off.
    lines.insert(lines.end(), {"lastindex=40", "[ProxyServer]", "Port=x", "UseProxy=x"});
    WriteServers(lines);
    Open();
    // Only 32 of the 33 entries are listed, the same limit that AFullListAddsNothing fills.
    ASSERT_EQ(dialog->ComboBox1->Items->Count(), 32);
    EXPECT_EQ(dialog->ComboBox1->ItemIndex, -1);
    EXPECT_EQ(S(dialog->Edit_proxy_port->Text), "1080");
    EXPECT_FALSE(dialog->CheckBox3->Checked);
    // Long texts are cut to their fields without splitting a character.
    EXPECT_EQ(std::strlen(ServerList[5].Address), 127u);
    EXPECT_EQ(std::strlen(ServerList[5].Company), 127u);
    EXPECT_EQ(std::strlen(ServerList[0].Telephone), 62u);
    EXPECT_EQ(std::strlen(ServerList[0].UserName), 62u);
    EXPECT_EQ(ServerList[0].Save, 0);
    EXPECT_EQ(ServerList[1].Save, 1);

    frame.connectResult = 0;
    // Entry 31 is the last one listed; its address must reach [Server] Address after the connect.
    dialog->ComboBox1->ItemIndex = 31;
    dialog->ComboBox1Change(dialog->ComboBox1);
    EXPECT_EQ(ShowModalThen([this] { dialog->Button1->Click(); }), mrCancel);
    EXPECT_EQ(Read("Server", "Address"), "10.1.0.31");
    // The cut company is written back as it was cut, so reading and rewriting the file keeps it
    // stable.
    EXPECT_EQ(Read("RIGHT", "company5"), std::string(ServerList[5].Company));
    EXPECT_EQ(Read("RIGHT", "user1"), std::string(ServerList[1].UserName));
    // save0 held "junk", which reads as 0, so entry 0's user is written empty.
    EXPECT_EQ(Read("RIGHT", "user0"), "");
}

TEST_F(ClientRightTest, AddingInsertsTheServerFirstOnlyWithNameAndAddress)
{
    WriteServers({"[RIGHT]", "svraddr0=10.0.0.1", "company0=A", "user0=u", "save0=1", "lastindex=0"});
    Open();
    // The first two cases have OK but lack a name or an address, the third cancels, and only the
    // fourth adds an entry.
    struct Case {
        int result;
        const char *ip, *name;
        bool added;
    } cases[] = {{mrOk, "10.0.0.7", "", false}, {mrOk, "", "NoAddress", false},
                 {mrCancel, "10.0.0.7", "Cancelled", false}, {mrOk, "10.0.0.7", "新站", true}};
    for (const Case &c : cases) {
        // Queued before N2Click, the lambda runs inside the add form's modal loop and fills the
        // form and clicks it. It copies `c` because the loop variable changes, and ASSERT_NE here
        // leaves only the lambda.
        QTimer::singleShot(0, [c] {
            ASSERT_NE(Form_AddSrv, nullptr);
            Form_AddSrv->Edit_IP->Text = c.ip;
            Form_AddSrv->Edit_Co->Text = c.name;
            Form_AddSrv->Edit_Web->Text = "http://n.example/";
            Form_AddSrv->Edit_Tel->Text = "123";
            (c.result == mrOk ? Form_AddSrv->Button_OK : Form_AddSrv->Button_Cancel)->Click();
        });
        dialog->N2Click(dialog->Button5);
        // When N2Click returns, the add form has already been destroyed and the global pointer
        // cleared.
        EXPECT_EQ(Form_AddSrv, nullptr);
        EXPECT_EQ(dialog->ComboBox1->Items->Count(), c.added ? 2 : 1) << c.name;
    }
    EXPECT_EQ(Items(), (std::vector<std::string>{"新站", "A"}));
    // The new server is inserted at index 0 and selected. Its Save is 0 and the user field is
    // empty, while the old entry moves to index 1 with its user and save flag kept.
    EXPECT_EQ(dialog->ComboBox1->ItemIndex, 0);
    EXPECT_STREQ(ServerList[0].Address, "10.0.0.7");
    EXPECT_STREQ(ServerList[0].Telephone, "123");
    EXPECT_STREQ(ServerList[0].WebSite, "http://n.example/");
    EXPECT_EQ(ServerList[0].Save, 0);
    EXPECT_EQ(S(dialog->Edit1->Text), "");
    EXPECT_STREQ(ServerList[1].UserName, "u");
    EXPECT_EQ(ServerList[1].Save, 1);
}

TEST_F(ClientRightTest, AFullListAddsNothing)
{
    std::vector<std::string> lines = {"[RIGHT]"};
    for (int i = 0; i < 32; ++i)
        lines.insert(lines.end(), {"svraddr" + std::to_string(i) + "=1.1.1.1", "company" + std::to_string(i) + "=C"});
    WriteServers(lines);
    Open();
    // If the add form ever appeared, the timer would record it and cancel it so the test could not
    // hang.
    bool shown = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (Form_AddSrv) {
            shown = true;
            Form_AddSrv->Button_Cancel->Click();
        }
    });
    timer.start(0);
    dialog->N2Click(dialog->Button5);
    // Gives the timer a chance to fire after N2Click has returned without any modal loop. `shown`
    // staying false proves that no form was made.
    App().ProcessMessages();
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialog->ComboBox1->Items->Count(), 32);
}

TEST_F(ClientRightTest, DeletingAsksAndShowsTheEntryThatTakesThePlace)
{
    WriteServers({"[RIGHT]", "svraddr0=10.0.0.1", "company0=A", "svraddr1=10.0.0.2", "company1=B",
                  "svraddr2=10.0.0.3", "company2=C", "user2=c", "save2=1", "lastindex=2"});
    Open();
    // The scripted NO answer must leave all three entries in place. The recorded box then shows
    // the question, its caption, and the YES/NO, question-icon and topmost flags.
    ScriptMessageBoxAnswers({IDNO});
    dialog->N3Click(dialog->Button7);
    EXPECT_EQ(dialog->ComboBox1->Items->Count(), 3);
    auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "是否删除当前服务器选项?");
    EXPECT_EQ(boxes[0].caption, "提示");
    EXPECT_EQ(boxes[0].buttons, UINT(MB_YESNO));
    EXPECT_EQ(boxes[0].icon, UINT(MB_ICONQUESTION));
    EXPECT_TRUE(boxes[0].type & MB_TOPMOST);

    // The last entry deleted: the first is shown.
    ScriptMessageBoxAnswers({IDYES});
    // With lastindex=2 the last entry C is selected; after deleting it, the first entry is shown.
    dialog->N3Click(dialog->Button7);
    EXPECT_EQ(Items(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(dialog->ComboBox1->ItemIndex, 0);
    // The first deleted: B moves up and is shown.
    ScriptMessageBoxAnswers({IDYES});
    dialog->N3Click(dialog->Button7);
    EXPECT_EQ(Items(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(dialog->ComboBox1->ItemIndex, 0);
    // Deleting entry 0 moves B into slot 0 and clears the slot it left.
    EXPECT_STREQ(ServerList[0].Address, "10.0.0.2");
    EXPECT_STREQ(ServerList[1].Address, "");

    frame.connectResult = 0;
    EXPECT_EQ(ShowModalThen([this] { dialog->Button1->Click(); }), mrCancel);
    EXPECT_EQ(Read("RIGHT", "svraddr0"), "10.0.0.2");
    EXPECT_EQ(Read("RIGHT", "svraddr1"), "");
    // B never had a user, so the rewritten file has user0 empty.
    EXPECT_EQ(Read("RIGHT", "user0"), "");
}

TEST_F(ClientRightTest, ProgressMessagesMoveTheSliderAndAnErrorGivesTheButtonsBack)
{
    Open();
    HWND h = dialog->Handle;
    // All slider positions below are in units of the progress panel's width.
    int width = dialog->Panel2->Width;
    // The search stage shows the panel, starts the timer, targets three quarters of the width and
    // parks the image fully to the left. With a width of 400, Target is 300 and Left is -400.
    SendMessageA(h, WM_LOGIN_SEARCH, 0, 0);
    EXPECT_TRUE(dialog->Panel2->Visible);
    EXPECT_TRUE(dialog->Timer1->Enabled);
    EXPECT_EQ(S(dialog->Label6->Caption), "搜索服务器");
    EXPECT_EQ(dialog->StageEnd, width);
    EXPECT_EQ(dialog->Target, width * 3 / 4);
    EXPECT_EQ(dialog->Image1->Left, -width);
    // Each timer tick moves the image one pixel, so five ticks give -width+5.
    for (int i = 0; i < 5; ++i)
        dialog->Timer1Timer(dialog->Timer1);
    EXPECT_EQ(dialog->Image1->Left, -width + 5);

    SendMessageA(h, WM_LOGIN_CONNECT, 0, 0);
    EXPECT_EQ(S(dialog->Label6->Caption), "连接服务器");
    // A new stage parks the image back at -width.
    EXPECT_EQ(dialog->Image1->Left, -width);
    // A version message with non-zero parameters leaves the caption alone; only 0,0 moves it to
    // the version stage.
    SendMessageA(h, WM_LOGIN_VERSION, 1, 1);
    EXPECT_EQ(S(dialog->Label6->Caption), "连接服务器");
    SendMessageA(h, WM_LOGIN_VERSION, 0, 0);
    EXPECT_EQ(S(dialog->Label6->Caption), "检查版本信息");

    // Markets: step index of count, from the previous stage's end; a count of
    // 0 or an index past the count are harmless.
    MarketInfoCount = 2;
    std::memcpy(MarketInfo[1].Name, "上海证券交易所", 14);
    // The previous stage's end is reset to 0 so the market steps start from the panel's left edge.
    dialog->StageEnd = 0;
    // wParam is the count and lParam the index. Index 1 of 4 ends the stage at width/4 but leaves
    // the image at -width. The next step, index 2, starts the image at the previous end,
    // width/4-width: with width 400, that is -300.
    SendMessageA(h, WM_MARKET_LOADING, 4, 1);
    EXPECT_EQ(S(dialog->Label6->Caption), "同步 上海证券交易所 信息");
    EXPECT_EQ(dialog->StageEnd, width / 4);
    EXPECT_EQ(dialog->Image1->Left, -width);
    SendMessageA(h, WM_MARKET_LOADING, 4, 2);
    EXPECT_EQ(dialog->Image1->Left, width / 4 - width);
    SendMessageA(h, WM_MARKET_LOADING, 0, 0);
    // Index 9 is past MarketInfoCount: the stage ends at the full width and the market name is
    // empty.
    SendMessageA(h, WM_MARKET_LOADING, 4, 9);
    EXPECT_EQ(dialog->StageEnd, width);
    EXPECT_EQ(S(dialog->Label6->Caption), "同步  信息");

    // The buttons are disabled by hand so the test can show that WM_MARKET_FAILED enables them
    // again, hides the panel, stops the timer and clears Running.
    dialog->Button1->Enabled = false;
    dialog->Button3->Enabled = false;
    dialog->Button4->Enabled = false;
    SendMessageA(h, WM_MARKET_FAILED, 0, 0);
    EXPECT_FALSE(dialog->Panel2->Visible);
    EXPECT_FALSE(dialog->Timer1->Enabled);
    EXPECT_EQ(dialog->Running, 0);
    EXPECT_TRUE(dialog->Button1->Enabled);
    EXPECT_TRUE(dialog->Button3->Enabled);
    EXPECT_TRUE(dialog->Button4->Enabled);
    // MarketInfoCount is a global, so it is reset for the tests that follow.
    MarketInfoCount = 0;
}

TEST_F(ClientRightTest, AFailureLeavesTheErrorTextInSight)
{
    Open();
    // The dialog is shown and events are processed, so the grab below captures what is really
    // drawn.
    dialog->Show();
    SendMessageA(dialog->Handle, WM_LOGIN_CONNECT, 0, 0);
    SendMessageA(dialog->Handle, WM_MARKET_FAILED, 0, 0);
    App().ProcessMessages();
    EXPECT_FALSE(dialog->Panel2->Visible);
    // The panel is hidden, but Label6 keeps the error caption.
    EXPECT_EQ(S(dialog->Label6->Caption), "出错");
    // The text is drawn beside "提示信息:".
    const QImage image = dialog->Widget()->grab().toImage();
    image.save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/login_failed.png"));
    // A 40x14 box starting at Label6's corner. More than ten pixels darker than gray 100 count as
    // drawn text; the image is saved so it can be looked at.
    const TRect at(dialog->Label6->Left, dialog->Label6->Top, dialog->Label6->Left + 40,
                   dialog->Label6->Top + 14);
    int ink = 0;
    for (int x = at.Left; x < at.Right; ++x)
        for (int y = at.Top; y < at.Bottom; ++y)
            ink += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(ink, 10) << "no text where the stage is shown";
    // The next try starts without it.
    SendMessageA(dialog->Handle, WM_LOGIN_CONNECT, 0, 0);
    EXPECT_EQ(S(dialog->Label6->Caption), "连接服务器");
}

TEST_F(ClientRightTest, LoginThreadLoadsTheMarketsAndTheDialogEndsWithOne)
{
    WriteServers({"[RIGHT]", "svraddr0=10.0.0.1", "company0=A", "lastindex=0"});
    Open();
    // Runs inside the connect. After the search stage only Button2 stays enabled, so the user can
    // still cancel while the buttons that connect, work offline or unfold are blocked.
    frame.onConnect = [this](HWND h) {
        // The frame's stages arrive while it connects.
        SendMessageA(h, WM_LOGIN_SEARCH, 0, 0);
        EXPECT_FALSE(dialog->Button1->Enabled);
        EXPECT_FALSE(dialog->Button3->Enabled);
        EXPECT_FALSE(dialog->Button4->Enabled);
        EXPECT_TRUE(dialog->Button2->Enabled);
    };
    std::atomic<bool> dialogGone{false};
    // Runs on the login thread. Its sends block until the dialog's modal loop serves them, and
    // WM_MARKETS_LOADED ends the dialog with mrOk. The thread then waits for the test to delete
    // the dialog before it checks that sends to the gone window return 0.
    frame.onThread = [&](HWND h) {
        SendMessageA(h, WM_MARKET_LOADING, 2, 0);
        SendMessageA(h, WM_MARKET_LOADING, 2, 1);
        SendMessageA(h, WM_MARKETS_LOADED, 0, 0);
        // The thread goes on after the dialog is gone: its sends return at once.
        while (!dialogGone)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(SendMessageA(h, WM_MARKET_LOADING, 2, 1), 0);
        EXPECT_FALSE(IsWindow(h));
    };
    HWND h = dialog->Handle;
    EXPECT_EQ(ShowModalThen([this] { dialog->Button1->Click(); }), mrOk);
    EXPECT_NE(dialog->LoginThread, HANDLE(0));
    EXPECT_EQ(frame.threadDialog, h);
    EXPECT_NE(frame.threadId.load(), GetCurrentThreadId());
    HANDLE thread = dialog->LoginThread;
    // The dialog is deleted before `dialogGone` is set, so the thread's last send is certain to
    // target a destroyed window.
    delete dialog;
    dialog = nullptr;
    dialogGone = true;
    ASSERT_EQ(WaitForSingleObject(thread, testsupport::kPatienceMs), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    // An exit code of 1 is what the thread reports once StartRealDataClient has returned 0.
    EXPECT_EQ(code, 1u);
    CloseHandle(thread);
}

TEST_F(ClientRightTest, InReconnectModeTheThreadsCloseEndsTheDialogWithTwo)
{
    // In reconnect mode the dialog ends with mrCancel once the login thread is done. The thread
    // may still be finishing its tail, so the test pumps until `finished` is set.
    Open(1);
    EXPECT_EQ(ShowModalThen([this] { dialog->Button1->Click(); }), mrCancel);
    EXPECT_TRUE(PumpUntil([this] { return frame.finished.load(); }));
}

TEST_F(ClientRightTest, ClosingInReconnectModeStopsTheLoginThread)
{
    Open(1);
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    // The login waits until a stop is requested and records that it saw the stop.
    frame.onThread = [&](HWND) {
        started = true;
        // A long login that watches for the stop.
        testsupport::WaitUntil([] { return ThreadStopRequested(); });
        stopped = ThreadStopRequested();
    };
    // Connects, waits until the login thread has started, then presses Button2, which ends the
    // dialog with mrCancel and asks the thread to stop.
    int result = ShowModalThen([&] {
        dialog->Button1->Click();
        PumpUntil([&] { return started.load(); });
        dialog->Button2->Click();
    });
    EXPECT_EQ(result, mrCancel);
    // The thread must end within the patience time; it can only do so by seeing the stop request.
    ASSERT_EQ(WaitForSingleObject(dialog->LoginThread, testsupport::kPatienceMs), WAIT_OBJECT_0);
    EXPECT_TRUE(stopped);
}

TEST_F(ClientRightTest, AFailedConnectClosesTheDialogAndStartsNoThread)
{
    Open();
    frame.connectResult = 0;
    // The frame reports the connect stage and then the failure before it returns 0. The dialog
    // must close with mrCancel, start no thread and leave Button1 enabled.
    frame.onConnect = [](HWND h) {
        SendMessageA(h, WM_LOGIN_CONNECT, 0, 0);
        SendMessageA(h, WM_MARKET_FAILED, 0, 0);
    };
    EXPECT_EQ(ShowModalThen([this] { dialog->Button1->Click(); }), mrCancel);
    EXPECT_EQ(dialog->LoginThread, HANDLE(0));
    EXPECT_TRUE(dialog->Button1->Enabled);
}

TEST_F(ClientRightTest, OfflineAndExitButtonsGiveTheirResults)
{
    Open();
    // Button3 ends with result 3 and Button2 with mrCancel. The same dialog is shown twice, and
    // neither button calls the frame.
    EXPECT_EQ(ShowModalThen([this] { dialog->Button3->Click(); }), 3);
    EXPECT_EQ(ShowModalThen([this] { dialog->Button2->Click(); }), mrCancel);
    EXPECT_EQ(frame.connects, 0);
}

TEST_F(ClientRightTest, EnterInTheUserNameMovesToThePassword)
{
    Open();
    int result = ShowModalThen([this] {
        // Focus changes only when events are processed, so the test pumps until Edit1 really has
        // focus before pressing Enter.
        dialog->Edit1->SetFocus();
        PumpUntil([this] { return dialog->Edit1->Focused(); }, testsupport::kPatienceMs);
        WORD key = VK_RETURN;
        // The handler is called directly. It clears the key to 0, swallowing it, and moves focus
        // to the password field.
        dialog->Edit1->OnKeyDown(dialog->Edit1, key, TShiftState());
        EXPECT_EQ(key, 0);
        PumpUntil([this] { return dialog->Edit2->Focused(); }, testsupport::kPatienceMs);
        EXPECT_TRUE(dialog->Edit2->Focused());
        dialog->Button2->Click();
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(frame.connects, 0);
}

// Every control lies inside its parent and overlaps none of its siblings.
void ExpectLaidOut(TWinControl *parent)
{
    // TImage children are skipped because the slider image starts at -width, outside its panel by
    // design.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl *a = parent->Controls(i);
        if (a == static_cast<TControl *>(nullptr) || a->ClassName() == AnsiString("TImage"))
            continue;
        std::string name = std::string(a->ClassName().c_str()) + " " + S(a->Caption);
        EXPECT_GE(a->Left, 0) << name;
        EXPECT_GE(a->Top, 0) << name;
        EXPECT_LE(a->Left + a->Width, parent->ClientWidth) << name;
        EXPECT_LE(a->Top + a->Height, parent->ClientHeight) << name;
        for (int j = i + 1; j < parent->ControlCount(); ++j) {
            TControl *b = parent->Controls(j);
            if (b->ClassName() == AnsiString("TImage"))
                continue;
            // Two rectangles are apart when one ends before the other begins on either axis.
            // Touching edges count as apart.
            bool apart = a->Left + a->Width <= b->Left || b->Left + b->Width <= a->Left ||
                         a->Top + a->Height <= b->Top || b->Top + b->Height <= a->Top;
            EXPECT_TRUE(apart) << name << " / " << b->ClassName().c_str() << " " << S(b->Caption);
        }
        // Windowed children such as panels and group boxes are checked the same way against their
        // own client area.
        if (auto *w = dynamic_cast<TWinControl *>(a))
            ExpectLaidOut(w);
    }
}

TEST_F(ClientRightTest, ControlsFitWithoutOverlapAndTheDialogRenders)
{
    WriteServers(FourServersThirdWithoutCompany());
    Open();
    // The dialog is unfolded, the proxy is enabled and the panel is shown, so the check covers the
    // layout with the most controls visible.
    dialog->Button4Click(dialog->Button4);
    dialog->CheckBox3->Checked = true;
    dialog->CheckBox3Click(dialog->CheckBox3);
    SendMessageA(dialog->Handle, WM_LOGIN_CONNECT, 0, 0);
    ExpectLaidOut(dialog);
    dialog->Show();
    App().ProcessMessages();
    QImage image = dialog->Widget()->grab().toImage();
    // 400 by 348 is the unfolded size, 228+120 high.
    EXPECT_EQ(image.width(), 400);
    EXPECT_EQ(image.height(), 348);
    image.save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/login_dialog.png"));

    // The add-server form is checked and rendered the same way, then deleted here because it is
    // not the fixture's dialog.
    auto *add = new TForm_AddSrv(&App());
    ExpectLaidOut(add);
    add->Show();
    App().ProcessMessages();
    add->Widget()->grab().toImage().save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/add_server.png"));
    delete add;
}

} // namespace
