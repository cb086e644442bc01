// A form's text boxes reached from another process: a password box answers the
// text questions with nothing, as on Windows; a box that shows its text answers
// as it does within the program, with the text it holds now.
#include <gtest/gtest.h>

#include <QSpinBox>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "tests/support/QtInput.h"
#include "platform/forms/TCSpinEdit.h"
#include "platform/forms/TComboBox.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TMemo.h"
#include "platform/win/Remote.h"
#include "tests/support/PeerProcess.h"

using namespace win;

namespace {

constexpr UINT kGetLine = 0x00C4; // EM_GETLINE

class PasswordEditTest : public formstest::ControlsOnForm {
protected:
    // A peer process sends each message to its window, with a 64-byte buffer;
    // the outcome of each, as "answer <verdict> <result> <text>".
    std::vector<std::string> Ask(const std::vector<std::pair<HWND, UINT>> &requests)
    {
        const std::string out = std::filesystem::temp_directory_path().string() + "/password.out";
        std::filesystem::remove(out);
        std::vector<std::string> argv = {LUMO_WINPEER, "forgemany", out, ProcessSocketPath(getpid()), "64", "0"};
        for (const auto &[h, msg] : requests) {
            argv.push_back("s");
            argv.push_back(std::to_string(h));
            argv.push_back(std::to_string(msg));
        }
        const pid_t pid = peersupport::StartChild(argv, nullptr);
        int status = -1;
        EXPECT_TRUE(formstest::PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60000));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(PasswordEditTest, APasswordBoxAnswersAnotherProcessWithNothing)
{
    auto *password = new TEdit(form);
    password->Text = "secret";
    password->SetPasswordChar('*');
    password->Parent = form;
    auto *shown = new TEdit(form);
    shown->Text = "shown";
    shown->Parent = form;
    form->Show();
    const HWND p = password->Handle, s = shown->Handle;
    char own[16] = {};
    const LRESULT length = SendMessageA(p, WM_GETTEXT, sizeof own, reinterpret_cast<LPARAM>(own));
    ASSERT_GT(length, 0) << "within the program the box answers with its text";
    char other[16] = {};
    const LRESULT shownLength = SendMessageA(s, WM_GETTEXT, sizeof other, reinterpret_cast<LPARAM>(other));

    const auto outcomes = Ask({{p, WM_GETTEXT}, {p, WM_GETTEXTLENGTH}, {p, kGetLine}, {s, WM_GETTEXT}});
    EXPECT_EQ(outcomes, (std::vector<std::string>{"answer 1 0 ", "answer 1 0 ", "answer 2 0 ",
                                                  "answer 1 " + std::to_string(shownLength) + " " + other}));
    // Within the program nothing changed.
    char again[16] = {};
    EXPECT_EQ(SendMessageA(p, WM_GETTEXT, sizeof again, reinterpret_cast<LPARAM>(again)), length);
    EXPECT_STREQ(again, own);
    EXPECT_EQ(password->Text, AnsiString("secret"));
}

// The text a box holds now, however it got there (typed, chosen or set after
// its window was made), is the text it answers, within the program and to
// another process alike.
TEST_F(PasswordEditTest, ABoxAnswersWithTheTextItHoldsNow)
{
    auto *edit = Add<TEdit>();
    edit->Text = "made";
    auto *combo = Add<TComboBox>();
    combo->Items->Add("铜");
    auto *memo = Add<TMemo>();
    auto *spin = Add<TCSpinEdit>();
    form->Show();
    edit->Text = "ab cd 12.5";
    combo->Text = "LME 铜价";
    memo->Text = "ab cd";
    spin->Value = 125;
    const std::vector<std::pair<TWinControl *, std::string>> boxes = {
        {edit, "ab cd 12.5"}, {combo, "LME 铜价"}, {memo, "ab cd"}, {spin, "125"}};
    std::vector<std::pair<HWND, UINT>> requests;
    std::vector<std::string> expected;
    for (const auto &[box, text] : boxes) {
        char own[64] = {};
        EXPECT_EQ(SendMessageA(box->Handle, WM_GETTEXTLENGTH, 0, 0), LRESULT(text.size())) << text;
        EXPECT_EQ(SendMessageA(box->Handle, WM_GETTEXT, sizeof own, reinterpret_cast<LPARAM>(own)),
                  LRESULT(text.size()));
        EXPECT_EQ(std::string(own), text);
        requests.push_back({box->Handle, WM_GETTEXT});
        requests.push_back({box->Handle, WM_GETTEXTLENGTH});
        expected.push_back("answer 1 " + std::to_string(text.size()) + " " + text);
        expected.push_back("answer 1 " + std::to_string(text.size()) + " ");
    }
    EXPECT_EQ(Ask(requests), expected);
}

// A spin edit's text while a number is typed into it, one the box does not take
// for a value yet (emptied to type anew) among them, is the text it shows.
TEST_F(PasswordEditTest, ASpinEditAnswersWithTheTextItShowsWhileANumberIsTyped)
{
    auto *spin = Add<TCSpinEdit>();
    spin->MinValue = 0;
    spin->MaxValue = 1000;
    spin->Value = 10;
    form->Show();
    auto *box = static_cast<QSpinBox *>(spin->Widget());
    auto key = [box](int k, const char *text = "") { testsupport::KeyClick(box, k, text); };
    auto text = [&] {
        char own[16] = {};
        SendMessageA(spin->Handle, WM_GETTEXT, sizeof own, reinterpret_cast<LPARAM>(own));
        return std::string(own);
    };
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    ASSERT_EQ(box->text(), QString());
    EXPECT_EQ(text(), "");
    EXPECT_EQ(Ask({{spin->Handle, WM_GETTEXT}}), (std::vector<std::string>{"answer 1 0 "}));
    key(Qt::Key_8, "8");
    EXPECT_EQ(text(), "8");
    EXPECT_EQ(spin->Value, 8);
}

} // namespace
