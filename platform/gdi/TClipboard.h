// The form library's clipboard: text (GBK), pictures and the bytes of registered
// formats (rich text), shared through the system's clipboard. It needs the GUI
// application; without one it is empty.
#pragma once

#include <string>

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Property.h"
#include "platform/win/AnsiString.h"

namespace win {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
// The name rich text goes under on the clipboard, the one other programs read it
// by; on the system's clipboard it is the MIME type text/rtf.
constexpr const char *CF_RTF = "Rich Text Format";

// The number of a clipboard format by name: the same name (without regard to
// case) gives the same number, from 0xC000 on; 0 for an empty name.
UINT RegisterClipboardFormatA(const char *name);

class TBitmap;

class TClipboard {
public:
    // Whether the clipboard holds text (CF_TEXT), a picture (CF_BITMAP) or bytes
    // of a registered format.
    bool HasFormat(UINT format);
    AnsiString GetAsText();
    void SetAsText(AnsiString text);
    // The bytes the clipboard holds in a registered format; empty when none.
    std::string GetAsFormat(UINT format);
    // Puts the text and, with it, bytes in a registered format: the clipboard
    // then offers both, and a reader takes the one it knows.
    void SetAsTextWith(AnsiString text, UINT format, const std::string &bytes);
    void Clear();
    // Puts the bitmap's picture on the clipboard.
    void Assign(TBitmap *bitmap);

    Property<TClipboard, AnsiString, &TClipboard::GetAsText, &TClipboard::SetAsText> AsText{this};
};

// The program's clipboard.
TClipboard *Clipboard();

} // namespace win
