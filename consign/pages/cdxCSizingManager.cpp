/*
 * Keeps a window's child controls anchored as the window is resized. Init records the starting
 * client size and normal window size. Each added control becomes a placement that holds its
 * starting rectangle and four edge percentages, and it is linked into the manager's list newest
 * first. On each size change Reposition takes the growth beyond the starting client size and moves
 * every control's edges by their percentages of that growth. An optional size grip in the
 * bottom-right corner is itself such a placement, and GetMinMaxInfo stops the window from
 * shrinking below its starting size or growing along an axis the flags do not allow.
 */
#include "consign/pages/cdxCSizingManager.h"

#include <algorithm>

#include "platform/appframe/DialogTemplate.h"
#include "platform/gdi/Resources.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// The window's restored rectangle from its placement, so a window measured while minimised or
// maximised still gives its normal size; an empty rectangle when the placement cannot be read,
// which makes both width and height 0.
CRect NormalRect(HWND hwnd)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(hwnd, &wp))
        return CRect(0, 0, 0, 0);
    return CRect(wp.rcNormalPosition);
}

} // namespace

cdxCSizingPlacement::cdxCSizingPlacement(cdxCSizingManager &owner, HWND control, BYTE left, BYTE right, BYTE top,
                                         BYTE bottom, const RECT &initial)
    : m_Owner(owner), m_hControl(control), m_Left(left), m_Right(right), m_Top(top), m_Bottom(bottom),
      m_InitialRect(initial)
{
    // Pushes the placement onto the front of the owner's doubly linked list, which the owner walks
    // from m_pFirst through m_pNext.
    m_pNext = owner.m_pFirst;
    if (m_pNext)
        m_pNext->m_pPrev = this;
    owner.m_pFirst = this;
}

cdxCSizingPlacement::~cdxCSizingPlacement()
{
    // When this is the head, the owner's m_pFirst moves on to the next placement, which is what
    // lets RemoveAll keep deleting the head until the list is empty.
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    else
        m_Owner.m_pFirst = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
}

// Each edge moves by its percentage of the growth, with integer division: dx 150 with m_Left 50
// and m_Right 100 moves the left edge 75 and the right edge 150, widening the control by 75.
CRect cdxCSizingPlacement::PlacedRect(int dx, int dy) const
{
    return CRect(m_InitialRect.left + dx * m_Left / 100, m_InitialRect.top + dy * m_Top / 100,
                 m_InitialRect.right + dx * m_Right / 100, m_InitialRect.bottom + dy * m_Bottom / 100);
}

void cdxCSizingPlacement::Place(int dx, int dy) const
{
    // A control destroyed before the manager is skipped rather than moved.
    if (!IsWindow(m_hControl))
        return;
    const CRect r = PlacedRect(dx, dy);
    // Moves without redrawing; Reposition repaints the whole window once, after every placement
    // has moved.
    SetWindowPos(m_hControl, HWND_TOP, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOREDRAW);
}

cdxCSizingManager::cdxCSizingManager(int flags, bool grip) : m_Flags(flags), m_bGrip(grip) {}

cdxCSizingManager::~cdxCSizingManager()
{
    RemoveAll();
    m_GripBitmap.DeleteObject();
    if (m_Grip.m_hWnd)
        m_Grip.DestroyWindow();
}

void cdxCSizingManager::RemoveAll()
{
    // Each delete runs the destructor, which advances m_pFirst to the next placement, so this loop
    // ends exactly when the list is empty.
    while (m_pFirst)
        delete m_pFirst;
}

BOOL cdxCSizingManager::Init(int growPercent)
{
    if (!m_pWnd || !IsWindow(m_pWnd->m_hWnd))
        return FALSE;
    // These sizes are the baseline: placements are offset by the client growth beyond them, and
    // the normal window size becomes the minimum tracking size.
    CRect client;
    m_pWnd->GetClientRect(&client);
    m_InitialClientWidth = client.Width();
    m_InitialClientHeight = client.Height();
    const CRect normal = NormalRect(m_pWnd->m_hWnd);
    m_InitialWindowWidth = normal.Width();
    m_InitialWindowHeight = normal.Height();
    // A grip that cannot be made is dropped entirely, with its bitmap and any half-made window,
    // and Init still succeeds.
    if (m_bGrip && !CreateGrip()) {
        m_bGrip = false;
        m_GripBitmap.DeleteObject();
        if (m_Grip.m_hWnd)
            m_Grip.DestroyWindow();
    }
    // A nonzero growPercent enlarges the window once, after the baseline is taken, so the minimum
    // tracking size stays the size from before the growth.
    if (growPercent != 0)
        GrowWindow(growPercent);
    return TRUE;
}

bool cdxCSizingManager::CreateGrip()
{
    if (!m_GripBitmap.LoadOEMBitmap(OBM_SIZE))
        return false;
    // A first 24-by-24 guess at the client's bottom-right corner; the static takes the bitmap's
    // size once the bitmap is set.
    const CRect corner(m_InitialClientWidth - 24, m_InitialClientHeight - 24, m_InitialClientWidth,
                       m_InitialClientHeight);
    if (!m_Grip.Create(nullptr, WS_CHILD | SS_BITMAP, corner, m_pWnd, IDC_STATIC))
        return false;
    m_Grip.ModifyStyleEx(0, WS_EX_TRANSPARENT);
    m_Grip.SetBitmap(static_cast<HBITMAP>(m_GripBitmap.GetSafeHandle()));
    // The static takes the bitmap's size: keep its bottom-right corner at the
    // client's.
    const CRect placed = NormalRect(m_Grip.m_hWnd);
    m_Grip.MoveWindow(m_InitialClientWidth - placed.Width(), m_InitialClientHeight - placed.Height(),
                      placed.Width(), placed.Height(), FALSE);
    // MODE_MOVE on both axes gives all four edges 100 percent, so the grip follows the
    // bottom-right corner as the window grows.
    if (!AddControl(&m_Grip, MODE_MOVE, MODE_MOVE))
        return false;
    m_Grip.ShowWindow(SW_SHOW);
    return true;
}

cdxCSizingPlacement *cdxCSizingManager::AddControl(CWnd *control, int horizontal, int vertical)
{
    // Maps a mode to the two edge percentages of one axis: stretch keeps the first edge and moves
    // the second with the full growth, move shifts both edges, center shifts both by half, and any
    // other mode leaves the control fixed.
    auto edges = [](int mode, BYTE &first, BYTE &second) {
        switch (mode) {
        case MODE_STRETCH: first = 0, second = 100; break;
        case MODE_MOVE: first = 100, second = 100; break;
        case MODE_CENTER: first = 50, second = 50; break;
        default: first = 0, second = 0; break;
        }
    };
    BYTE left, right, top, bottom;
    edges(horizontal, left, right);
    edges(vertical, top, bottom);
    return AddControlPercent(control, left, right, top, bottom);
}

cdxCSizingPlacement *cdxCSizingManager::AddControlPercent(CWnd *control, BYTE left, BYTE right, BYTE top,
                                                          BYTE bottom)
{
    if (!m_pWnd || !IsWindow(m_pWnd->m_hWnd) || !control || !IsWindow(control->m_hWnd) || !IsInitialized())
        return nullptr;
    // A control with all four percentages 0 would never move, so it is not added and the caller
    // gets nullptr.
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
        return nullptr;
    auto *placement =
        new cdxCSizingPlacement(*this, control->m_hWnd, left, right, top, bottom, NormalRect(control->m_hWnd));
    CRect client;
    m_pWnd->GetClientRect(&client);
    // Places the new control at once for the current client size, so a control added after a
    // resize does not sit at its baseline position; the raw difference is used here, without
    // Reposition's clamp at 0.
    placement->Place(client.Width() - m_InitialClientWidth, client.Height() - m_InitialClientHeight);
    return placement;
}

void cdxCSizingManager::OnSize(UINT type, int width, int height)
{
    // A minimised window reports a client size of 0, which would read as shrinking, so such sizes
    // are ignored.
    if (type != SIZE_MINIMIZED && IsInitialized())
        Reposition(width, height);
}

BOOL cdxCSizingManager::Reposition(int width, int height)
{
    if (!IsInitialized() || !m_pWnd || !IsWindow(m_pWnd->m_hWnd))
        return FALSE;
    // Shrinking below the baseline never moves controls up or left past their starting place,
    // because the growth is clamped at 0.
    const int dx = std::max(0, width - m_InitialClientWidth);
    const int dy = std::max(0, height - m_InitialClientHeight);
    for (const cdxCSizingPlacement *p = m_pFirst; p; p = p->m_pNext)
        p->Place(dx, dy);
    m_pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // TRUE only when the client is at least its starting size on both axes.
    return width >= m_InitialClientWidth && height >= m_InitialClientHeight;
}

BOOL cdxCSizingManager::RepositionToClient()
{
    if (!m_pWnd || !IsWindow(m_pWnd->m_hWnd))
        return FALSE;
    CRect client;
    m_pWnd->GetClientRect(&client);
    return Reposition(client.Width(), client.Height());
}

void cdxCSizingManager::GetMinMaxInfo(MINMAXINFO *info) const
{
    if (!info || !IsInitialized() || !m_pWnd || !IsWindow(m_pWnd->m_hWnd))
        return;
    // The window cannot be dragged smaller than its normal size at Init. An axis without its GROW
    // flag is also capped at that size, so it cannot change at all.
    info->ptMinTrackSize.x = m_InitialWindowWidth;
    info->ptMinTrackSize.y = m_InitialWindowHeight;
    if (!(m_Flags & GROW_Y))
        info->ptMaxTrackSize.y = m_InitialWindowHeight;
    if (!(m_Flags & GROW_X))
        info->ptMaxTrackSize.x = m_InitialWindowWidth;
}

void cdxCSizingManager::GrowWindow(int percent)
{
    if (!m_pWnd || !IsWindow(m_pWnd->m_hWnd))
        return;
    CRect r = NormalRect(m_pWnd->m_hWnd);
    if (m_Flags & GROW_X) {
        // Each side moves out by percent/50 of the size, so the window grows by twice that amount:
        // percent 10 on a width of 500 moves left and right out by 100 each, giving 700. A left or
        // top edge that would pass 0 stops there, which makes the growth smaller.
        const int e = percent * r.Width() / 50;
        r.left = std::max(0, static_cast<int>(r.left) - e);
        r.right += e;
    }
    if (m_Flags & GROW_Y) {
        const int e = percent * r.Height() / 50;
        r.top = std::max(0, static_cast<int>(r.top) - e);
        r.bottom += e;
    }
    SetWindowPos(m_pWnd->m_hWnd, HWND_TOP, r.left, r.top, r.Width(), r.Height(),
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}
