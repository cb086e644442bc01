/*
 * Shows a ten-key digit pad, whose keys can be shuffled, and types the entered digits into a
 * password edit of the parent dialog. Each key press, clear, backspace or cancel updates m_strText
 * and at once copies it to the parent field through CopyToTarget, so that field always mirrors the
 * pad. The digit and bitmap of each key live in the PadKeySlots table: LayOutSlots fills it, and
 * FreeSlotBitmaps empties it again when the dialog is destroyed.
 */
#include "consign/session/ui/CPasswordPadDlg.h"

#include <cstdlib>

#include "consign/session/ConsignState.h"
#include "consign/session/ui/SessionDialogs.h"
#include "platform/appframe/CWinApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Resources.h"
#include "platform/win/Random.h"

using namespace win;

namespace {

const int DigitKeyBitmapIds[10] = {180, 170, 173, 174, 175, 176, 177, 178, 179, 172};

// Zeroing each handle after deleting it lets LayOutSlots and OnDestroy both call this without
// deleting a bitmap twice.
void FreeSlotBitmaps()
{
    for (PadKeySlot &slot : PadKeySlots) {
        if (slot.bitmap)
            DeleteObject(slot.bitmap);
        slot.bitmap = 0;
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CPasswordPadDlg, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPasswordPadDlg::CPasswordPadDlg(CWnd *pParent) : CDialog(IDD_PASSWORD_PAD, pParent)
{
    RegisterSessionDialogs();
}

void CPasswordPadDlg::LayOutSlots(bool shuffle)
{
    char left[10];
    for (int i = 0; i < 10; ++i)
        left[i] = static_cast<char>('0' + i);
    int count = 10;
    // With shuffle, each slot draws a random digit from those still left and removes it by
    // shifting the rest down, so every digit lands on exactly one slot. For example, if the first
    // draw gives index 3, slot 0 shows '3' and left becomes 0,1,2,4,…,9 with count 9. Without
    // shuffle, slot k shows digit k.
    for (int slot = 0; slot < 10; ++slot) {
        char digit = static_cast<char>('0' + slot);
        if (shuffle) {
            const int i = win::rand() % count;
            digit = left[i];
            for (int k = i; k < count - 1; ++k)
                left[k] = left[k + 1];
            --count;
        }
        PadKeySlots[slot].digit = digit;
    }
    // Bitmaps are loaded only after every slot has its digit, since the resource id is looked up
    // by that digit.
    FreeSlotBitmaps();
    RegisterPadBitmaps();
    for (PadKeySlot &slot : PadKeySlots)
        slot.bitmap = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(DigitKeyBitmapIds[slot.digit - '0']));
}

BOOL CPasswordPadDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < 10; ++i)
        keys_[i].SubclassDlgItem(1163 + i, this);
    m_strText.Empty();
    CopyToTarget();
    // The pad is placed at a fixed offset from the parent's top-left corner, lower when it serves
    // target 1; without a parent window it keeps its own position.
    if (m_pParentWnd && m_pParentWnd->m_hWnd) {
        CRect parent, mine;
        m_pParentWnd->GetWindowRect(&parent);
        GetWindowRect(&mine);
        SetWindowPos(static_cast<HWND>(0), parent.left + 200, parent.top + (m_nTarget == 1 ? 160 : 130), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
    LayOutSlots(StartSettings.randomKey != 0);
    return TRUE;
}

BOOL CPasswordPadDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        // A negative slot means the id is not one of the ten keys.
        const int slot = PadSlotOfButton(id);
        if (slot >= 0) {
            // Digits past MAX_DIGITS are dropped, yet the click is still reported as handled.
            if (m_strText.GetLength() < MAX_DIGITS) {
                m_strText += PadKeySlots[slot].digit;
                CopyToTarget();
            }
            return TRUE;
        }
        if (id == 1173) {
            if (!m_strText.IsEmpty()) {
                m_strText.Empty();
                CopyToTarget();
            }
            return TRUE;
        }
        if (id == 1174) {
            if (!m_strText.IsEmpty()) {
                m_strText = m_strText.Left(m_strText.GetLength() - 1);
                CopyToTarget();
            }
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// On OK the parent field keeps the typed text; only OnCancel clears it.
void CPasswordPadDlg::OnOK() { EndDialog(IDOK); }

void CPasswordPadDlg::OnCancel()
{
    m_strText.Empty();
    CopyToTarget();
    EndDialog(IDCANCEL);
}

void CPasswordPadDlg::OnDestroy()
{
    FreeSlotBitmaps();
    CDialog::OnDestroy();
}

void CPasswordPadDlg::CopyToTarget()
{
    if (!m_pParentWnd || !m_pParentWnd->m_hWnd)
        return;
    // Target 1 writes control 1216 and any other value writes 1022; in the login layout these are
    // the two password edits.
    if (CWnd *field = m_pParentWnd->GetDlgItem(m_nTarget == 1 ? 1216 : 1022))
        field->SetWindowText(m_strText);
}
