// The "SysDateTimePick32" window class on a QDateTimeEdit: the date (or the time
// with DTS_TIMEFORMAT) as a SYSTEMTIME, a custom display format, and
// DTN_DATETIMECHANGE to the parent when the user changes it.
#include <QDateTimeEdit>

#include "platform/appframe/NativeControl.h"
#include "platform/appframe/StandardControls.h"
#include "platform/appframe/WindowCreation.h"
#include "platform/forms/WindowHost.h"

namespace win {

namespace {

// A Windows picture format ("yyyy'-'MM'-'dd", "HH:mm:ss") in Qt's notation; the
// letters the two share mean the same.
QString QtFormat(const std::string &format)
{
    // Characters are converted one at a time, so a Windows format with no unquoted 't' passes to
    // Qt unchanged: "yyyy'-'MM'-'dd" comes out as the same string.
    QString out;
    bool quoted = false;
    for (char c : format) {
        // A quote toggles literal mode and is kept, because Qt also marks literal text with single
        // quotes; letters between quotes are copied untouched.
        if (c == '\'') {
            quoted = !quoted;
            out.append(QChar(u'\''));
            continue;
        }
        // Outside quotes, the Windows AM/PM letter 't' becomes Qt's 'a'.
        if (!quoted && c == 't') {
            out.append(QChar(u'a'));
            continue;
        }
        out.append(QtText(std::string(1, c)));
    }
    return out;
}

SYSTEMTIME ToSystemTime(const QDateTime &dt)
{
    SYSTEMTIME st{};
    QDate d = dt.date();
    QTime t = dt.time();
    st.wYear = static_cast<WORD>(d.year());
    st.wMonth = static_cast<WORD>(d.month());
    // Qt numbers weekdays 1 (Monday) to 7 (Sunday), SYSTEMTIME 0 (Sunday) to 6; the modulo turns
    // Sunday's 7 into 0 and leaves 1 to 6 as they are.
    st.wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7);
    st.wDay = static_cast<WORD>(d.day());
    st.wHour = static_cast<WORD>(t.hour());
    st.wMinute = static_cast<WORD>(t.minute());
    st.wSecond = static_cast<WORD>(t.second());
    st.wMilliseconds = static_cast<WORD>(t.msec());
    return st;
}

class DateTimeControl : public NativeControl {
public:
    QWidget *CreateWidget(QWidget *parent, const CREATESTRUCTA &cs) override
    {
        edit_ = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
        // The whole flag must be present, so a style that carries only some of its bits does not
        // count as a time picker.
        bool time = (static_cast<DWORD>(cs.style) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
        edit_->setDisplayFormat(time ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
        // Only a date picker without DTS_UPDOWN gets a calendar pop-up; a time picker always uses
        // the spin arrows.
        edit_->setCalendarPopup(!time && !(static_cast<DWORD>(cs.style) & DTS_UPDOWN));
        QObject::connect(edit_, &QDateTimeEdit::dateTimeChanged, Context(), [this](const QDateTime &dt) {
            // quiet_ is set only around DTM_SETSYSTEMTIME, so the program's own changes do not
            // reach the parent as notifications.
            if (quiet_)
                return;
            HWND parent = Parent();
            if (!parent)
                return;
            NMDATETIMECHANGE nm{};
            nm.nmhdr = NMHDR{hwnd, Id(), DTN_DATETIMECHANGE};
            // GDT_VALID is the only flag sent, since the widget always holds a value.
            nm.dwFlags = static_cast<DWORD>(GDT_VALID);
            nm.st = ToSystemTime(dt);
            SendMessageA(parent, WM_NOTIFY, Id(), reinterpret_cast<LPARAM>(&nm));
        });
        return edit_;
    }

    std::string Text() const override { return edit_ ? GbkText(edit_->text()) : title_; }
    // Window text is ignored; the value changes only through DTM_SETSYSTEMTIME or the user.
    void SetText(const std::string &) override {}
    LRESULT DialogCode(WPARAM) const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    UINT CtlColorMessage() const override { return WM_CTLCOLOREDIT; }

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case DTM_GETSYSTEMTIME:
            if (!lParam)
                return GDT_ERROR;
            *reinterpret_cast<SYSTEMTIME *>(lParam) = ToSystemTime(edit_->dateTime());
            return GDT_VALID;
        case DTM_SETSYSTEMTIME: {
            // Any flag other than GDT_VALID is refused with FALSE, because the widget cannot be
            // left without a value.
            if (wParam != GDT_VALID || !lParam)
                return FALSE;
            const auto &st = *reinterpret_cast<const SYSTEMTIME *>(lParam);
            QDate d(st.wYear, st.wMonth, st.wDay);
            QTime t(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
            // A date such as February 30 fails QDate's check and leaves the value unchanged.
            if (!d.isValid() || !t.isValid())
                return FALSE;
            quiet_ = true;
            edit_->setDateTime(QDateTime(d, t));
            quiet_ = false;
            return TRUE;
        }
        case DTM_SETFORMATA:
            // A null format keeps the current display format and still returns TRUE.
            if (lParam)
                edit_->setDisplayFormat(QtFormat(reinterpret_cast<const char *>(lParam)));
            return TRUE;
        default:
            return NativeControl::WndProc(msg, wParam, lParam);
        }
    }

private:
    QDateTimeEdit *edit_ = nullptr;
    bool quiet_ = false;
};

} // namespace

void RegisterDateTimeControl()
{
    RegisterWidgetClass("SysDateTimePick32", NativeControlProc<DateTimeControl>, 0);
}

} // namespace win
