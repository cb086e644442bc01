/*
 * Reads conversation logs and runs the transcript edit and the pane around it. Append sends each
 * cleaned entry both to the edit and to a log. When the edit's copy of its text grows too large,
 * DropOldest cuts the head of the edit at ConversationCut. ShowConversation empties the edit,
 * makes the user CurrentPartner and refills the edit with the tail of that user's log, or of the
 * general log when the user is null. The pane registers itself, its edit and its caption in
 * ChatGlobals in OnInitDialog. The caption paints the pane's banner behind itself through
 * PaintBackground.
 */
#include "chatdesk/ui/TranscriptPane.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chatdesk/ui/ChatGlobals.h"
#include "chatdesk/ui/ChatResources.h"
#include "chatdesk/ui/ChatUiIds.h"
#include "platform/appframe/AfxMessages.h"
#include "platform/appframe/CMenu.h"
#include "platform/appframe/CWinApp.h"
#include "platform/forms/FormTypes.h"
#include "platform/forms/KeyState.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Resources.h"
#include "platform/win/File.h"
#include "platform/win/Text.h"

using namespace win;

namespace chatui {

namespace {

// The size of each ReadFile call; a read shorter than this ends the loop as the end of the file.
constexpr DWORD kBlock = 8192;

// Where a text ends if its last byte starts a character that is not complete.
size_t WholeCharacters(const std::string &text, size_t from)
{
    // Walks by GbkCharLength from `from` and stops at a length of 0 or at a character that would
    // run past the end; e.g. if it gives 2 at index 2 of a 3-byte text, 2 + 2 > 3 and 2 is
    // returned.
    size_t i = from;
    while (i < text.size()) {
        const size_t n = GbkCharLength(text.data() + i, text.size() - i);
        if (n == 0 || i + n > text.size())
            break;
        i += n;
    }
    return i;
}

} // namespace

std::string ReadConversationLog(HANDLE log)
{
    std::string text;
    // With no log the result is empty and no file pointer is moved.
    if (log == INVALID_HANDLE_VALUE)
        return text;
    // Reading always starts at the beginning, wherever earlier appends left the pointer.
    SetFilePointer(log, 0, nullptr, FILE_BEGIN);
    std::vector<char> block(kBlock);
    std::string pending;
    for (;;) {
        DWORD got = 0;
        // A failed read or a read of 0 bytes ends the loop; what is still in `pending` is kept
        // below.
        if (!ReadFile(log, block.data(), kBlock, &got, nullptr) || got == 0)
            break;
        pending.append(block.data(), got);
        // A lead byte at the end of the block waits for its second half.
        const size_t whole = WholeCharacters(pending, 0);
        for (size_t i = 0; i < whole; ++i)
            if (pending[i] != '\0')
                text.push_back(pending[i]);
        // Only the unfinished tail stays in `pending`, to be joined with the bytes of the next
        // block.
        pending.erase(0, whole);
        if (got < kBlock)
            break;
    }
    // Bytes still left over, such as a lead byte at the very end of the file, are kept as they
    // are, less the NULs.
    for (char c : pending)
        if (c != '\0')
            text.push_back(c);
    // Later writes go to the end, also after a read that failed half-way.
    SetFilePointer(log, 0, nullptr, FILE_END);
    return text;
}

// The bits are tested in the order 1, 2, 4, 8, so the first of them that is set decides; e.g.
// status 6 (2 | 4) gives the text for 2. A status with none of the four bits gives the last text.
const char *StatusText(uint32_t status)
{
    if (status & 1)
        return "在线";
    if (status & 2)
        return "已下线";
    if (status & 4)
        return "忙碌";
    if (status & 8)
        return "离开";
    return "状态未知";
}

BEGIN_MESSAGE_MAP(CTranscriptEdit, CEdit)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

bool CTranscriptEdit::IsCommandEnabled(int command) const
{
    // The selection and the length are read again on each call, so the menu always reflects the
    // edit as it is now.
    int start = 0, end = 0;
    GetSel(start, end);
    const int length = GetWindowTextLength();
    switch (command) {
    case CopyCommand:
        return start != end;
    case SelectAllCommand:
        // Select-all is not offered when everything is already selected; e.g. with length 10 and
        // the selection 0..10 it returns false.
        return length > 0 && !(start == 0 && end == length);
    case ClearCommand:
        return length > 0;
    default:
        return false;
    }
}

void CTranscriptEdit::RunCommand(int command)
{
    switch (command) {
    case CopyCommand:
        SendMessage(WM_COPY);
        break;
    case SelectAllCommand:
        SetSel(0, -1);
        SendMessage(EM_SCROLLCARET);
        break;
    // ShowText("") also empties m_shown. Only a partner's log is truncated to 0 bytes; with no
    // partner, only the edit is emptied.
    case ClearCommand:
        ShowText("");
        if (CurrentPartner && CurrentPartner->log != INVALID_HANDLE_VALUE) {
            SetFilePointer(CurrentPartner->log, 0, nullptr, FILE_BEGIN);
            SetEndOfFile(CurrentPartner->log);
        }
        break;
    default:
        break;
    }
}

void CTranscriptEdit::ShowText(const std::string &text)
{
    // The control and the m_shown mirror are both emptied first, so they agree before AppendText
    // adds to both.
    SetWindowText("");
    m_shown.clear();
    AppendText(text);
}

void CTranscriptEdit::AppendText(const std::string &text)
{
    // Empty text returns before anything is done, so the selection and the caret stay where they
    // are.
    if (text.empty())
        return;
    // At the end, without a selection: the edit reads none of its text for it.
    SetSel(-1, -1);
    ReplaceSel(text.c_str());
    // DropHead counts bytes in m_shown, so it matches the control only while every change goes
    // through ShowText, AppendText and DropHead.
    m_shown += text;
}

void CTranscriptEdit::DropHead(size_t bytes)
{
    // A request past the shown text drops all of it; 0 returns without touching the selection.
    bytes = std::min(bytes, m_shown.size());
    if (bytes == 0)
        return;
    // The edit walks to the offset only, and drops the blocks before it.
    SetSel(0, static_cast<int>(bytes));
    ReplaceSel("");
    // The caret goes back to the end, so later appends and EM_SCROLLCARET work there.
    SetSel(-1, -1);
    m_shown.erase(0, bytes);
}

void CTranscriptEdit::OnContextMenu(CWnd *, CPoint pos)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING | (IsCommandEnabled(CopyCommand) ? 0 : MF_GRAYED), CopyCommand, "复制(&C)");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | (IsCommandEnabled(SelectAllCommand) ? 0 : MF_GRAYED), SelectAllCommand, "全选(&A)");
    menu.AppendMenu(MF_STRING | (IsCommandEnabled(ClearCommand) ? 0 : MF_GRAYED), ClearCommand, "清屏(&E)");
    // The conversation the menu is for, by its partner's id (0: the general one).
    const uint32_t shown = CurrentPartner ? CurrentPartner->id : 0;
    // With TPM_RETURNCMD the chosen command comes back as the return value (0 when the menu is
    // dismissed) instead of as WM_COMMAND, so the checks below can run first.
    const int chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, pos.x, pos.y, this);
    menu.DestroyMenu();
    // The window can be destroyed while the menu loop runs; nothing more is done with it then.
    if (!IsWindow(m_hWnd))
        return;
    // The menu's loop may have shown another conversation (a message selecting
    // its sender): the command was meant for the one gone, and is dropped.
    if (chosen && (CurrentPartner ? CurrentPartner->id : 0) == shown)
        RunCommand(chosen);
    // Focus goes back to the input on every path that reaches here, also when no command runs.
    FocusInput();
}

BEGIN_MESSAGE_MAP(CTranscriptPane, CDialog)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CTranscriptPane::CTranscriptPane() : m_white(kWhite), m_blue(kPaneBlue) {}

CTranscriptPane::~CTranscriptPane()
{
    // The globals are cleared only when they still name this pane, so destroying some other pane
    // leaves them alone.
    if (ChatGlobals().transcriptPane == this) {
        ChatGlobals().transcriptPane = nullptr;
        ChatGlobals().transcriptEdit = 0;
        ChatGlobals().transcriptCaption = 0;
    }
}

BOOL CTranscriptPane::Create(CWnd *parent)
{
    return CDialog::Create(IDD_TRANSCRIPT, parent);
}

BOOL CTranscriptPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_edit.SubclassDlgItem(IDC_EDIT, this);
    // Raises the edit's text limit far above its default, so a long transcript is not stopped by
    // the control.
    m_edit.SetLimitText(2147483646u);
    // The start rectangle is the same one OnSize gives the caption: x 24, y 3, 18 pixels high.
    m_caption.Create(SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | SS_ENDELLIPSIS, RECT{24, 3, 200, 21}, this,
                     IDC_CAPTION);
    m_caption.SetFont(GetFont());
    // The caption paints the banner under itself by passing its own rectangle in pane coordinates.
    m_caption.SetBackgroundPainter([this](CDC &dc, const RECT &inParent) { PaintBackground(dc, inParent); });
    ChatGlobals().transcriptPane = this;
    ChatGlobals().transcriptEdit = m_edit.m_hWnd;
    ChatGlobals().transcriptCaption = m_caption.m_hWnd;
    RECT r{};
    GetClientRect(&r);
    // Lays out the children at the current size, because a WM_SIZE that came before they existed
    // skipped them.
    OnSize(0, r.right, r.bottom);
    // FALSE: the dialog manager does not place the focus.
    return FALSE;
}

void CTranscriptPane::Append(const char *text, size_t length, HANDLE log)
{
    // Every entry starts with a line break, so a log also begins with "\r\n".
    std::string piece = "\r\n";
    piece.append(text, length);
    // NULs are removed, so the edit, the log and a later ReadConversationLog all hold the same
    // bytes.
    piece.erase(std::remove(piece.begin(), piece.end(), '\0'), piece.end());
    if (m_edit.m_hWnd) {
        m_edit.AppendText(piece);
        if (m_edit.Shown().size() > kConversationKeep + kTranscriptDropStep)
            DropOldest();
        m_edit.SendMessage(EM_SCROLLCARET);
    }
    // The log is written even when the edit has no window yet.
    if (log != INVALID_HANDLE_VALUE)
        AppendToLog(log, piece.data(), piece.size());
}

void CTranscriptPane::DropOldest()
{
    m_edit.DropHead(ConversationCut(m_edit.Shown()));
}

void CTranscriptPane::ShowConversation(ChatUser *user)
{
    // The same partner again only moves the focus; the edit is not rebuilt.
    if (user == CurrentPartner) {
        FocusInput();
        return;
    }
    m_edit.ShowText("");
    CurrentPartner = user;
    ShowPartnerState();
    // A null user reads the general log.
    const std::string text = ReadConversationLog(user ? user->log : ChatGlobals().generalLog);
    // Only the part from ConversationCut on is shown, the same limit that DropOldest keeps.
    m_edit.ShowText(text.substr(ConversationCut(text)));
    if (!m_edit.Shown().empty())
        m_edit.SendMessage(EM_SCROLLCARET);
    FocusInput();
}

void CTranscriptPane::ShowPartnerState()
{
    if (ChatUser *user = CurrentPartner) {
        char caption[96];
        // At most 63 bytes of the name are used, and snprintf cuts anything that does not fit in
        // the 96-byte buffer.
        std::snprintf(caption, sizeof caption, "[%s] %.63s", StatusText(user->status), user->name);
        m_caption.SetText(caption);
    } else {
        m_caption.SetText("");
    }
    // The status icon's area is invalidated with erase, so the background paint draws the icon for
    // the new status.
    const RECT icon{6, 8, 21, 16};
    InvalidateRect(&icon, TRUE);
}

void CTranscriptPane::ClearCaption()
{
    m_caption.SetText("");
    const RECT icon{6, 8, 21, 16};
    InvalidateRect(&icon, TRUE);
}

void CTranscriptPane::OnSize(UINT, int cx, int cy)
{
    m_editFrame = RECT{0, 24, cx, cy};
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (m_edit.m_hWnd)
        m_edit.SetWindowPos(nullptr, 6, 27, std::max(cx - 12, 0), std::max(cy - 27, 0), flags);
    if (m_caption.m_hWnd)
        m_caption.SetWindowPos(nullptr, 24, 3, std::max(cx - 30, 0), 18, flags);
    // Everything is repainted, because the banner tiles and the margins depend on the width.
    Invalidate(TRUE);
}

void CTranscriptPane::PaintBackground(CDC &dc, const RECT &at)
{
    RECT client{};
    GetClientRect(&client);
    const int cx = client.right, bottom = client.bottom;
    // `at` is where the target lies in the pane, so drawing in pane coordinates is shifted onto
    // the target's context; e.g. for the caption at (24, 3), dx = -24 and the tile at pane x 23
    // lands at x -1.
    const int dx = -at.left, dy = -at.top;
    for (int x = 0; x < cx; x += 23)
        DrawPicture(dc, IDB_BANNER_TILE, x + dx, dy);
    DrawPicture(dc, IDB_BANNER_LEFT, dx, dy);
    DrawPicture(dc, IDB_BANNER_RIGHT, cx - 4 + dx, dy);
    // Below the 24-pixel banner: 5-pixel white margins on both sides, a 3-pixel white strip above
    // the edit, and 1-pixel blue borders at the outer edges.
    dc.FillSolidRect(1 + dx, 24 + dy, 5, bottom - 24, kWhite);
    dc.FillSolidRect(cx - 6 + dx, 24 + dy, 5, bottom - 24, kWhite);
    dc.FillSolidRect(6 + dx, 24 + dy, cx - 12, 3, kWhite);
    dc.FillSolidRect(dx, 24 + dy, 1, bottom - 24, kBorderBlue);
    dc.FillSolidRect(cx - 1 + dx, 24 + dy, 1, bottom - 24, kBorderBlue);
    if (CurrentPartner) {
        const uint32_t s = CurrentPartner->status;
        // Bit 2 is not tested here: any status without bit 1, 4 or 8 gets the offline icon.
        const WORD icon = (s & 1) ? IDB_STATUS_ONLINE : (s & 4) ? IDB_STATUS_BUSY : (s & 8) ? IDB_STATUS_AWAY
                                                                                          : IDB_STATUS_OFFLINE;
        DrawPicture(dc, icon, 6 + dx, 8 + dy, -1, -1, true);
    }
}

BOOL CTranscriptPane::OnEraseBkgnd(CDC *dc)
{
    RECT client{};
    GetClientRect(&client);
    // The pane's own rectangle starts at (0, 0), so no shift is applied.
    PaintBackground(*dc, client);
    return TRUE;
}

void CTranscriptPane::OnPaint()
{
    // The banner is painted whole with every paint, erased or not.
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    PaintBackground(dc, client);
}

HBRUSH CTranscriptPane::OnCtlColor(CDC *dc, CWnd *wnd, UINT ctlColor)
{
    if (wnd && wnd->m_hWnd == m_edit.m_hWnd) {
        dc->SetBkColor(kWhite);
        // The white brush is a member, so it lives as long as the pane.
        return static_cast<HBRUSH>(m_white.GetSafeHandle());
    }
    if (wnd && wnd->m_hWnd == m_caption.m_hWnd) {
        dc->SetTextColor(kLabelText);
        // Only the text colour is set and no brush is returned; the caption paints its own
        // background.
        return 0;
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

BOOL CTranscriptPane::PreTranslateMessage(MSG *msg)
{
    // A key in the transcript goes to the input edit when Ctrl is up, or when it is Ctrl+Enter;
    // other Ctrl keys, such as Ctrl+C, stay with the transcript.
    if (msg->message == WM_KEYDOWN && msg->hwnd == m_edit.m_hWnd && ChatGlobals().inputEdit) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        if (!ctrl || msg->wParam == VK_RETURN) {
            ::win::SetFocus(ChatGlobals().inputEdit);
            // The key is posted, so the input edit handles it after the focus change above has
            // taken effect.
            PostMessageA(ChatGlobals().inputEdit, msg->message, msg->wParam, msg->lParam);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

} // namespace chatui
