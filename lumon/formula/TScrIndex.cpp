#include "lumon/formula/TScrIndex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lumon/core/EMemOp.h"
#include "lumon/core/FlatFile.h"
#include "lumon/formula/IndexSupport.h"
#include "lumon/formula/TCompiler.h"
#include "platform/gdi/Gdi.h"

TCompiler *TScrIndex::Compiler = nullptr;

TScrIndex::TScrIndex(StockId stock, int id) : TIndex(stock)
{
    PriceScale = 0;
    Id = uint16_t(id);
    if (!Compiler)
        Compiler = new TCompiler();
    Init();
}

TScrIndex::~TScrIndex()
{
    EMemFree(FormulaText);
}

bool TScrIndex::Init()
{
    if (Initialised)
        return true;
    FindIndexDefinition(Id, Definition, Params);
    // These are the defaults before any formula is read: range 0..10000 with values 5, 10, ...,
    // 40. LoadFormula overwrites the first ParamCount of them.
    for (int i = 0; i < 8; ++i)
        Descriptors[i] = {0, 10000, float(5 + 5 * i)};
    // strnlen and %.*s keep the copy inside the definition's field even when the field has no
    // terminating zero. An empty name returns before the base's Init, so the indicator stays
    // uninitialised.
    int length = int(strnlen(Definition.FormulaFile, sizeof Definition.FormulaFile));
    std::snprintf(FormulaPath, sizeof FormulaPath, "..\\CFG\\%.*s", length, Definition.FormulaFile);
    if (length == 0 || !LoadFormula())
        return true;
    const int lines = LineCount;
    // The base sets up the buffers for the formula's lines; a formula without
    // result lines gets none, whatever its definition says.
    TIndex::Init();
    Definition.LineCount = uint16_t(lines);
    // Any lines the base set up beyond the formula's count are styled none, so Draw skips them.
    for (int k = lines; k < LineCount; ++k)
        Styles[k] = {StyleNone, 0.0f};
    LineCount = lines;
    NoLines = lines == 0;
    for (int k = 0; k < lines; ++k)
        Styles[k] = {Compiler->ResultStyles[k], 0.0f};
    return true;
}

bool TScrIndex::LoadFormula()
{
    Compiled = 0;
    FormulaError[0] = 0;
    // A handle below 1 means the file could not be opened. Compiled stays 0 and FormulaError stays
    // empty.
    int file = FileOpen(FormulaPath, "rb");
    if (file < 1)
        return false;
    int size = std::max(FileGetSize(file), 0);
    EMemFree(FormulaText);
    FormulaText = static_cast<char *>(EMemAlloc(size_t(size) + 100));
    if (FormulaText && size > 0)
        FileRead(file, FormulaText, 1, size);
    FileClose(file);
    if (!FormulaText || !Compiler)
        return false;
    Compiler->Reset();
    Compiler->SetSource(FormulaText);
    Compiler->Compile();
    if (Compiler->Errors.ErrorCount != 0) {
        KeepFormulaError();
        return false;
    }
    // A formula with more results than MaxIndexLines gets only that many lines.
    LineCount = std::min(Compiler->ResultCount, MaxIndexLines);
    ParamCount = Compiler->ParamCount;
    for (int i = 0; i < ParamCount; ++i)
        Descriptors[i] = {Compiler->ParamDescs[i].Min, Compiler->ParamDescs[i].Max, Compiler->ParamDescs[i].Default};
    Compiled = 1;
    return true;
}

void TScrIndex::KeepFormulaError()
{
    const TErrorList &errors = Compiler->Errors;
    // The overflow entry is used unless one of the stored entries is an error. The scan stops at
    // MaxEntries even when Count is larger.
    const ErrorEntry *first = &errors.Overflow;
    for (int i = 0; i < errors.Count && i < TErrorList::MaxEntries; ++i)
        if (errors.Entries[i].Kind == ErrorKindError) {
            first = &errors.Entries[i];
            break;
        }
    const int length = int(strnlen(first->Text, sizeof first->Text));
    if (first->Line > 0)
        std::snprintf(FormulaError, sizeof FormulaError, "%.*s 第%d行第%d列", length, first->Text, int(first->Line),
                      int(first->Column));
    else
        std::snprintf(FormulaError, sizeof FormulaError, "%.*s", length, first->Text);
}

bool TScrIndex::Compute()
{
    // The base's Compute loads the records first. A formula that never compiled, or has no text,
    // computes nothing and leaves Computed unchanged.
    if (!TIndex::Compute() || !Compiled || !Compiler || !FormulaText)
        return false;
    Compiler->Reset();
    Compiler->SetSource(FormulaText);
    Compiler->Compile();
    if (Compiler->Errors.ErrorCount != 0 || !Compiler->Bind(this))
        return false;
    for (int i = 0; i < ParamCount; ++i)
        Compiler->SetParam(Descriptors[i].Value, i, 0);
    // Lines are clipped to the compiler's result count and records to the line buffers' capacity,
    // so the run stays within both.
    const int lines = std::min(LineCount, Compiler->ResultCount);
    const int records = std::min(RecordCount, LineCapacity);
    Compiler->RunRecords(records, Lines, lines);
    Computed = 1;
    return true;
}

bool TScrIndex::Draw(win::HDC hdc, const win::RECT *rect)
{
    if (!TIndex::Draw(hdc, rect)) {
        // A formula that does not compile says why in the pane's title band.
        if (FormulaError[0] && TitleBand)
            DrawFormulaError(hdc);
        return false;
    }
    // Only line, bar and tbar styles are painted; the base has already laid out the pane and drawn
    // the value axis.
    for (int k = 0; k < LineCount; ++k) {
        switch (Styles[k].Style) {
        case StyleLine: DrawLineStyle(hdc, rect, k, 0); break;
        case StyleBar: DrawBarStyle(hdc, rect, k, 0); break;
        case StyleTBar: DrawTBarStyle(hdc, rect, k, 0.0f, 0); break;
        default: break;
        }
    }
    return true;
}

void TScrIndex::DrawFormulaError(win::HDC hdc)
{
    // This has room for the whole name, the separator and the whole error text.
    char text[sizeof Definition.Name + sizeof FormulaError + 8];
    std::snprintf(text, sizeof text, "%.*s - %s", int(strnlen(Definition.Name, sizeof Definition.Name)),
                  Definition.Name, FormulaError);
    SelectedObject font(hdc, CreateThemeFont(10));
    const int mode = win::SetBkMode(hdc, win::TRANSPARENT);
    win::SetTextColor(hdc, ThemeColor(13));
    // The text goes in the title band, which sits TitleBandHeight pixels above the plot.
    win::TextOutA(hdc, PlotRect.left + 2, PlotRect.top - TitleBandHeight + 1, text, int(std::strlen(text)));
    win::SetBkMode(hdc, mode);
}
