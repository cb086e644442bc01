// The news view's two tab strips: the types of NEWSTYPE.INI that the filter
// shows, the branches of the selected type, and the type dialog that changes
// the filter.
#include <cstdio>

#include "lumon/shell/LMPageTab.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/NewsTypes.h"
#include "lumon/shell/SelNews.h"
#include "lumon/views/Msgeform.h"
#include "platform/win/Profile.h"
#include "platform/win/TStringList.h"

using namespace win;

// Rebuilds the type strip from scratch: tab 0 is "所有类型" with type 0, then each enabled type from 1
// to 100 that has a name, in id order. TabTypes[i] holds the type of tab i, so a tab index is
// turned into a type through it.
void TMsgForm::BuildTypeTabs()
{
    TypeTabCount = 0;
    SearchPageTab->ClearTitle();
    SearchPageTab->AddTitle("所有类型");
    TabTypes[TypeTabCount++] = 0;
    uint32_t mask[4];
    ReadNewsFilter(mask);
    // TypeTabCount stays within kMaxTypeTabs (101), which the first tab and 100 types exactly
    // fill.
    for (int id = 1; id <= 100 && TypeTabCount < kMaxTypeTabs; ++id) {
        if (!NewsTypeEnabled(mask, id))
            continue;
        const std::string name = ReadNewsTypeName(id);
        // A type with no name in the INI gets no tab, even when the filter enables it.
        if (name.empty())
            continue;
        SearchPageTab->AddTitle(name.c_str());
        TabTypes[TypeTabCount++] = uint8_t(id);
    }
}

void TMsgForm::FillBranchTabs(int type)
{
    // Tab 0 (" 全部 ", no keywords) stands for every title; type 0 matches no record, so the
    // all-types strip has only this tab.
    BranchOfTab.assign(1, NewsBranchTab{" 全部 ", {}});
    for (const NewsTypeRecord &record : NewsTypeTable) {
        if (type == 0 || record.Id != type)
            continue;
        for (const NewsBranch &branch : record.Branches) {
            // Caps the strip at 127 tabs: the first tab and at most 126 branches.
            if (int(BranchOfTab.size()) > 126)
                break;
            BranchOfTab.push_back(NewsBranchTab{branch.Title, branch.Keywords});
        }
    }
    TStringList titles;
    for (const NewsBranchTab &tab : BranchOfTab)
        titles.Add(tab.Title.c_str());
    BranchPageTab->SetTitles(&titles);
}

void TMsgForm::NSelTypesClick(TObject *)
{
    TSelNewsTypes dialog(this);
    DialogBusy = 1;
    const int result = dialog.ShowModal();
    DialogBusy = 0;
    // A cancel, an unchanged selection or a view retired while the modal dialog ran leaves the
    // filter and the tabs as they were.
    if (result != mrOk || !dialog.Changed || IsRetired(this))
        return;
    uint32_t mask[4] = {};
    for (uint8_t id : dialog.SelectedIds)
        if (id >= 1 && id <= 128)
            mask[(id - 1) / 32] |= 1u << ((id - 1) % 32);
    char value[64];
    // Each word is written as a signed decimal, so a word with all 32 bits set is written as -1.
    std::snprintf(value, sizeof value, "%d,%d,%d,%d", int32_t(mask[0]), int32_t(mask[1]), int32_t(mask[2]),
                  int32_t(mask[3]));
    WritePrivateProfileStringA("NEWSTYPE", "Filter", value, NewsTypeIni);
    BuildTypeTabs();
    LoadNewsTypes();
}
