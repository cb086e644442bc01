/*
 * Shows the notices of one kind as an owner-drawn list, newest first, or the text of one opened
 * note in a read-only rich edit that takes the list's place; two radio buttons choose the kind
 * (tags 0 and 2). LoadNoteList reads the kind's list file into Records (oldest first) and fills
 * the rows through FillLines. It also asks the connected client for the whole list or for what
 * follows the newest record. When answers arrive, the frame calls back through the ViewHooks set
 * in RegisterNotesView. Opening a note marks it read, rewrites the list file, and either loads the
 * note's file or keeps the record in PendingNote while requesting it. NoteKind is mirrored in
 * Attr.BlockId.
 */
#include "lumon/views/ZQNote.h"

#include <cstdio>
#include <cstring>

#include "lumon/core/NewsIndex.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/core/UtilData.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVCmdBox.h"
#include "lumon/shell/ViewFactory.h"
#include "lumon/views/ViewCommon.h"
#include "platform/forms/TListBox.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/forms/TPrintDialog.h"
#include "platform/forms/TRadioButton.h"
#include "platform/forms/TRichEdit.h"
#include "platform/forms/TSaveDialog.h"
#include "platform/win/File.h"
#include "platform/win/Messages.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// Yields null for any pane that is not a notes view, which is how both hooks set in
// RegisterNotesView pass over other panes.
TZQNote *AsNotes(TMultiViewChild *pane) { return dynamic_cast<TZQNote *>(pane); }

// The maker the view factory calls for VIEW_NOTES; RegisterNotesView hands it over.
TMultiViewChild *MakeNotes(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr)
{
    return new TZQNote(page, node, attr);
}

} // namespace

TZQNote::TZQNote(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr) : TChildView(page, node, attr)
{
    // Without attributes from the caller the notes view's defaults are used; the view type is
    // forced to VIEW_NOTES in both cases.
    if (!attr)
        InitViewAttr(VIEW_NOTES, &Attr);
    Attr.ViewType = VIEW_NOTES;
    Records.reserve(NoteListCapacity);

    Panel1 = new TPanel(this);
    Panel1->Parent = this;
    Panel1->Align = alTop;
    Panel1->Height = 22;
    RadioButton1 = new TRadioButton(this);
    RadioButton1->Parent = Panel1;
    RadioButton1->Caption = "上海信息";
    // Each Tag is the note kind its button selects; RadioClick reads the kind from the clicked
    // control's Tag, so these values must stay valid kinds.
    RadioButton1->Tag = 0;
    RadioButton1->SetBounds(8, 3, 80, 17);
    RadioButton2 = new TRadioButton(this);
    RadioButton2->Parent = Panel1;
    RadioButton2->Caption = "深圳信息";
    RadioButton2->Tag = 2;
    RadioButton2->SetBounds(96, 3, 80, 17);
    RadioButton1->OnClick = [this](TObject *s) { RadioClick(s); };
    RadioButton2->OnClick = [this](TObject *s) { RadioClick(s); };

    NoteList = new TListBox(this);
    NoteList->Parent = this;
    NoteList->Align = alClient;
    // Rows have a fixed height set by SetItemHeight, and each row is painted by DrawListLine.
    NoteList->Style = lbOwnerDrawFixed;
    NoteList->OnDrawItem = [this](TWinControl *, int i, const TRect &r, TOwnerDrawState st) {
        DrawListLine(NoteList, i, r, st);
    };
    NoteList->OnDblClick = [this](TObject *s) { NoteListDblClick(s); };
    NoteList->OnKeyDown = [this](TObject *s, WORD &k, TShiftState sh) { NoteListKeyDown(s, k, sh); };
    // A click on the list, like one on the view itself, only activates the view; selection is left
    // to the list box.
    NoteList->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { Activate(); };

    RichEdit1 = new TRichEdit(this);
    RichEdit1->Parent = this;
    RichEdit1->Align = alClient;
    RichEdit1->ReadOnly = true;
    RichEdit1->ScrollBars = ssVertical;
    // List and text fill the same client area; ShowNote and BackToList keep exactly one of them
    // visible, and TextShown reports which one.
    RichEdit1->Visible = false;
    RichEdit1->OnKeyDown = [this](TObject *s, WORD &k, TShiftState sh) { RichEdit1KeyDown(s, k, sh); };
    RichEdit1->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        RichEdit1MouseDown(s, b, sh, x, y);
    };

    // BuildTextViewMenus builds both popup menus, and their back item calls BackToList. It gets
    // the address of SaveDialog1, which is still null at this point and is created a few lines
    // below.
    const TextViewMenus m = BuildTextViewMenus(this, RichEdit1, NoteList, [this] { BackToList(); }, &SaveDialog1);
    PopupMenu2 = m.Text;
    N8 = m.TextBack, N3 = m.Copy, N4 = m.SaveAs, N7 = m.TextPrint, NMSGS1 = m.TextLink;
    PopupMenu1 = m.List;
    NMSGS2 = m.ListLink, B1 = m.ListBack, P1 = m.ListPrint;
    SaveDialog1 = new TSaveDialog(this);
    PrintDialog1 = new TPrintDialog(this);

    // An out-of-range BlockId falls back to kind 0. Kinds 1, 3 and 4 are kept as they are, but
    // they leave the first radio button checked, because only kind 2 checks the second.
    NoteKind = Attr.BlockId >= 0 && Attr.BlockId < NoteKinds ? Attr.BlockId : 0;
    RadioButton1->Checked = NoteKind != 2;
    RadioButton2->Checked = NoteKind == 2;
    TForm::OnActivate = [this](TObject *s) { FormActivate(s); };
    OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { Activate(); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // The command box may be absent, in which case its colours are left alone.
    if (CmdBox) {
        CmdBox->Background = GetSysColor(COLOR_BTNFACE);
        CmdBox->Normal = 0x840000;
        CmdBox->Hot = 0x0082FF;
        CmdBox->Refresh();
    }
    // Called last because it styles both controls and sets the list's row height from the font it
    // assigns.
    SetColors();
}

TZQNote::~TZQNote() = default;

void TZQNote::SetItemHeight(const char *sample)
{
    // The canvas font is copied from the list's font first, so TextHeight measures with the
    // current font. The row height is the sample's height plus 8 pixels.
    NoteList->Canvas->Font->Assign(*NoteList->Font);
    NoteList->ItemHeight = NoteList->Canvas->TextHeight(sample) + 8;
}

void TZQNote::SetColors()
{
    // Both controls get the same background and text colours from KeyColor and the face and size
    // of FontTable entry 1.
    const TColor back = TColor(KeyColor(27)), text = TColor(KeyColor(46));
    for (TControl *c : {static_cast<TControl *>(RichEdit1), static_cast<TControl *>(NoteList)}) {
        c->Color = back;
        TFont *font = c == RichEdit1 ? RichEdit1->Font : NoteList->Font;
        font->Name = FontTable[1].Face;
        font->Size = FontTable[1].Size;
        font->Charset = DEFAULT_CHARSET;
        font->Color = text;
        c->FontChanged();
    }
    SetItemHeight("啊");
    NoteList->Invalidate();
}

bool TZQNote::TextShown() const { return RichEdit1->Visible; }

void TZQNote::ReloadView() { LoadNoteList(NoteKind); }

void TZQNote::FillLines()
{
    NoteList->Items->Clear();
    // Walks Records from the back, so row r shows Records[size - 1 - r]; NoteListDblClick relies
    // on this reversed mapping.
    for (size_t i = Records.size(); i-- > 0;) {
        const NoteRecord &r = Records[i];
        std::string line = "  " + NewsLineText(r.DateTime, r.Title, sizeof r.Title);
        // An opened record (Unread 0) has its two-space indent replaced by the star, so opened
        // notes stand out in the list.
        if (r.Unread == 0)
            line.replace(0, 2, "★");
        NoteList->Items->Add(line.c_str());
    }
}

void TZQNote::LoadNoteList(int kind)
{
    // A kind outside 0..NoteKinds-1 leaves the list and Records untouched.
    if (kind < 0 || kind >= NoteKinds)
        return;
    NoteList->Items->Clear();
    Records.clear();
    const std::string path = NoteListPath(kind);
    // The client may be null; then nothing is requested and the list shows only what the file
    // holds.
    TNormalClnt *client = ConnectedRequestClient();
    const int read = ReadNoteListFile(path.c_str(), Records);
    // With zero records the list stays empty and the whole list is asked for with (0, 0); the
    // early return skips FillLines.
    if (read <= 0) {
        // A damaged list is dropped and asked for again as a whole.
        if (read < 0)
            DeleteFileA(path.c_str());
        if (client)
            client->RequestNotesList(kind, 0, 0);
        return;
    }
    // Asks for what follows the newest record, using the low 20 bits of its DateTime and the next
    // number. For example, a newest Number of 41 asks from 42 onward.
    int32_t newestDate = 0, newestNumber = -1;
    if (!Records.empty()) {
        newestDate = int32_t(Records.back().DateTime & 0xFFFFF);
        newestNumber = Records.back().Number;
    }
    FillLines();
    if (client)
        client->RequestNotesList(kind, newestDate, newestNumber + 1);
}

void TZQNote::ShowNote(const NoteRecord &record)
{
    RichEdit1->Clear();
    // A 17-byte buffer for the name TakeRecordFileName takes from the fixed-width field. When no
    // name is taken, the path ends at the notes folder and the text stays empty.
    char name[17];
    const bool named = TakeRecordFileName(record.FileName, sizeof record.FileName, name, sizeof name);
    NotePath = std::string(DataRoot) + "data\\notes\\" + (named ? name : "");
    // The text replaces the list before any file is loaded, so a note that must be requested shows
    // as empty text until ShowPendingNote reloads it.
    NoteList->Visible = false;
    RichEdit1->Visible = true;
    if (named) {
        TNormalClnt *client = ConnectedRequestClient();
        // A missing file makes the view remember the record, which ShowPendingNote matches by
        // FileName, and request the note. Without a client nothing is requested and the text stays
        // empty.
        if (GetFileAttributesA(NotePath.c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (client) {
                PendingNote = record;
                client->RequestNote(record.RequestByte, record.FileName, record.RequestValue);
            }
        } else {
            RichEdit1->Lines->LoadFromFile(NotePath.c_str());
        }
    }
    if (RichEdit1->CanFocus())
        RichEdit1->SetFocus();
}

void TZQNote::NoteListDblClick(TObject *)
{
    const int selected = NoteList->ItemIndex;
    const int count = NoteList->Items->Count();
    // Rows map to records in reverse order, so the row count must equal Records.size(). For
    // example, with 5 rows, row 1 is Records[3].
    if (selected < 0 || selected >= count || count != int(Records.size()))
        return;
    const int index = count - 1 - selected;
    Records[size_t(index)].Unread = 0;
    // A copy is taken because Records may be replaced by the fresh read below.
    const NoteRecord opened = Records[size_t(index)];
    ShowNote(opened);
    // The file may have grown meanwhile: the list is read again, and every
    // record of the note's number is marked.
    const std::string path = NoteListPath(NoteKind);
    std::vector<NoteRecord> fresh;
    if (ReadNoteListFile(path.c_str(), fresh) > 0 && !fresh.empty()) {
        Records = std::move(fresh);
        for (NoteRecord &r : Records)
            if (r.Number == opened.Number)
                r.Unread = 0;
        FillLines();
    }
    // Written even when the fresh read fails, so the read mark set on the current Records is kept
    // in the file.
    WriteNoteListFile(path.c_str(), Records);
    // Restores the selection by row position only if that row still exists after the refill.
    if (selected < NoteList->Items->Count())
        NoteList->ItemIndex = selected;
}

void TZQNote::BackToList()
{
    RichEdit1->Visible = false;
    NoteList->Visible = true;
    if (NoteList->CanFocus())
        NoteList->SetFocus();
}

void TZQNote::RadioClick(TObject *Sender)
{
    if (Visible)
        Activate();
    BackToList();
    const int tag = static_cast<TComponent *>(Sender)->Tag;
    // Clicking the already chosen kind only returns to the list; it does not reload.
    if (tag != NoteKind) {
        NoteList->Items->Clear();
        NoteKind = tag;
        Attr.BlockId = tag;
        LoadNoteList(NoteKind);
    }
}

void TZQNote::NoteListKeyDown(TObject *Sender, WORD &Key, TShiftState)
{
    // Enter opens a note the same way a double click does; Escape is passed to the page as
    // WM_PANE_BACK.
    if (Key == VK_RETURN)
        NoteListDblClick(Sender);
    else if (Key == VK_ESCAPE)
        PostToPage(WM_PANE_BACK);
}

void TZQNote::RichEdit1KeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    // Copying goes through the Copy menu item, and Key is zeroed so the rich edit does not handle
    // the key a second time.
    if (IsCopyKey(Key, Shift)) {
        N3->Click();
        Key = 0;
    } else if (Key == VK_ESCAPE || Key == VK_RETURN)
        BackToList();
}

void TZQNote::RichEdit1MouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    Activate();
    // Only left clicks count. A click that IsSecondClick pairs with LastClick returns to the list.
    if (Button != mbLeft)
        return;
    if (IsSecondClick(LastClick))
        BackToList();
}

int TZQNote::Notify(int code, int a, int b, intptr_t c)
{
    switch (code) {
    // Code 8 with b of 0 pages the text down by posting a VK_NEXT key-down to the rich edit; the
    // list ignores it.
    case 8:
        if (b == 0 && TextShown())
            PostMessageA(RichEdit1->Handle, WM_KEYDOWN, VK_NEXT, 0);
        break;
    case 15: {
        // StepTextFont works on a copy of TextStep and the first two fonts. TextStep and the
        // controls are updated, and the rows re-measured, only when it reports a change.
        int step = TextStep;
        TFont *fonts[3] = {RichEdit1->Font, NoteList->Font, nullptr};
        if (StepTextFont(step, b, fonts, 2)) {
            TextStep = step;
            RichEdit1->FontChanged();
            NoteList->FontChanged();
            SetItemHeight("证");
        }
        break;
    }
    case 1:
        // Only kinds 0 and 2, the two radio buttons' tags, are taken; other values are ignored.
        // Notify returns 1 for every code.
        if (b == 0 || b == 2) {
            NoteKind = b;
            Attr.BlockId = b;
            RadioButton1->Checked = b == 0;
            RadioButton2->Checked = b == 2;
            LoadNoteList(NoteKind);
        }
        break;
    }
    return 1;
}

void TZQNote::PrintView()
{
    // The question and the print dialog run modal loops: the view may go meanwhile.
    if (!ConfirmPrint(PrintDialog1) || IsRetired(this))
        return;
    // Prints the shown text, passing NotePath along, or else the list's rows on one page.
    if (TextShown())
        RichEdit1->Print(NotePath.c_str());
    else
        PrintLinesOnePage(*NoteList->Items, "");
}

void TZQNote::FormActivate(TObject *)
{
    // Focus goes to whichever of list and text is showing.
    TWinControl *target = NoteList->Visible ? static_cast<TWinControl *>(NoteList) : RichEdit1;
    if (target->CanFocus())
        target->SetFocus();
}

void TZQNote::FormClose(TObject *Sender, TCloseAction &Action)
{
    TChildView::FormClose(Sender, Action);
    // Records is dropped after the base class handles the close, and caFree has the form freed.
    Records.clear();
    Action = caFree;
}

void RegisterNotesView()
{
    RegisterViewMaker(VIEW_NOTES, MakeNotes);
    // Reloads only a notes pane showing the same kind; lists of other kinds are read again when
    // that kind is chosen.
    ViewHooks.ReloadNoteList = [](TMultiViewChild *pane, int kind) {
        if (TZQNote *n = AsNotes(pane); n && n->NoteKind == kind)
            n->LoadNoteList(kind);
    };
    // The note is redisplayed only while the text is still shown and the name equals PendingNote's
    // FileName across the field's full width. A user back at the list, or a different note
    // arriving, leaves the view unchanged.
    ViewHooks.ShowPendingNote = [](TMultiViewChild *pane, const char *name) {
        TZQNote *n = AsNotes(pane);
        if (n && n->TextShown() && name &&
            std::strncmp(n->PendingNote.FileName, name, sizeof n->PendingNote.FileName) == 0)
            n->ShowNote(n->PendingNote);
    };
}
