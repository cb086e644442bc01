// Shared by the form-library tests: the one Application of the test program, an
// event loop that runs until a condition holds, a left click sent to a widget,
// the position of a mouse message, a pixel of a control's window, and a fixture
// holding a form that the controls under test are placed on.
#pragma once

#include <gtest/gtest.h>


#include <functional>

#include "platform/forms/TForm.h"
#include "platform/gdi/Gdi.h"
#include "tests/support/QtInput.h"
#include "tests/support/TestApplication.h"

namespace formstest {

inline win::TApplication &App() { return testsupport::TestApplication("test_platform_forms"); }

// Handles the waiting messages and events until `done` holds or `ms` passed.
inline bool PumpUntil(const std::function<bool()> &done, int ms = testsupport::kPatienceMs)
{
    return testsupport::PumpUntil(App(), done, ms);
}

using testsupport::LeftClick;

// The position (x, y) as a mouse message carries it.
inline win::LPARAM At(int x, int y) { return win::MAKELONG(static_cast<win::WORD>(x), static_cast<win::WORD>(y)); }

// The colour of a control's window at (x, y), as painted.
inline win::COLORREF Pixel(win::TControl *control, int x, int y)
{
    win::HDC dc = win::GetDC(control->Handle);
    win::COLORREF c = win::GetPixel(dc, x, y);
    win::ReleaseDC(control->Handle, dc);
    return c;
}

// A 300 x 200 form, made for each test and deleted after it, with its controls.
class ControlsOnForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        form = new win::TForm(&App());
        form->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override { delete form; }
    // A new control of type T on the form.
    template <typename T>
    T *Add()
    {
        auto *c = new T(form);
        c->Parent = form;
        return c;
    }
    win::TForm *form = nullptr;
};

} // namespace formstest
