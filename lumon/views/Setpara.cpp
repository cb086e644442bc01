/*
 * Runs the dialog that edits one indicator's integer parameters for one chart period. The
 * constructor builds the controls, finds the indicator's definition by id, and fills the rows from
 * the formula object or from the ini file and the table. While the dialog is open, Edit1Change
 * keeps Values in step with the edit boxes, and changing the period stores the old set and loads
 * the new one. On OK, CheckValues must pass before anything is written: values go into the
 * formula's descriptors, or into the table's set and its record in the table file.
 */
#include "lumon/views/Setpara.h"

#include <climits>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "lumon/core/FlatFile.h"
#include "lumon/formula/IndexSupport.h"
#include "lumon/formula/TScrIndex.h"
#include "platform/forms/FormBuilding.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"

using namespace win;

namespace {

const char *const ParamIni = "..\\cfg\\IdxPara.ini";
const char *const ParamTableFile = "..\\CFG\\IDXPARA.TBL";
const char *const PeriodNames[ParamPeriods] = {"即时", "1分", "3分", "任意分", "5分", "15分", "30分",
                                               "60分", "日线", "周线", "月线", "季线", "任意天"};
// The widest number an edit takes, as the dialog reads it.
constexpr int MaxNumberLength = 11;

// atol over at most `limit` characters, saturated to the 32-bit range.
int32_t ReadLong(std::string_view text, size_t limit)
{
    // Cutting the view first means a digit past the limit never counts. For example, a limit of 11
    // reads "123456789012" as 12345678901.
    text = text.substr(0, limit);
    size_t i = 0;
    // This skips leading blanks as atol does: the space and the characters tab through carriage
    // return.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping once the value passes 2^32 keeps the long long from overflowing on any digit
        // count. The clamps below still see a value out of range. For example, "9999999999" stops
        // at 9999999999 and returns INT_MAX.
        if (value > 1LL << 32)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int32_t(value);
}

} // namespace

int32_t ReadEditNumber(const char *text)
{
    // A null text reads as 0. So does any text without a leading number, such as "abc".
    return text ? ReadLong(text, MaxNumberLength) : 0;
}

ParamLabel ParseParamLabel(const char *text)
{
    // InputLength starts at 4 and Default at 0. These stand when the value has fewer than two
    // commas.
    ParamLabel out{};
    out.InputLength = 4;
    std::string_view value = text ? text : "";
    size_t last = value.rfind(',');
    // The second-to-last comma is searched only when a last comma exists and is not the first
    // character. For example, "A,5" has no middle comma and is all label, comma included.
    size_t middle = last == std::string_view::npos || last == 0 ? std::string_view::npos : value.rfind(',', last - 1);
    std::string_view label = value;
    if (middle != std::string_view::npos) {
        // For example, "周期 ,4,12" splits into the label "周期 ", the length "4" and the default
        // "12". Only the label's trailing blank is trimmed below.
        label = value.substr(0, middle);
        std::string_view length = value.substr(middle + 1, last - middle - 1);
        std::string_view def = value.substr(last + 1);
        // Numbers far longer than any int are read by their first characters.
        out.InputLength = ReadLong(length, 32);
        out.Default = ReadLong(def, 32);
    }
    while (!label.empty() && (label.back() == ' ' || label.back() == '\t'))
        label.remove_suffix(1);
    GbkCopyToField(out.Label, sizeof out.Label - 1, label);
    return out;
}

// The table pointer comes from GetIndexTable and may be null. In that case DefIndex stays -1 and
// nothing is loaded from or stored into the table.
TModiPara::TModiPara(TComponent *Owner, TIndex *indicator, int period, int indexId)
    : TForm(Owner), Table(GetIndexTable()), IndexId(indexId), Period(period), Indicator(indicator)
{
    SetUpDialog(*this, "修改参数", 300, 318);
    Font->Name = "Tahoma";
    FontChanged();
    ScrollBox1 = Place<TScrollBox>(this, this, 8, 8, 284, 236);
    for (int i = 0; i < ParamRows; ++i) {
        auto *label = new TLabel(this);
        label->Parent = ScrollBox1;
        label->AutoSize = false;
        label->SetBounds(8, 12 + 28 * i, 168, 16);
        Labels[i] = label;
        TEdit *edit = Place<TEdit>(this, ScrollBox1, 184, 8 + 28 * i, 80, 21);
        // The tag is the row number. Edit1Change uses it to know which entry of Values to update.
        edit->Tag = i;
        edit->OnChange = [this](TObject *s) { Edit1Change(s); };
        Edits[i] = edit;
    }
    ComboBox1 = Place<TComboBox>(this, this, 8, 254, 100, 21);
    ComboBox1->Style = csDropDownList;
    ComboBox1->DropDownCount = ParamPeriods;
    for (const char *name : PeriodNames)
        ComboBox1->Items->Add(name);
    ComboBox1->OnChange = [this](TObject *s) { ComboBox1Change(s); };
    Button1 = Place<TButton>(this, this, 56, 286, 75, 25);
    Button1->Caption = "确定";
    Button1->Default = true;
    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    Button2 = Place<TButton>(this, this, 137, 286, 75, 25);
    Button2->Caption = "取消";
    Button2->Cancel = true;
    Button2->ModalResult = mrCancel;
    Button3 = Place<TButton>(this, this, 218, 286, 75, 25);
    Button3->Caption = "缺省值";
    Button3->OnClick = [this](TObject *s) { Button3Click(s); };

    // A period outside the list reads the set of period 0.
    if (Period < 0 || Period >= ParamPeriods)
        Period = 0;
    // Only the first definition with a matching id is used. Period must already be in range here,
    // because LoadValues indexes the set by it.
    if (Table) {
        for (int i = 0; i < Table->Count; ++i) {
            const IndexDefinition &d = Table->Definitions[i];
            if (d.Id != IndexId)
                continue;
            // The buffer is one byte larger than the name field and zero-filled, so the copied
            // name is always terminated.
            char name[sizeof d.Name + 1] = {};
            std::memcpy(name, d.Name, strnlen(d.Name, 12));
            Caption = AnsiString(Caption) + "-" + name;
            DefIndex = i;
            LoadValues();
            IsFormula = d.Kind == IndexKindFormula;
            break;
        }
    }
    // IsFormula is set only when a definition was found. An unknown id therefore takes the
    // ini-driven rows, with Values left at zero.
    if (IsFormula)
        LoadFormulaRows();
    else
        LoadBuiltinRows();
    ComboBox1->ItemIndex = Period;
    // A built-in indicator keeps a set per period, and the list picks the set
    // to edit; a formula indicator keeps one set in its object, for every period.
    ComboBox1->Enabled = DefIndex >= 0 && !IsFormula;
    // With no parameters every row is hidden. Row 0's label is shown again to carry the message.
    if (ParamCount < 1) {
        Labels[0]->Caption = "不需设定参数";
        Labels[0]->Visible = true;
    }
}

void TModiPara::LoadFormulaRows()
{
    auto *formula = dynamic_cast<TScrIndex *>(Indicator);
    // A null or non-formula indicator gives zero rows, so Descriptors is never read in that case.
    ParamCount = formula ? formula->ParamCount : 0;
    if (ParamCount < 0)
        ParamCount = 0;
    if (ParamCount > ParamRows)
        ParamCount = ParamRows;
    for (int i = 0; i < ParamRows; ++i) {
        bool shown = i < ParamCount;
        Labels[i]->Visible = shown;
        Edits[i]->Visible = shown;
        if (!shown)
            continue;
        const FormulaParamValue &p = formula->Descriptors[i];
        char label[96];
        // For example, a descriptor with Min 1 and Max 100 labels row 1 as "参数1(1--100)".
        std::snprintf(label, sizeof label, "参数%d(%.0f--%.0f)", i + 1, double(p.Min), double(p.Max));
        Labels[i]->Caption = label;
        // Both the shown value and the default come from the object's current value. This
        // overwrites anything LoadValues took from the table, and Button3 restores the object's
        // value, not a separate default.
        Values[i] = Defaults[i] = TruncToInt(p.Value);
        Edits[i]->MaxLength = 4;
    }
    ShowValues();
}

void TModiPara::LoadBuiltinRows()
{
    char section[32];
    // For example, id 7 reads section "Index#7". A missing ParaNum reads as "0", which gives zero
    // rows.
    std::snprintf(section, sizeof section, "Index#%d", IndexId);
    char count[32];
    GetPrivateProfileStringA(section, "ParaNum", "0", count, sizeof count, ParamIni);
    ParamCount = ReadEditNumber(count);
    if (ParamCount < 0)
        ParamCount = 0;
    if (ParamCount > ParamRows)
        ParamCount = ParamRows;
    for (int i = 0; i < ParamRows; ++i) {
        char key[16], fallback[32], value[1024];
        std::snprintf(key, sizeof key, "Para%d", i + 1);
        // When a key is missing, the fallback "参数<i>,4,0" gives a label, an input length of 4 and
        // a default of 0.
        std::snprintf(fallback, sizeof fallback, "参数%d,4,0", i + 1);
        GetPrivateProfileStringA(section, key, fallback, value, sizeof value, ParamIni);
        ParamLabel p = ParseParamLabel(value);
        // Defaults are filled for all eight rows, hidden ones included.
        Defaults[i] = p.Default;
        bool shown = i < ParamCount;
        Labels[i]->Visible = shown;
        Edits[i]->Visible = shown;
        if (!shown)
            continue;
        Labels[i]->Caption = p.Label;
        // A length outside 1..11, such as 0 or a negative number, falls back to 11.
        Edits[i]->MaxLength = p.InputLength >= 1 && p.InputLength <= MaxNumberLength ? p.InputLength
                                                                                      : MaxNumberLength;
    }
    ShowValues();
}

void TModiPara::LoadValues()
{
    if (DefIndex < 0 || !Table)
        return;
    // The whole eight-value set is copied, whatever ParamCount is.
    std::memcpy(Values, Table->Params[DefIndex].Set[Period], sizeof Values);
}

void TModiPara::StoreValues()
{
    if (DefIndex < 0 || !Table)
        return;
    std::memcpy(Table->Params[DefIndex].Set[Period], Values, sizeof Values);
}

void TModiPara::ShowValues()
{
    for (int i = 0; i < ParamCount; ++i) {
        char text[16];
        // Setting Text raises OnChange, so Edit1Change re-reads the box it just filled.
        std::snprintf(text, sizeof text, "%d", Values[i]);
        int32_t value = Values[i];
        Edits[i]->Text = text;
        // The edit may hold fewer characters than the number has; the set keeps it.
        Values[i] = value;
    }
}

void TModiPara::Edit1Change(TObject *Sender)
{
    auto *edit = dynamic_cast<TEdit *>(Sender);
    if (!edit || edit->Tag < 0 || edit->Tag >= ParamRows)
        return;
    // Only the leading number is kept, so "12x" stores 12. CheckValues still refuses that text on
    // OK or on a period change.
    Values[edit->Tag] = ReadEditNumber(AnsiString(edit->Text).c_str());
}

void TModiPara::Button3Click(TObject *)
{
    // Defaults are only shown here. They reach the table or the formula on OK, or on a period
    // change.
    for (int i = 0; i < ParamCount; ++i)
        Values[i] = Defaults[i];
    ShowValues();
}

void TModiPara::ComboBox1Change(TObject *)
{
    // ItemIndex already holds the new period, while Period still holds the one being left. The
    // order below stores under the old period before switching.
    int period = ComboBox1->ItemIndex;
    if (DefIndex < 0 || period < 0 || period >= ParamPeriods)
        return;
    // The set of the period left is stored only when it holds numbers.
    if (!CheckValues()) {
        // Putting the old item back keeps the list showing the set that is still being edited.
        ComboBox1->ItemIndex = Period;
        return;
    }
    StoreValues();
    Period = period;
    LoadValues();
    ShowValues();
}

bool TModiPara::CheckValues()
{
    for (int i = 0; i < ParamCount; ++i) {
        const AnsiString typed = AnsiString(Edits[i]->Text);
        const std::string_view text(typed.c_str());
        // A whole number, blanks around it allowed.
        size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
        std::string_view figure = a == std::string_view::npos ? std::string_view() : text.substr(a, b - a + 1);
        std::string_view digits = figure;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
            digits.remove_prefix(1);
        // At most ten digits means stoll cannot overflow. "9999999999" passes this test and is
        // refused by the INT_MAX check below.
        const bool whole = !digits.empty() && digits.size() <= 10 &&
                           digits.find_first_not_of("0123456789") == std::string_view::npos;
        const long long value = whole ? std::stoll(std::string(figure)) : 0;
        // Trailing blanks and colons are dropped so the label reads cleanly inside the message.
        std::string label = AnsiString(Labels[i]->Caption).c_str();
        while (!label.empty() && (label.back() == ' ' || label.back() == ':'))
            label.pop_back();
        char message[256];
        message[0] = 0;
        if (!whole || value < INT_MIN || value > INT_MAX) {
            // The shown figure is shortened with GbkCut to 32 so the message fits its buffer.
            std::snprintf(message, sizeof message, "%s的值\"%s\"不是整数, 请重新输入.   ", label.c_str(),
                          GbkCut(figure, 32).c_str());
        } else if (IsFormula) {
            auto *formula = dynamic_cast<TScrIndex *>(Indicator);
            if (formula && i < formula->ParamCount) {
                const FormulaParamValue &p = formula->Descriptors[i];
                // The bounds are rounded inward. Min 1.5 and Max 10.7 accept only 2 through 10.
                if (double(value) < std::ceil(double(p.Min)) || double(value) > std::floor(double(p.Max)))
                    std::snprintf(message, sizeof message, "%s的值%lld超出范围(%.0f--%.0f), 请重新输入.   ",
                                  label.c_str(), value, double(p.Min), double(p.Max));
            }
        }
        if (!message[0])
            continue;
        // Only the first bad row is reported; the loop returns right after the message.
        MessageBoxA(HandleAllocated() ? Handle : HWND(0), message, "提示", MB_ICONEXCLAMATION | MB_TOPMOST);
        if (Visible && Edits[i]->Visible) {
            Edits[i]->SetFocus();
            Edits[i]->SelectAll();
        }
        return false;
    }
    return true;
}

void TModiPara::Button1Click(TObject *)
{
    // Bad input is refused with a message: nothing is kept or written, and
    // the dialog stays open on the box to mend.
    if (!CheckValues()) {
        // Resetting ModalResult keeps the modal loop running.
        ModalResult = mrNone;
        return;
    }
    Accepted = 1;
    ModalResult = mrOk;
    if (IsFormula && Indicator) {
        // Formula values go only into the object's descriptors; the table and file are not
        // touched.
        if (auto *formula = dynamic_cast<TScrIndex *>(Indicator))
            for (int i = 0; i < ParamCount; ++i)
                formula->Descriptors[i].Value = float(Values[i]);
        return;
    }
    if (DefIndex < 0 || !Table)
        return;
    StoreValues();
    WriteParamRecord();
}

void TModiPara::WriteParamRecord()
{
    // The table in memory keeps the values when the file cannot be written.
    int file = FileOpen(ParamTableFile, "w+b");
    if (file < 1)
        return;
    // The record sits at DefIndex whole blocks from the start. DefIndex 3 seeks to 3 *
    // sizeof(IndexParamBlock).
    if (FileSeek(file, DefIndex * int(sizeof(IndexParamBlock)), 0) >= 0)
        FileWrite(file, &Table->Params[DefIndex], 1, sizeof(IndexParamBlock));
    FileClose(file);
}
