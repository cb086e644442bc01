// The frame's pages: the two page menus (the submenu "导入页面(&I)" and the page
// box's pop-up menu) with the check mark on the current page, the commands that
// open, create, save and delete pages, the page label of status box 2, and the
// remembered page of LASTPAGE.DAT.
#include <cstdio>
#include <cstring>

#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/PageManager.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/gdi/TCanvas.h"
#include "platform/win/File.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Stdio.h"
#include "platform/win/TIniFile.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// Label that status box 2 shows while the default page's item is checked in the submenu.
const char kDefaultLabel[] = "▲ 默认页面";
// Prefix put before a table page's name to make the status box 2 label.
const char kPageMark[] = "▲ ";

// Shows a message box owned by the frame's window once it has a handle, otherwise with no owner,
// always topmost, and returns the button pressed.
int FrameBox(TMFrame *frame, const char *text, const char *title, UINT type)
{
    return MessageBoxA(frame->HandleAllocated() ? frame->Handle : HWND(0), text, title, type | MB_TOPMOST);
}

// Reads a fixed-size text field up to its first NUL or at most size bytes, so a field that fills
// its whole array still gives a bounded string.
AnsiString Field(const char *field, size_t size) { return AnsiString(std::string(field, strnlen(field, size)).c_str()); }

// A page file that can be read: it opens and is no folder.
bool Readable(const char *path)
{
    // A missing path or a folder is rejected before any open is tried; the open and close that
    // follow only prove the file can be read.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    std::FILE *f = win::fopen(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// "Default" is the exact text OpenPage writes to LASTPAGE.DAT for the default page;
// DefaultPagePath is matched without regard to letter case.
bool IsDefaultPath(const AnsiString &path) { return path == "Default" || path.AnsiCompareIC(DefaultPagePath) == 0; }

// The page-table entry whose path is `path` (letter case aside), or -1.
int TableEntryOf(const char *path)
{
    // A null or empty path matches nothing, and entries with empty paths are skipped too, so empty
    // never equals empty.
    if (!path || !*path)
        return -1;
    const AnsiString wanted(path);
    // Bounded by both PageCount and MaxPages, so a count larger than the table is never read past
    // its end.
    for (int i = 0; i < PageCount && i < MaxPages; ++i) {
        const AnsiString entry = Field(PageTable[i].Path, sizeof PageTable[i].Path);
        if (!entry.IsEmpty() && entry.AnsiCompareIC(wanted) == 0)
            return i;
    }
    return -1;
}

void DeleteItemsTagged(TMenuItem *menu, int tag)
{
    // Walks backwards so that deleting item i does not shift the items still to be visited;
    // separators are kept by caption whatever their tag, and each removed item is freed.
    for (int i = menu->Count - 1; i >= 0; --i)
        if (TMenuItem *item = menu->Items[i]; item->Tag == tag && item->Caption != "-") {
            menu->Delete(i);
            delete item;
        }
}

} // namespace

bool TMFrame::WriteLastPage(const char *path)
{
    // A fixed 260-byte block, zero-filled; at most 259 bytes of the path are copied, so the block
    // always ends in a NUL.
    char block[260] = {};
    std::strncpy(block, path ? path : "", sizeof block - 1);
    std::FILE *f = win::fopen(LastPagePath, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(block, 1, sizeof block, f) == sizeof block;
    // The file is always closed; success needs both the full block written and the close to
    // succeed.
    return std::fclose(f) == 0 && ok;
}

// selection is 0 for the default page, i+1 for table entry i, -1 to take the page from
// LASTPAGE.DAT, and -2 to check nothing, in which case PageLabel keeps its old text.
void TMFrame::BuildPageMenus(int selection)
{
    if (!N3 || !PopupMenu2)
        return;
    // Both menus are emptied first, so rebuilding never duplicates items.
    N3->Clear();
    PopupMenu2->Items->Clear();
    if (selection == -1) {
        // Fewer than 260 bytes, or a text under 11 characters, selects no page.
        const AnsiString last = ReadLastPagePath();
        if (last.Length() >= 11) {
            // A match becomes entry+1, the same numbering as the items' tags; with no match
            // selection stays -1, which checks the default item below.
            const int entry = TableEntryOf(last.c_str());
            if (entry >= 0)
                selection = entry + 1;
        }
    }
    // One handler serves every item of both menus; OpenPageClick tells the pages apart by the
    // item's Tag.
    auto click = [this](TObject *s) { OpenPageClick(s); };
    // The same items are built once in each menu; only the submenu's pass updates PageLabel, so
    // the label is set at most once per build.
    for (TMenuItem *menu : {N3, PopupMenu2->Items}) {
        const bool submenu = menu == N3;
        auto *item = new TMenuItem(this);
        item->Caption = "默认页面(&D)";
        item->Tag = 0;
        item->Checked = selection == 0 || selection == -1;
        item->OnClick = click;
        menu->Add(item);
        if (submenu && item->Checked) {
            PageLabel = kDefaultLabel;
            if (StatusBox2)
                StatusBox2->Invalidate();
        }
        auto *separator = new TMenuItem(this);
        separator->Caption = "-";
        // Tag -1 matches no page index.
        separator->Tag = -1;
        menu->Add(separator);
        for (int i = 0; i < PageCount && i < MaxPages; ++i) {
            // An entry with an empty path gets no item, but the others keep i+1 as tag: with entry
            // 1 empty the tags are 0, 2, 3 and so on, still matching table positions.
            if (!PageTable[i].Path[0])
                continue;
            const AnsiString name = Field(PageTable[i].Name, sizeof PageTable[i].Name);
            auto *page = new TMenuItem(this);
            page->Caption = name;
            page->Tag = i + 1;
            page->Checked = i + 1 == selection;
            page->OnClick = click;
            menu->Add(page);
            if (submenu && page->Checked) {
                PageLabel = AnsiString(kPageMark) + name;
                if (StatusBox2)
                    StatusBox2->Invalidate();
            }
        }
    }
}

// True if any pane of the current page is of the empty view type; with no page, false.
bool TMFrame::PageHasEmptyPane() const
{
    if (!CurrentPage)
        return false;
    for (int i = CurrentPage->Panes->GetCount() - 1; i >= 0; --i)
        if (CurrentPage->Panes->GetAt(i)->Attr.ViewType == VIEW_EMPTY)
            return true;
    return false;
}

// Only a page with no path yet is offered for saving; false, which stops the caller, comes only
// when the user wants to save but a pane is still empty, and answering No lets the caller go on
// without a save.
bool TMFrame::AskSaveNewPage()
{
    if (!CurrentPage || !CurrentPage->Path.IsEmpty())
        return true;
    if (FrameBox(this, "是否保存当前页面?  ", "保存页面", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    if (PageHasEmptyPane()) {
        FrameBox(this, "请指定空白窗口的内容.  ", "提示", MB_ICONEXCLAMATION);
        return false;
    }
    CurrentPage->SavePage(0);
    return true;
}

void TMFrame::ReplacePage(TMultiViewMain *page)
{
    // The new page is set up and shown before the old one is closed, so CurrentPage never becomes
    // null during the switch.
    TMultiViewMain *old = CurrentPage;
    page->Align = alClient;
    page->AfterConstruction();
    CurrentPage = page;
    page->Show();
    if (old) {
        // A page chosen in the wizard over a pane's own dialog ends that pane
        // with its page: both are freed once the dialog's loop is back.
        old->Perform(WM_CLOSE, 0, 0);
        RetireControl(old);
    }
}

void TMFrame::OpenPageClick(TObject *Sender)
{
    auto *item = dynamic_cast<TMenuItem *>(Sender);
    // The tag is used only when the sender is exactly a TMenuItem; any other sender opens
    // ChosenPage.
    OpenPage(item && item->ClassName() == "TMenuItem" ? item->Tag : ChosenPage);
}

void TMFrame::OpenPage(int index)
{
    // Accepts 0 (default page) up to MaxPages; an index past PageCount gets no path and ends in
    // the not-found branch below.
    if (index < 0 || index > MaxPages)
        return;
    // The save question and the page manager run modal loops, and a save reads
    // the page table again: the chosen page is found again by its file.
    char chosen[260] = {};
    if (index > 0 && index <= PageCount)
        std::memcpy(chosen, PageTable[index - 1].Path, sizeof chosen - 1);
    if (!AskSaveNewPage())
        return;
    if (chosen[0]) {
        // The page may have moved while the modal loops ran; for example, if the chosen file was
        // entry 4 and now is entry 3, index becomes 4.
        const int entry = TableEntryOf(chosen);
        if (entry < 0) {
            LoadPageList();
            RebuildPageMenus();
            FrameBox(this, "指定的页面不存在!  ", "提示", MB_ICONERROR);
            return;
        }
        index = entry + 1;
    }
    if (index == 0) {
        ReplacePage(new TMultiViewMain(this, PAGE_DEFAULT, ""));
        BuildPageMenus(0);
        // Writes the text that IsDefaultPath recognises; on failure the message shows the path of
        // LASTPAGE.DAT.
        if (!WriteLastPage("Default"))
            FrameBox(this, LastPagePath, "error", MB_ICONERROR);
        return;
    }
    char path[260] = {};
    if (index <= PageCount)
        std::memcpy(path, PageTable[index - 1].Path, sizeof path - 1);
    if (path[0] && Readable(path)) {
        ReplacePage(new TMultiViewMain(this, PAGE_FILE, path));
        BuildPageMenus(index);
        // The page's own Path, as the new view holds it, is what is remembered.
        if (!WriteLastPage(CurrentPage->Path.c_str()))
            FrameBox(this, LastPagePath, "error", MB_ICONERROR);
        return;
    }
    // The file is gone: its item leaves both menus and the table is read again;
    // the other items keep naming their own pages.
    DeleteItemsTagged(N3, index);
    DeleteItemsTagged(PopupMenu2->Items, index);
    LoadPageList();
    RebuildPageMenus();
    FrameBox(this, "指定的页面不存在!  ", "提示", MB_ICONERROR);
}

// No page checks nothing, the default page checks item 0, a listed file checks its entry, and an
// unlisted file checks nothing and leaves PageLabel as it was.
void TMFrame::RebuildPageMenus()
{
    if (!CurrentPage) {
        BuildPageMenus(-2);
        return;
    }
    if (IsDefaultPath(CurrentPage->Path)) {
        BuildPageMenus(0);
        return;
    }
    const int entry = TableEntryOf(CurrentPage->Path.c_str());
    BuildPageMenus(entry >= 0 ? entry + 1 : -2);
}

void TMFrame::N10Click(TObject *)
{
    if (!AskSaveNewPage())
        return;
    ReplacePage(new TMultiViewMain(this, PAGE_NEW, ""));
    // A new page has no table entry, so no item is checked.
    BuildPageMenus(-2);
}

void TMFrame::ToolButton4Click(TObject *)
{
    if (!AskSaveNewPage())
        return;
    ReplacePage(new TMultiViewMain(this, PAGE_FILE, ""));
    // -1 lets LASTPAGE.DAT decide which item is checked.
    BuildPageMenus(-1);
}

void TMFrame::N12Click(TObject *)
{
    if (!CurrentPage)
        return;
    if (PageHasEmptyPane()) {
        FrameBox(this, "请指定空白窗口的内容.  ", "提示", MB_ICONEXCLAMATION);
        return;
    }
    // A plain save leaves the menus as they are.
    CurrentPage->SavePage(0);
}

void TMFrame::N19Click(TObject *)
{
    if (!CurrentPage)
        return;
    if (PageHasEmptyPane()) {
        FrameBox(this, "请指定空白窗口的内容.  ", "提示", MB_ICONEXCLAMATION);
        return;
    }
    const AnsiString before = CurrentPage->Path;
    // The path is compared before and after so that the menus are rebuilt only when the save
    // changed it.
    CurrentPage->SavePage(1);
    // A page saved under a new name is listed and checked.
    if (CurrentPage && CurrentPage->Path != before)
        RebuildPageMenus();
}

void TMFrame::N53Click(TObject *)
{
    auto *dialog = new TPageMngr(this);
    dialog->Caption = "删除页面";
    dialog->AfterConstruction();
    // The old DialogBusy value is kept and put back, so an outer dialog's flag survives this one.
    const uint8_t busy = DialogBusy;
    DialogBusy = 1;
    const int result = dialog->ShowModal();
    DialogBusy = busy;
    // The choice is copied out before the dialog is freed; the NUL at the end keeps the path
    // bounded.
    CPageData chosen = dialog->Chosen;
    delete dialog;
    if (result != mrOk)
        return;
    chosen.Path[sizeof chosen.Path - 1] = 0;
    const int entry = TableEntryOf(chosen.Path);
    if (entry < 0) {
        // Not a listed page file: nothing is deleted.
        RebuildPageMenus();
        return;
    }
    // The page now shown is never deleted; its file and items stay.
    if (CurrentPage && CurrentPage->Path.AnsiCompareIC(chosen.Path) == 0) {
        FrameBox(this, "您不能删除当前的的页面！", "提示", MB_OK);
        return;
    }
    // The items go before the file is deleted, and the list is then read again so that the menus
    // match the new table.
    DeleteItemsTagged(N3, entry + 1);
    DeleteItemsTagged(PopupMenu2->Items, entry + 1);
    DeleteFileA(chosen.Path);
    LoadPageList();
    RebuildPageMenus();
}

void TMFrame::StatusBox2Paint(TObject *)
{
    TCanvas *canvas = StatusBox2->Canvas;
    // The whole box is filled with the theme colour first, then the brush is cleared so the text
    // does not paint over the fill.
    canvas->Brush->Color = TColor(KeyColor(54));
    canvas->Brush->Style = bsSolid;
    canvas->FillRect(TRect(0, 0, StatusBox2->Width, StatusBox2->Height));
    canvas->Brush->Style = bsClear;
    canvas->Font->Color = TColor(KeyColor(52));
    canvas->TextOut(2, -1, PageLabel.c_str());
}

void TMFrame::StatusBox2Click(TObject *)
{
    POINT at{0, 0};
    win::ClientToScreen(StatusBar->Handle, &at);
    // The status bar's client origin in screen coordinates plus the box's offset puts the pop-up
    // menu at the box's top-left corner.
    PopupMenu2->Popup(at.x + StatusBox2->Left, at.y + StatusBox2->Top);
}

void TMFrame::MenuItem103Click(TObject *)
{
    // The menu item, the pop-up item and the bar's visibility are kept in step; Align is set again
    // only when the bar is shown.
    const bool shown = !MenuItem103->Checked;
    MenuItem103->Checked = shown;
    PopupStatusBar->Checked = shown;
    StatusBar->Visible = shown;
    if (shown)
        StatusBar->Align = alBottom;
    TIniFile ini("..\\CFG\\setting.ini");
    // Saved as "1" or "0" under the key "StatuBar", spelled as it stands.
    ini.WriteString("TableDef", "StatuBar", shown ? "1" : "0");
}
