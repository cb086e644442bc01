/*
 * Creates and edits stock alarms. AddAlarmForStock builds a fresh alarm from the stock's last
 * quote with every limit off. It then opens TModifyAlert modally over that alarm and passes the
 * edited copy to the alarm store on OK. The dialog pairs each of its five limits with a check box
 * and an edit box. On OK it parses all five texts with ParseAlarmLimit before writing any of them
 * back through Limit, so one bad entry leaves the whole alarm unchanged.
 */
#include "lumon/shell/AlarmModify.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lumon/core/DataIO.h"
#include "lumon/core/MarketData.h"
#include "lumon/shell/AlarmForm.h"
#include "lumon/shell/MFrame.h"
#include "platform/forms/FormBuilding.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TCheckBox.h"
#include "platform/forms/TEdit.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Text.h"

using namespace win;

namespace {

// Zero, every negative value and anything up to 1e-10 count as unset, so rounding noise just above
// zero is also no limit.
bool Unset(float value) { return value <= 1e-10f; }

// A record field may be filled to its last byte with no terminating zero; strnlen stops at the
// field size, so the copy never reads past the field.
std::string Text(const char *field, size_t size) { return std::string(field, strnlen(field, size)); }

} // namespace

int AddAlarmForStock(TComponent *owner, StockId stock)
{
    TAlarm *store = AlarmStore();
    const StockStaticRecord *s = TDataIO::GetStock(stock);
    const int market = StockMarket(stock), index = StockIndex(stock);
    // Bounds are checked before MarketTable is indexed. A market past Count, a market with no
    // quote array or a stock index beyond StockCount gives -1 without opening the dialog.
    if (!store || !s || market >= MarketTable.Count || !MarketTable.Markets[market] ||
        !MarketTable.Markets[market]->Quotes || index >= MarketTable.Markets[market]->StockCount)
        return -1;
    AlarmData alarm{};
    alarm.Market = uint16_t(market);
    alarm.Stock = uint16_t(index);
    // Quotes keep prices as scaled integers, and dividing by the stock's price scale gives the
    // shown price: a Last of 12345 with a scale of 100 seeds 123.45.
    alarm.Price = float(MarketTable.Markets[market]->Quotes[index].Last) / PriceScaleOf(*s);
    // With every limit off, the dialog opens with all boxes unchecked and read-only.
    alarm.Upper = alarm.Lower = alarm.DealLimit = alarm.VolumeLimit = alarm.AmountLimit = AlarmLimitOff;
    TModifyAlert editor(owner, alarm);
    editor.Label1->Caption =
        (Text(s->Name, sizeof s->Name) + "(" + Text(s->Code, sizeof s->Code) + ")").c_str();
    const int result = editor.EditModally();
    // Only OK reaches the store, and AddAlarm's result is returned as it is.
    return result == mrOk ? store->AddAlarm(editor.Alarm) : -1;
}

int AlarmDecimals(const AlarmData &alarm)
{
    // An out-of-range market falls back to two decimals without looking the stock up.
    if (alarm.Market >= MarketTable.Count || alarm.Market >= MaxMarkets)
        return 2;
    // The alarm keeps only the market and the stock index, so the class part of the id is passed
    // as 0.
    const StockStaticRecord *s = TDataIO::GetStock(MakeStockId(alarm.Market, 0, alarm.Stock));
    return s ? s->Decimals : 2;
}

AnsiString AlarmPriceText(const AlarmData &alarm, float value)
{
    if (Unset(value))
        return "";
    char text[64];
    // The precision is taken from the argument list through %.*f: with 3 decimals, 9.5 prints as
    // "9.500".
    std::snprintf(text, sizeof text, "%.*f", AlarmDecimals(alarm), double(value));
    return text;
}

AnsiString AlarmVolumeText(float value)
{
    if (Unset(value))
        return "";
    char text[64];
    // Volumes and amounts print with no fraction, rounded by printf, so 1500.6 shows as "1501".
    std::snprintf(text, sizeof text, "%.0f", double(value));
    return text;
}

bool ParseAlarmLimit(const char *text, float &value)
{
    const char *p = text;
    // Only blanks are skipped here; a leading tab reaches strtod.
    while (*p == ' ')
        ++p;
    if (!*p) {
        value = AlarmLimitOff;
        return true;
    }
    char *end = nullptr;
    errno = 0;
    const double d = std::strtod(p, &end);
    while (end && *end == ' ')
        ++end;
    // This rejects text with no digits, anything but blanks after the number, overflow reported
    // through errno, inf or nan, and values such as 1e39 that fit a double but not a float.
    if (end == p || *end || errno == ERANGE || !std::isfinite(d) || std::fabs(d) > FLT_MAX)
        return false;
    // Typing 0 or a negative number switches the limit off rather than failing.
    value = d <= 1e-10 ? AlarmLimitOff : float(d);
    return true;
}

int TModifyAlert::EditModally()
{
    // The alarm dialogs' busy flag. Its modal loop keeps the typed limits in
    // its boxes: the keyboard router leaves a modal dialog's characters alone.
    FrameBusy = 1;
    const int result = ShowModal();
    FrameBusy = 0;
    return result;
}

TModifyAlert::TModifyAlert(TComponent *Owner, const AlarmData &alarm) : TForm(Owner), Alarm(alarm)
{
    SetUpDialog(*this, "修改预警条件", 250, 226);
    Position = poDesktopCenter;
    Label1 = AddLabel(this, this, 16, 12, "");
    static const char *const captions[5] = {"价格上限:", "价格下限:", "最大单笔:", "成  交 量:", "持仓/金额:"};
    for (int i = 0; i < 5; ++i) {
        // Rows are 28 pixels apart, and each edit box starts two pixels above its check box.
        CheckBox[i] = Place<TCheckBox>(this, this, 16, 38 + i * 28, 96, 20);
        CheckBox[i]->Caption = captions[i];
        Edit[i] = Place<TEdit>(this, this, 116, 36 + i * 28, 118, 22);
        // Limit(i) maps row i to an alarm field, so this row order must match the captions and the
        // order in Limit.
        const float value = *Limit(i);
        // Rows 0 and 1 are prices and use the stock's decimals; the other three are shown whole.
        Edit[i]->Text = i < 2 ? AlarmPriceText(Alarm, value) : AlarmVolumeText(value);
        // A limit that is set can be edited at once.
        CheckBox[i]->Checked = !Unset(value);
        Edit[i]->SetReadOnly(Unset(value));
        Edit[i]->Color = Unset(value) ? clBtnFace : clWindow;
        // The lambda captures i by value, so each box reports its own row.
        CheckBox[i]->OnClick = [this, i](TObject *) { CheckBoxClick(i); };
    }
    Button1 = Place<TButton>(this, this, 40, 188, 75, 25);
    Button1->Caption = "确定";
    Button1->Default = true;
    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    Button2 = Place<TButton>(this, this, 136, 188, 75, 25);
    Button2->Caption = "取消";
    Button2->Cancel = true;
    Button2->ModalResult = mrCancel;
}

float *TModifyAlert::Limit(int i)
{
    // The array is rebuilt on each call and points into this dialog's own copy of the alarm; i
    // must be 0 to 4.
    float *limits[5] = {&Alarm.Upper, &Alarm.Lower, &Alarm.DealLimit, &Alarm.VolumeLimit, &Alarm.AmountLimit};
    return limits[i];
}

void TModifyAlert::CheckBoxClick(int i)
{
    if (CheckBox[i]->Checked) {
        Edit[i]->SetReadOnly(false);
        Edit[i]->Color = clWindow;
        // Focus is moved only while the form is shown, because a control on a hidden form cannot
        // take focus.
        if (Visible)
            Edit[i]->SetFocus();
    } else {
        // Clearing the text means OK parses it as empty, which writes AlarmLimitOff for that row.
        Edit[i]->Text = "";
        Edit[i]->SetReadOnly(true);
        Edit[i]->Color = clBtnFace;
    }
}

void TModifyAlert::Button1Click(TObject *)
{
    float values[5];
    for (int i = 0; i < 5; ++i) {
        const AnsiString typed = AnsiString(Edit[i]->Text);
        // All five rows are parsed into a local array first, so a failure part-way writes nothing.
        if (!ParseAlarmLimit(typed.c_str(), values[i])) {
            // Not a number: the user is told which limit, and the dialog stays
            // open on the field to mend with every limit as it was.
            ModalResult = mrNone;
            std::string name = AnsiString(CheckBox[i]->Caption).c_str();
            std::string bare;
            // Blanks and colons are stripped from the caption so the message names the field by
            // its bare label.
            for (char c : name)
                if (c != ' ' && c != ':')
                    bare += c;
            char message[256];
            std::snprintf(message, sizeof message, "%s的值\"%s\"不是有效的数字, 请重新输入.   ", bare.c_str(),
                          GbkCut(typed.c_str(), 32).c_str());
            MessageBoxA(HandleAllocated() ? Handle : HWND(0), message, "提示", MB_ICONEXCLAMATION | MB_TOPMOST);
            if (Visible) {
                Edit[i]->SetFocus();
                Edit[i]->SelectAll();
            }
            return;
        }
    }
    // The limits are written only after all five texts have parsed.
    for (int i = 0; i < 5; ++i)
        *Limit(i) = values[i];
    ModalResult = mrOk;
}
