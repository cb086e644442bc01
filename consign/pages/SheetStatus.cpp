#include "consign/pages/SheetStatus.h"

#include "consign/session/ConsignState.h"
#include "platform/appframe/AfxMessages.h"
#include "platform/appframe/CWnd.h"

void ShowSheetStatus(win::LPCSTR text)
{
    if (CSessionListener *sheet = TheTradeSession().m_pListener)
        sheet->ShowStatusText(text);
}

void UseSheetFont(win::CWnd &page)
{
    win::CWnd *sheet = page.m_hWnd ? page.GetParent() : nullptr;
    win::CFont *font = sheet ? sheet->GetFont() : nullptr;
    if (!font)
        return;
    for (win::CWnd *control = page.GetWindow(win::GW_CHILD); control; control = control->GetWindow(win::GW_HWNDNEXT))
        control->SetFont(font, win::FALSE);
}
