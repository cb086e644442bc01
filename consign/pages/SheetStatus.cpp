#include "consign/pages/SheetStatus.h"

#include <cstring>

#include "consign/session/ConsignState.h"
#include "platform/appframe/AfxMessages.h"
#include "platform/appframe/CDC.h"
#include "platform/appframe/CommCtrl.h"
#include "platform/appframe/CWnd.h"

void ShowSheetStatus(win::LPCSTR text)
{
    if (CSessionListener *sheet = TheTradeSession().m_pListener)
        sheet->ShowStatusText(text);
}

namespace {

// The room a list leaves around a heading's text: 6 pixels at either side.
constexpr int HeadingPadding = 12;

// Widens the columns of a list whose headings its font would cut. A column of
// no width is one the user hid: it stays hidden.
void FitHeadings(win::CWnd &list)
{
    win::CClientDC dc(&list);
    win::CFont *old = dc.SelectObject(list.GetFont());
    char heading[64];
    win::LVCOLUMN column{};
    column.mask = win::LVCF_TEXT | win::LVCF_WIDTH;
    column.pszText = heading;
    column.cchTextMax = sizeof heading;
    for (int i = 0; list.SendMessage(win::LVM_GETCOLUMNA, static_cast<win::WPARAM>(i),
                                     reinterpret_cast<win::LPARAM>(&column));
         ++i) {
        const int needed = dc.GetTextExtent(heading, static_cast<int>(std::strlen(heading))).cx + HeadingPadding;
        if (column.cx > 0 && column.cx < needed)
            list.SendMessage(win::LVM_SETCOLUMNWIDTH, static_cast<win::WPARAM>(i),
                             win::MAKELONG(static_cast<win::WORD>(needed), 0));
    }
    dc.SelectObject(old);
}

bool IsList(win::CWnd &control)
{
    win::LVCOLUMN column{};
    column.mask = win::LVCF_WIDTH;
    return control.SendMessage(win::LVM_GETCOLUMNA, 0, reinterpret_cast<win::LPARAM>(&column)) != 0;
}

void UseFont(win::CWnd &parent, win::CFont *font)
{
    for (win::CWnd *control = parent.GetWindow(win::GW_CHILD); control;
         control = control->GetWindow(win::GW_HWNDNEXT)) {
        control->SetFont(font, win::FALSE);
        UseFont(*control, font);
        if (IsList(*control))
            FitHeadings(*control);
    }
}

} // namespace

void UseSheetFont(win::CWnd &page)
{
    win::CWnd *sheet = page.m_hWnd ? page.GetParent() : nullptr;
    win::CFont *font = sheet ? sheet->GetFont() : nullptr;
    if (font)
        UseFont(page, font);
}
