/*
 * Maps the form library's clipboard onto the toolkit's system clipboard. Text is converted between
 * GBK and UTF-16 at each call, and pictures come from the handle table's bitmaps. Other formats
 * are numbers handed out by RegisterClipboardFormatA from a process-wide name list. MimeOf turns
 * such a number back into the MIME type its bytes go under, so a format must be registered before
 * its bytes can be written or read.
 */
#include "platform/gdi/TClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <mutex>
#include <strings.h>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/TBitmap.h"
#include "platform/win/Text.h"

namespace win {

namespace {

QClipboard *System()
{
    // Null unless the application object is a QGuiApplication; every call below then does nothing
    // or returns empty.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                         : nullptr;
}

constexpr UINT kFirstRegistered = 0xC000;

std::mutex formatLock;
// A name's position plus 0xC000 is its format number; names are never removed, so numbers stay
// valid.
std::vector<std::string> &RegisteredNames()
{
    static auto *names = new std::vector<std::string>;
    return *names;
}

// The MIME type a registered format goes under on the system's clipboard: rich
// text under the one other programs read; empty for a number never registered.
QString MimeOf(UINT format)
{
    std::lock_guard<std::mutex> guard(formatLock);
    const std::vector<std::string> &names = RegisteredNames();
    // Numbers below 0xC000, such as CF_TEXT and CF_BITMAP, and numbers past the list get no MIME
    // type.
    if (format < kFirstRegistered || format - kFirstRegistered >= names.size())
        return QString();
    const std::string &name = names[format - kFirstRegistered];
    if (strcasecmp(name.c_str(), CF_RTF) == 0)
        return QStringLiteral("text/rtf");
    return QStringLiteral("application/x-lumo-format;name=") + QString::fromStdString(name);
}

} // namespace

UINT RegisterClipboardFormatA(const char *name)
{
    if (!name || !*name)
        return 0;
    std::lock_guard<std::mutex> guard(formatLock);
    std::vector<std::string> &names = RegisteredNames();
    // A match ignores case: registering "foo" and then "FOO" gives 0xC000 both times.
    for (size_t i = 0; i < names.size(); ++i)
        if (strcasecmp(names[i].c_str(), name) == 0)
            return kFirstRegistered + UINT(i);
    names.emplace_back(name);
    return kFirstRegistered + UINT(names.size() - 1);
}

bool TClipboard::HasFormat(UINT format)
{
    QClipboard *clipboard = System();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return false;
    if (format == CF_TEXT)
        return data->hasText();
    if (format == CF_BITMAP)
        return data->hasImage();
    const QString mime = MimeOf(format);
    return !mime.isEmpty() && data->hasFormat(mime);
}

std::string TClipboard::GetAsFormat(UINT format)
{
    QClipboard *clipboard = System();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    const QString mime = MimeOf(format);
    // CF_TEXT and CF_BITMAP yield no bytes here; text is read through GetAsText.
    if (!data || mime.isEmpty())
        return std::string();
    const QByteArray bytes = data->data(mime);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

void TClipboard::SetAsTextWith(AnsiString text, UINT format, const std::string &bytes)
{
    QClipboard *clipboard = System();
    if (!clipboard)
        return;
    // setMimeData hands this object to the clipboard, which then owns it.
    auto *data = new QMimeData;
    data->setText(QString::fromStdU16String(GbkToUtf16(std::string_view(text.c_str(), size_t(text.Length())))));
    const QString mime = MimeOf(format);
    // For an unregistered format only the text is put on the clipboard.
    if (!mime.isEmpty())
        data->setData(mime, QByteArray(bytes.data(), qsizetype(bytes.size())));
    clipboard->setMimeData(data);
}

AnsiString TClipboard::GetAsText()
{
    QClipboard *clipboard = System();
    if (!clipboard)
        return AnsiString();
    std::string gbk = Utf16ToGbk(clipboard->text().toStdU16String());
    return AnsiString(gbk.c_str(), int(gbk.size()));
}

void TClipboard::SetAsText(AnsiString text)
{
    if (QClipboard *clipboard = System())
        clipboard->setText(
            QString::fromStdU16String(GbkToUtf16(std::string_view(text.c_str(), size_t(text.Length())))));
}

void TClipboard::Clear()
{
    if (QClipboard *clipboard = System())
        clipboard->clear();
}

void TClipboard::Assign(TBitmap *bitmap)
{
    QClipboard *clipboard = System();
    // Only a handle that names a GdiBitmap is copied; anything else leaves the clipboard
    // unchanged.
    auto found = bitmap ? FindGdiObjectAs<GdiBitmap>(bitmap->GetHandle()) : nullptr;
    if (clipboard && found)
        clipboard->setImage(*found->image);
}

TClipboard *Clipboard()
{
    // One instance for the process, never deleted.
    static TClipboard *clipboard = new TClipboard;
    return clipboard;
}

} // namespace win
