/*
 * Keeps the program's picture resources in process-wide tables and hands them out as bitmap and
 * icon handles. Registration either decodes bytes or copies raw pixels, and stores bitmaps as
 * RGB32 and icons as ARGB32 under their resource key. A plain BMP is read directly; any other
 * format goes through the toolkit. Loading looks up the key and scales when a size is asked for. A
 * bitmap load wraps the result in a new GDI bitmap each call, while an icon handle is made once
 * per key and size and then reused. One mutex guards all three tables.
 */
#include "platform/gdi/Resources.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/IconImage.h"

namespace win {
namespace {

// An icon handle's object: the scaled ARGB32 picture that IconImage hands back.
class GdiIcon : public GdiObject {
public:
    explicit GdiIcon(QImage image) : image(std::move(image)) {}
    QImage image;
};

struct Tables {
    std::mutex lock;
    std::map<std::string, QImage> bitmaps; // RGB32, by resource key
    std::map<std::string, QImage> icons;   // ARGB32, by resource key
    // Icon handles already made, by key and final width and height, so a repeated load returns the
    // same handle.
    std::map<std::tuple<std::string, int, int>, HICON> loadedIcons;
};

// Allocated once and never freed, so the tables stay usable while other statics are being
// destroyed.
Tables &T()
{
    static auto *tables = new Tables;
    return *tables;
}

// An uncompressed BMP of 24 or 32 bits a pixel, the kind the programs build for
// their own pictures, read here; null for any other. The toolkit's reader would
// first look through every image plugin installed, some milliseconds of a
// program's start.
QImage DecodePlainBitmap(const uint8_t *b, size_t size)
{
    // A 14-byte file header followed by at least a 40-byte info header; shorter input is refused
    // before any field is read.
    constexpr size_t kHeaders = 14 + 40;
    if (size < kHeaders || b[0] != 'B' || b[1] != 'M')
        return QImage();
    auto u16 = [b](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
    auto u32 = [b](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
    const uint32_t offset = u32(10);
    const int32_t width = int32_t(u32(18));
    const int32_t height = int32_t(u32(22));
    const int bits = u16(28);
    // BI_RGB only: bit fields, run lengths and palettes go to the toolkit.
    if (u32(14) < 40 || u16(26) != 1 || (bits != 24 && bits != 32) || u32(30) != 0)
        return QImage();
    // Width must be positive; a negative height marks rows stored top-down, and a height of zero
    // is refused.
    if (width <= 0 || width > 0x8000 || height == 0 || height < -0x8000 || height > 0x8000)
        return QImage();
    const int rows = height < 0 ? -height : height;
    // Each row is padded to a multiple of 4 bytes: a width of 3 at 24 bits gives (72 + 31) / 32 *
    // 4 = 12 bytes.
    const size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    // Every row must lie inside the buffer after the pixel offset; a truncated file returns null
    // and Decode falls back to the toolkit.
    if (offset < kHeaders || offset > size || stride * size_t(rows) > size - offset)
        return QImage();
    QImage picture(width, rows, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    // Pixels are stored blue, green, red; at 32 bits the fourth byte is skipped and the result is
    // opaque.
    const size_t step = size_t(bits / 8);
    for (int y = 0; y < rows; ++y) {
        // Rows run from the bottom up unless the height is negative.
        const uint8_t *from = b + offset + stride * size_t(height > 0 ? rows - 1 - y : y);
        auto *to = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x, from += step)
            to[x] = qRgb(from[2], from[1], from[0]);
    }
    return picture;
}

QImage Decode(const void *bytes, size_t size)
{
    if (bytes) {
        QImage plain = DecodePlainBitmap(static_cast<const uint8_t *>(bytes), size);
        if (!plain.isNull())
            return plain;
    }
    QImage picture;
    // loadFromData takes an int length, so empty or larger buffers give a null image.
    if (bytes && size > 0 && size <= size_t(INT32_MAX))
        picture.loadFromData(static_cast<const uchar *>(bytes), static_cast<int>(size));
    return picture;
}

QImage Scaled(const QImage &image, int cx, int cy)
{
    // A size of zero or less keeps that dimension: cx 32 with cy 0 on a 16×20 image gives 32×20.
    if (cx <= 0 && cy <= 0)
        return image;
    return image.scaled(cx > 0 ? cx : image.width(), cy > 0 ? cy : image.height(), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

// The classic size grip: three pairs of diagonal strokes, highlight above shadow,
// on the button face.
QImage SizeGrip()
{
    constexpr int kSize = 13;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(PixelOf(GetSysColor(COLOR_BTNFACE)));
    uint32_t light = PixelOf(GetSysColor(COLOR_BTNHIGHLIGHT));
    uint32_t shadow = PixelOf(GetSysColor(COLOR_BTNSHADOW));
    // Each stroke runs up and right from the bottom row, starting at x 1, 5 or 9; each highlight
    // pixel has two shadow pixels to its right, cut off at the image edge.
    for (int start : {1, 5, 9})
        for (int i = 0; start + i < kSize; ++i) {
            int x = start + i;
            int y = kSize - 1 - i;
            image.setPixel(x, y, light);
            if (x + 1 < kSize)
                image.setPixel(x + 1, y, shadow);
            if (x + 2 < kSize)
                image.setPixel(x + 2, y, shadow);
        }
    return image;
}

HBITMAP NewBitmap(const QImage &picture, int cx, int cy)
{
    QImage scaled = Scaled(picture, cx, cy).convertToFormat(QImage::Format_RGB32);
    // copy() gives the bitmap pixels of its own, not shared with the table's image.
    auto image = std::make_shared<QImage>(scaled.copy());
    if (image->isNull())
        return 0;
    return AddGdiObject(std::make_shared<GdiBitmap>(std::move(image), false));
}

HBITMAP LoadBitmapScaled(HINSTANCE instance, LPCSTR name, int cx, int cy)
{
    QImage picture;
    // Without an instance only the system size grip exists; with one, the name is looked up among
    // the registered bitmaps.
    if (instance == 0) {
        if (IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == OBM_SIZE)
            picture = SizeGrip();
    } else {
        std::lock_guard<std::mutex> guard(T().lock);
        auto it = T().bitmaps.find(ResourceKey(name));
        if (it != T().bitmaps.end())
            picture = it->second;
    }
    if (picture.isNull()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return NewBitmap(picture, cx, cy);
}

HICON LoadIconScaled(HINSTANCE instance, LPCSTR name, int cx, int cy)
{
    std::string key = ResourceKey(name);
    std::lock_guard<std::mutex> guard(T().lock);
    auto found = T().icons.find(key);
    if (instance == 0 || found == T().icons.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    QImage picture = Scaled(found->second, cx, cy);
    auto slot = std::make_tuple(key, picture.width(), picture.height());
    auto it = T().loadedIcons.find(slot);
    if (it == T().loadedIcons.end()) {
        auto icon = std::make_shared<GdiIcon>(std::move(picture));
        // Marked stock and kept in loadedIcons, so every load of the same key and size returns
        // this one handle.
        icon->stock = true;
        it = T().loadedIcons.emplace(slot, AddGdiObject(std::move(icon))).first;
    }
    return it->second;
}

} // namespace

BOOL RegisterBitmapResource(LPCSTR name, int width, int height, const DWORD *pixels)
{
    std::string key = ResourceKey(name);
    if (key.empty() || width <= 0 || height <= 0 || !pixels)
        return FALSE;
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull())
        return FALSE;
    // Rows run from the top; the low 24 bits of each value are the colour, and the top byte is
    // forced to opaque.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, 0xFF000000u | (pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu));
    std::lock_guard<std::mutex> guard(T().lock);
    // Registering a key again replaces its picture.
    T().bitmaps[key] = std::move(picture);
    return TRUE;
}

BOOL RegisterBitmapResource(LPCSTR name, const void *image, size_t size)
{
    std::string key = ResourceKey(name);
    QImage picture = Decode(image, size);
    if (key.empty() || picture.isNull())
        return FALSE;
    std::lock_guard<std::mutex> guard(T().lock);
    T().bitmaps[key] = picture.convertToFormat(QImage::Format_RGB32);
    return TRUE;
}

BOOL RegisterIconResource(LPCSTR name, const void *image, size_t size)
{
    std::string key = ResourceKey(name);
    QImage picture = Decode(image, size);
    if (key.empty() || picture.isNull())
        return FALSE;
    std::lock_guard<std::mutex> guard(T().lock);
    T().icons[key] = picture.convertToFormat(QImage::Format_ARGB32);
    return TRUE;
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name)
{
    return LoadBitmapScaled(instance, name, 0, 0);
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    return LoadIconScaled(instance, name, 0, 0);
}

// The load flags are ignored; cursors go to LoadCursorA without scaling.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT)
{
    switch (type) {
    case IMAGE_BITMAP:
        return LoadBitmapScaled(instance, name, cx, cy);
    case IMAGE_ICON:
        return LoadIconScaled(instance, name, cx, cy);
    case IMAGE_CURSOR:
        return LoadCursorA(instance, name);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

BOOL DestroyIcon(HICON icon)
{
    // Loaded icons stay in the table for reuse, so this only reports whether the handle names an
    // icon.
    return FindGdiObjectAs<GdiIcon>(icon) ? TRUE : FALSE;
}

QImage IconImage(HICON icon)
{
    auto found = FindGdiObjectAs<GdiIcon>(icon);
    // Any handle that is not an icon gives a null image.
    return found ? found->image : QImage();
}

} // namespace win
