#include "lumon/shell/HotKeyDlg.h"

#include "platform/forms/FormBuilding.h"

using namespace win;

Thotkeydlg *HotKeyHelp = nullptr;

namespace {

// Each key and what it does, on the same line of the two memos, so that they
// stand in line whatever the font.
const struct {
    const char *Key;
    const char *Does;
} kHotKeys[] = {
    {"F3", "上证指数分时图"},   {"F4", "深证指数分时图"}, {"F5", "分时图/K线图切换"}, {"F6", "报价画面"},
    {"F7", "窗口放大/还原"},    {"F9", "即时新闻"},       {"F10", "F10资料"},          {"F11", "背景资料"},
    {"F12", "网上交易"},        {"空格", "热键说明"},     {"代码/拼音", "键盘精灵"},   {"?", "帮助"},
    {"Enter", "确认"},          {"Esc", "后退"},          {"PgUp/PgDn", "上/下一品种"}, {"↑/↓", "放大/缩小"},
    {"←/→", "移动光标"},      {"Alt+F4", "退出系统"},
};

TMemo *AddMemo(Thotkeydlg *form, int left, int width)
{
    auto *memo = Place<TMemo>(form, form, left, 8, width, 304);
    memo->ReadOnly = true;
    return memo;
}

} // namespace

Thotkeydlg::Thotkeydlg(TComponent *Owner) : TForm(Owner)
{
    SetUpDialog(*this, "热键说明", 408, 352);
    FormStyle = fsStayOnTop;
    Memo1 = AddMemo(this, 8, 120);
    Memo2 = AddMemo(this, 132, 268);
    for (const auto &k : kHotKeys) {
        Memo1->Lines->Add(k.Key);
        Memo2->Lines->Add(k.Does);
    }
    Button1 = Place<TButton>(this, this, 164, 320, 80, 25);
    Button1->Caption = "确定";
    // Enter and Esc close the help as 确定 does.
    Button1->Default = true;
    Button1->Cancel = true;
    Button1->OnClick = [this](TObject *) { Close(); };
}
