#include "chatdesk/ui/CueEdit.h"

#include <cstring>

#include "chatdesk/ui/ChatUiIds.h"
#include "platform/appframe/AfxMessages.h"
#include "platform/appframe/CDC.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Text.h"

using namespace win;

namespace chatui {

BEGIN_MESSAGE_MAP(CCueEdit, CEdit)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_PAINT()
ON_WM_NCPAINT()
END_MESSAGE_MAP()

CCueEdit::CCueEdit() = default;

BOOL CCueEdit::Attach(UINT id, CWnd *parent)
{
    if (!SubclassDlgItem(id, parent))
        return FALSE;
    ShowCue();
    return TRUE;
}

COLORREF CCueEdit::GetCueColor() const
{
    if (!m_relative)
        return m_colour;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    return RGB(BYTE((GetRValue(window) + m_offsets[0]) % 256), BYTE((GetGValue(window) + m_offsets[1]) % 256),
               BYTE((GetBValue(window) + m_offsets[2]) % 256));
}

void CCueEdit::SetCueText(const char *text)
{
    m_cue = text ? GbkCut(std::string_view(text, strnlen(text, 256)), 255) : std::string();
    if (m_showCue)
        ShowCue();
}

void CCueEdit::SetCueColor(COLORREF colour)
{
    m_colour = colour;
    m_relative = false;
    if (m_showCue)
        ShowCue();
}

void CCueEdit::ShowCue()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

// The cue in the client area narrowed by a pixel on each side, with the box's
// font, in the cue colour on the window colour, at the top left. A box that has
// text shows the text: the cue only fills an empty box.
void CCueEdit::DrawCue(CDC &dc)
{
    if (!m_showCue || m_cue.empty() || GetWindowTextLength() != 0)
        return;
    RECT area{};
    GetClientRect(&area);
    area.left += 1;
    area.top += 1;
    area.right -= 1;
    area.bottom -= 1;
    CFont *font = GetFont();
    CFont *old = font ? dc.SelectObject(font) : nullptr;
    dc.SetTextColor(GetCueColor());
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    dc.SetBkMode(OPAQUE);
    dc.DrawText(m_cue.c_str(), static_cast<int>(m_cue.size()), &area, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (old)
        dc.SelectObject(old);
}

void CCueEdit::OnPaint()
{
    Default();
    CClientDC dc(this);
    if (dc.GetSafeHdc())
        DrawCue(dc);
}

// After the box's own frame, a one-pixel blue frame on its outer edge.
void CCueEdit::OnNcPaint()
{
    Default();
    CWindowDC dc(this);
    if (!dc.GetSafeHdc())
        return;
    RECT outer{};
    GetWindowRect(&outer);
    const RECT frame{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    CBrush border(kBorderBlue);
    dc.FrameRect(&frame, &border);
}

void CCueEdit::OnSetFocus(CWnd *old)
{
    Default();
    m_showCue = false;
    ShowCue();
}

void CCueEdit::OnKillFocus(CWnd *next)
{
    Default();
    if (GetWindowTextLength() == 0) {
        m_showCue = true;
        ShowCue();
    }
}

} // namespace chatui
