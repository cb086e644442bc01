// Synthesised key presses reach the focused window, through the application's
// hook, with Win32's key parameters: the extended bit, the previous-state bit of
// a key held down, the release bits, and Alt turning keys into system keys.
#include <gtest/gtest.h>

#include <vector>

#include "FormsFixture.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TEdit.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TClipboard.h"
#include "platform/win/KeyInput.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// One key message as the application's message hook saw it: the window it was for, its kind, the
// virtual key and the packed lParam.
struct Key {
    HWND hwnd;
    UINT msg;
    WPARAM key;
    LPARAM lParam;
};

using KeyInputTest = formstest::ControlsOnForm;

TEST_F(KeyInputTest, SynthesisedKeysReachTheFocusedWindow)
{
    auto *edit = Add<TEdit>();
    edit->SetBounds(10, 10, 100, 22);
    form->Show();
    edit->SetFocus();
    ASSERT_TRUE(formstest::PumpUntil([edit] { return GetFocus() == edit->Handle; }));
    std::vector<Key> keys;
    // Records every key-down and key-up, plain or system, in the order it arrives, and marks each
    // one handled.
    formstest::App().OnMessage = [&keys](MSG &m, bool &handled) {
        if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN ||
            m.message == WM_SYSKEYUP) {
            keys.push_back({m.hwnd, m.message, m.wParam, m.lParam});
            handled = true;
        }
    };

    constexpr BYTE up = 0x26, menu = 0x12, f10 = 0x79;
    // Up is pressed twice before it is released, so the second press and the release carry the
    // previous-state bit.
    keybd_event(up, 0x48, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(up, 0x48, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(up, 0x48, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
    // F10 arrives as a system key even without Alt, as expected below shows.
    keybd_event(f10, 0, 0, 0);
    keybd_event(f10, 0, KEYEVENTF_KEYUP, 0);
    // Alt held around the first 'A' turns it into system keys with the Alt bit; Alt's own release
    // is a plain WM_KEYUP, and the second 'A' is plain.
    keybd_event(menu, 0, 0, 0);
    keybd_event('A', 0, 0, 0);
    keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
    keybd_event(menu, 0, KEYEVENTF_KEYUP, 0);
    keybd_event('A', 0, 0, 0);
    keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
    // 3 Up, 2 F10, 4 Alt-A and 2 'A' events make 11; the hook is cleared before the assert so a
    // failure leaves no hook catching later keys.
    const bool all = formstest::PumpUntil([&keys] { return keys.size() == 11; });
    formstest::App().OnMessage = nullptr;
    ASSERT_TRUE(all);

    // The bits of lParam: 1 in the low word is the repeat count and bits 16 to 23 hold the scan
    // code, so the first Up press is 0x01480001.
    const LPARAM ext = LPARAM(1) << 24, alt = LPARAM(1) << 29, prev = LPARAM(1) << 30, rel = LPARAM(1) << 31;
    const Key expected[] = {
        {0, WM_KEYDOWN, up, 1 | (0x48 << 16) | ext},
        {0, WM_KEYDOWN, up, 1 | (0x48 << 16) | ext | prev},
        {0, WM_KEYUP, up, 1 | (0x48 << 16) | ext | prev | rel},
        {0, WM_SYSKEYDOWN, f10, 1},
        {0, WM_SYSKEYUP, f10, 1 | prev | rel},
        {0, WM_SYSKEYDOWN, menu, 1 | alt},
        {0, WM_SYSKEYDOWN, 'A', 1 | alt},
        {0, WM_SYSKEYUP, 'A', 1 | alt | prev | rel},
        {0, WM_KEYUP, menu, 1 | prev | rel},
        {0, WM_KEYDOWN, 'A', 1},
        {0, WM_KEYUP, 'A', 1 | prev | rel},
    };
    // Every message must have gone to the focused edit.
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].hwnd, edit->Handle) << i;
        EXPECT_EQ(keys[i].msg, expected[i].msg) << i;
        EXPECT_EQ(keys[i].key, expected[i].key) << i;
        EXPECT_EQ(keys[i].lParam, expected[i].lParam) << i;
    }
}

TEST_F(KeyInputTest, PrintScreenPutsThePictureOfTheFrameOnTheClipboard)
{
    form->Color = clRed;
    form->Show();
    form->SetFocus();
    // The picture is of the active window: the form, once activation has come
    // (a window of an earlier case may still hold it until then).
    ASSERT_TRUE(formstest::PumpUntil([this] { return form->Visible && GetActiveWindow() == form->Handle; }));
    // Text goes on the clipboard first, so a bitmap found after the key can only have come from
    // the key.
    Clipboard()->AsText = "text before";
    ASSERT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    constexpr BYTE snapshot = 0x2C;
    keybd_event(snapshot, 0, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(snapshot, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
    // Checked straight after the key events with no pumping, so the picture must be on the
    // clipboard by the time keybd_event returns.
    ASSERT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    TBitmap picture;
    ASSERT_TRUE(picture.Assign(Clipboard()));
    EXPECT_EQ(picture.Width, form->Width);
    EXPECT_EQ(picture.Height, form->Height);
    // The form is red, so a red centre together with the form's width and height shows the picture
    // is of the form.
    EXPECT_EQ(GetPixel(picture.Canvas->Handle, picture.Width / 2, picture.Height / 2), RGB(255, 0, 0));
    formstest::App().ProcessMessages();
}

} // namespace
