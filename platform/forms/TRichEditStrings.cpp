/*
 * Loads and saves the rich edit's lines as bytes through ProfileStore. Loading parses RTF unless
 * the owner's PlainText is set or parsing fails, and then takes the raw bytes as text. Text with
 * no formatting goes in through SetText, and formatted text through the owner's SetDocument.
 * Saving writes either the plain lines or the RTF of the owner's Document(), with the control's
 * font as the default.
 */
#include "platform/forms/TRichEditStrings.h"

#include <climits>
#include <string>
#include <string_view>

#include "platform/forms/RtfText.h"
#include "platform/forms/TRichEdit.h"
#include "platform/gdi/GraphicsTypes.h"
#include "platform/win/Profile.h"

namespace win {

namespace {

std::string_view Bytes(const AnsiString &s) { return std::string_view(s.c_str(), static_cast<size_t>(s.Length())); }

} // namespace

bool TRichEditStrings::LoadFromFile(const AnsiString &fileName)
{
    std::string bytes;
    if (!ProfileStore::ReadBytes(Bytes(fileName), bytes))
        return false;
    RtfDocument document;
    if (owner_->PlainText || !ReadRtf(bytes, document)) {
        document = RtfDocument();
        document.Text = std::move(bytes);
    }
    // AnsiString lengths are int, so a longer text is refused.
    if (document.Text.size() > static_cast<size_t>(INT_MAX)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // beyond what a string can hold
        return false;
    }
    // With no runs and no alignments the text loads as plain lines, which leaves the owner with no
    // formatted document.
    if (document.Runs.empty() && document.Aligns.empty()) {
        SetText(AnsiString(document.Text.data(), static_cast<int>(document.Text.size())));
        return true;
    }
    owner_->SetDocument(std::move(document));
    return true;
}

bool TRichEditStrings::SaveToFile(const AnsiString &fileName) const
{
    if (owner_->PlainText)
        return List().SaveToFile(fileName);
    RtfFont font;
    font.Name = owner_->Font->Name;
    font.Size = owner_->Font->Size;
    font.Color = ColorToRGB(owner_->Font->Color);
    // WriteBytes returns a BOOL, so it is compared with FALSE.
    return ProfileStore::WriteBytes(Bytes(fileName), WriteRtf(owner_->Document(), font)) != FALSE;
}

} // namespace win
