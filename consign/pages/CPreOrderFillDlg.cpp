/*
 * Runs a modal dialog that shows a pre-order's fixed fields read-only and lets the user fill in
 * its quantity and price. The constructor registers an in-memory template built from FillItems.
 * OnInitDialog copies the referenced COrderRecord into the edits and focuses the first blank
 * input. DoDataExchange checks both inputs on save and writes the quantity into the record, and
 * OnOK then writes the price text, copies the volume into volume2 and closes.
 */
#include "consign/pages/CPreOrderFillDlg.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "consign/pages/OrderWords.h"
#include "consign/session/ConsignState.h"
#include "consign/session/Helpers.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CWinApp.h"
#include "platform/appframe/DialogTemplate.h"

using namespace win;

namespace {

constexpr DWORD PopupStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD ShowStyle = WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
// ES_NUMBER limits typed input to digits; the blank and range checks are still made in
// DoDataExchange.
constexpr DWORD InputStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER;

const DialogItemTemplate FillItems[] = {
    {"Static", IDC_STATIC, 8, 10, 40, 8, SS_LEFT, 0, "客户编号"},
    {"Edit", 1190, 50, 8, 70, 12, ShowStyle, 0, ""},
    {"Static", IDC_STATIC, 128, 10, 40, 8, SS_LEFT, 0, "买卖方向"},
    {"Edit", 1191, 170, 8, 50, 12, ShowStyle, 0, ""},
    {"Static", IDC_STATIC, 8, 26, 40, 8, SS_LEFT, 0, "合约编号"},
    {"Edit", 1192, 50, 24, 70, 12, ShowStyle, 0, ""},
    {"Static", IDC_STATIC, 128, 26, 40, 8, SS_LEFT, 0, "开平"},
    {"Edit", 1193, 170, 24, 50, 12, ShowStyle, 0, ""},
    {"Static", IDC_STATIC, 128, 42, 40, 8, SS_LEFT, 0, "投保"},
    {"Edit", 1194, 170, 40, 50, 12, ShowStyle, 0, ""},
    {"Static", IDC_STATIC, 8, 42, 40, 8, SS_LEFT, 0, "申报数量"},
    {"Edit", 1091, 50, 40, 70, 12, InputStyle, 0, ""},
    {"Static", IDC_STATIC, 8, 58, 40, 8, SS_LEFT, 0, "申报价格"},
    {"Edit", 1007, 50, 56, 70, 12, InputStyle, 0, ""},
    {"Button", IDOK, 60, 78, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, "确定"},
    {"Button", IDCANCEL, 120, 78, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, 0, "取消"},
};

// Logs the message, shows it, then fails the exchange so UpdateData(TRUE) reports failure and OnOK
// leaves the dialog open.
void Refuse(CDataExchange *pDX, const char *text)
{
    ConsignLog().WriteLine(text, 1);
    AfxMessageBox(text);
    pDX->Fail();
}

} // namespace

// Keeps a reference to the caller's record and edits it in place, so the record must outlive
// DoModal.
CPreOrderFillDlg::CPreOrderFillDlg(COrderRecord &order, CWnd *pParent) : CDialog(IDD, pParent), m_Order(order)
{
    RegisterDialogResource(IDD, TableTemplate(PopupStyle, 228, 98, "预埋单补填数量、价格", FillItems));
}

BOOL CPreOrderFillDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(1190, TrimmedField(m_Order.customer, sizeof m_Order.customer));
    SetDlgItemText(1191, DirectionWord(m_Order.flags));
    SetDlgItemText(1192, TrimmedField(m_Order.contract, sizeof m_Order.contract));
    SetDlgItemText(1193, OpenCloseWord(m_Order.flags));
    SetDlgItemText(1194, HedgeWord(m_Order.flags));
    char volume[16];
    std::snprintf(volume, sizeof volume, "%d", m_Order.volume);
    SetDlgItemText(1091, volume);
    const CString price = TrimmedField(m_Order.price, sizeof m_Order.price);
    SetDlgItemText(1007, price);
    // Seven characters is the most the quantity check accepts (9999999); the price edit takes six.
    SendDlgItemMessage(1091, EM_LIMITTEXT, 7);
    SendDlgItemMessage(1007, EM_LIMITTEXT, 6);
    // Returning FALSE keeps the focus set here; a zero quantity is asked for before a blank price.
    if (m_Order.volume == 0) {
        GotoDlgCtrl(GetDlgItem(1091));
        return FALSE;
    }
    if (price.IsEmpty()) {
        GotoDlgCtrl(GetDlgItem(1007));
        return FALSE;
    }
    return TRUE;
}

void CPreOrderFillDlg::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate)
        return;
    DDX_Text(pDX, 1091, m_strVolume);
    if (pDX->m_bFailed)
        return;
    CString volume = m_strVolume;
    volume.TrimLeft();
    volume.TrimRight();
    char *end = nullptr;
    errno = 0;
    // strtol runs only on non-empty text, so end is set whenever it is read below. For example,
    // "12a" leaves end on 'a' and is refused, and "0" parses but fails value <= 0.
    const long value = volume.IsEmpty() ? 0 : std::strtol(volume, &end, 10);
    if (volume.IsEmpty() || *end != 0 || errno == ERANGE || value <= 0 || value > 9999999) {
        // Points the failure at the quantity edit so focus goes back there.
        pDX->PrepareEditCtrl(1091);
        Refuse(pDX, "委托手数不合法");
        return;
    }
    DDX_Text(pDX, 1007, m_nPrice);
    if (pDX->m_bFailed)
        return;
    // Both bounds are inclusive, so 0 and 100000 pass.
    if (m_nPrice < 0 || m_nPrice > 100000) {
        Refuse(pDX, "价格不合法");
        return;
    }
    // The record's volume changes only after both checks pass; the price is written in OnOK.
    m_Order.volume = static_cast<int32_t>(value);
}

void CPreOrderFillDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    char price[16];
    std::snprintf(price, sizeof price, "%u", static_cast<unsigned>(m_nPrice));
    // The field is zeroed and then receives at most its own size in bytes, so shorter text is
    // zero-padded.
    std::memset(m_Order.price, 0, sizeof m_Order.price);
    std::memcpy(m_Order.price, price, strnlen(price, sizeof m_Order.price));
    m_Order.volume2 = m_Order.volume;
    EndDialog(IDOK);
}

// Up moves to the previous control and Down to the next. Enter also moves on, except on OK or
// Cancel, where it falls through to normal handling and presses that button.
BOOL CPreOrderFillDlg::PreTranslateMessage(MSG *pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        CWnd *focus = CWnd::GetFocus();
        const int id = focus ? focus->GetDlgCtrlID() : 0;
        if (pMsg->wParam == VK_UP) {
            PrevDlgCtrl();
            return TRUE;
        }
        if (pMsg->wParam == VK_DOWN || (pMsg->wParam == VK_RETURN && id != IDOK && id != IDCANCEL)) {
            NextDlgCtrl();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}
