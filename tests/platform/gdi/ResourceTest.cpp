// Bitmaps and icons registered by the program under resource names and numbers,
// loaded as drawing objects, and the system's size-grip bitmap.
#include <QBuffer>
#include <QByteArray>

#include <vector>

#include "GdiFixture.h"
#include "platform/gdi/IconImage.h"
#include "platform/gdi/Resources.h"

namespace win {
namespace {

// Handle 1 stands for the program's own resources; the tests use instance 0 for the system's.
constexpr HINSTANCE kProgram = 1;

// Encodes the image as PNG in memory so it can be registered as resource bytes.
QByteArray PngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives -1 x -1 when GetObjectA does not fill a whole BITMAP, so a bad handle fails the size
// checks.
SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP bm{};
    if (GetObjectA(bitmap, sizeof bm, &bm) != int(sizeof bm))
        return SIZE{-1, -1};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

TEST_F(GdiTest, RegisteredBitmapIsLoadedAsANewCopyAndBlitted)
{
    const DWORD pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, //
                            0x123456, 0xFFFFFF, 0x000000};
    // The pixels are given row by row, three per row, for a 3 x 2 bitmap under resource number
    // 181.
    ASSERT_TRUE(RegisterBitmapResource(MAKEINTRESOURCE(181), 3, 2, pixels));

    HBITMAP bitmap = LoadBitmapA(kProgram, MAKEINTRESOURCE(181));
    ASSERT_NE(bitmap, 0u);
    EXPECT_EQ(SizeOf(bitmap).cx, 3);
    EXPECT_EQ(SizeOf(bitmap).cy, 2);

    HDC dc = NewImageDC(10, 10, 0x808080);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    ASSERT_TRUE(BitBlt(dc, 4, 5, 3, 2, memory, 0, 0, SRCCOPY));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(At(4 + i % 3, 5 + i / 3), pixels[i]) << "pixel " << i;
    // (7, 5) is just right of the 3-pixel blit and keeps the grey fill.
    EXPECT_EQ(At(7, 5), 0x808080u);

    // Drawing on a loaded bitmap leaves the resource as it was.
    SetPixel(memory, 0, 0, RGB(1, 2, 3));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    // "#181" names the same resource as MAKEINTRESOURCE(181); the new copy still has pixel 0 red,
    // unaffected by the SetPixel above.
    HBITMAP again = LoadBitmapA(kProgram, "#181");
    ASSERT_NE(again, 0u);
    SelectObject(memory, again);
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(255, 0, 0));
    SelectObject(memory, old);
    DeleteObject(again);
    DeleteDC(memory);
}

TEST_F(GdiTest, PictureFileBitmapsLoadByNameAndScale)
{
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(0xFFFF00FFu);
    picture.setPixel(5, 5, 0xFF00FF00u);
    QByteArray png = PngOf(picture);
    // Registered as "UserIcon" and loaded below as "USERICON" and "usericon", so names match
    // regardless of case.
    ASSERT_TRUE(RegisterBitmapResource("UserIcon", png.constData(), size_t(png.size())));

    // A size of 0 x 0 keeps the picture's own 24 x 24; the 12 x 12 request scales it.
    HBITMAP same = HBITMAP(LoadImageA(kProgram, "USERICON", IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    HBITMAP small = HBITMAP(LoadImageA(kProgram, "usericon", IMAGE_BITMAP, 12, 12, LR_DEFAULTCOLOR));
    ASSERT_NE(same, 0u);
    ASSERT_NE(small, 0u);
    EXPECT_EQ(SizeOf(same).cx, 24);
    EXPECT_EQ(SizeOf(small).cx, 12);
    EXPECT_EQ(SizeOf(small).cy, 12);

    HDC memory = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(memory, same);
    EXPECT_EQ(GetPixel(memory, 5, 5), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(255, 0, 255));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(same);
    DeleteObject(small);
}

// The bytes of a BMP file with BITMAPINFOHEADER: `bits` 8 (a grey palette), 24
// or 32, rows bottom-up for a positive height and top-down for a negative one.
std::vector<uint8_t> Bmp(int width, int height, int bits, uint32_t compression = 0)
{
    // A negative height means top-down rows, but the row count is its absolute value.
    const int rows = height < 0 ? -height : height;
    const size_t palette = bits == 8 ? 256 * 4 : 0;
    // Rows are padded to 4 bytes: width 3 at 24 bits is 9 bytes, rounded up to 12.
    const size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    // 54 bytes of file and info headers, then the 1024-byte palette when there is one.
    const size_t offset = 54 + palette;
    std::vector<uint8_t> f(offset + stride * size_t(rows), 0);
    auto put = [&f](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, uint32_t(f.size()), 4);
    put(10, uint32_t(offset), 4);
    // 40 is the size of BITMAPINFOHEADER; the height keeps its sign, and the plane count is 1.
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(30, compression, 4);
    // Palette entry i holds grey i in all three colour bytes.
    for (size_t i = 0; i < palette / 4; ++i)
        put(54 + i * 4, uint32_t(i * 0x010101u), 4);
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < width; ++x) {
            // Each stored byte derives from row, column and byte number, wrapping at 256; the rows
            // are in file order, and turning them into picture rows is left to the readers
            // compared below.
            uint8_t *p = &f[offset + stride * size_t(r) + size_t(x) * size_t(bits / 8)];
            for (int c = 0; c < bits / 8; ++c)
                p[c] = uint8_t(r * 40 + x * 7 + c * 90 + 1);
        }
    return f;
}

// Uncompressed BMPs of 24 and 32 bits are read by the layer itself; each kind
// gives the pixels the toolkit's own reader gives, and a file cut short or of a
// size no picture has is refused.
TEST_F(GdiTest, BmpFileBitmapsGiveTheToolkitsPixels)
{
    struct Case {
        const char *what;
        int width, height, bits;
    } cases[] = {
        {"24 bits, bottom-up", 4, 3, 24},  {"24 bits, rows padded", 3, 2, 24}, {"24 bits, top-down", 5, -3, 24},
        {"32 bits", 3, 3, 32},            {"8 bits, a palette", 5, 2, 8},     {"one pixel", 1, 1, 24},
    };
    // Each case gets its own number, starting at 301.
    int number = 300;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = Bmp(c.width, c.height, c.bits);
        // The toolkit's BMP reader gives the expected pixels, in RGB32 so each can be compared
        // with GetPixel.
        const QImage expected = QImage::fromData(bytes.data(), int(bytes.size()), "BMP").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        ASSERT_TRUE(RegisterBitmapResource(MAKEINTRESOURCE(++number), bytes.data(), bytes.size()));
        HBITMAP bitmap = LoadBitmapA(kProgram, MAKEINTRESOURCE(number));
        ASSERT_NE(bitmap, 0u);
        ASSERT_EQ(SizeOf(bitmap).cx, expected.width());
        ASSERT_EQ(SizeOf(bitmap).cy, expected.height());
        HDC memory = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb want = expected.pixel(x, y);
                EXPECT_EQ(GetPixel(memory, x, y), RGB(qRed(want), qGreen(want), qBlue(want))) << x << "," << y;
            }
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
    }
    // The pixels cut short, a width past any screen, no rows: taken or refused as
    // the toolkit's reader takes or refuses them, and never read past their end.
    std::vector<uint8_t> cut = Bmp(4, 3, 24);
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> wide = Bmp(4, 3, 24);
    // Byte 21 is the top byte of the width field, making the width 0x7F000004.
    wide[21] = 0x7F;
    std::vector<uint8_t> empty = Bmp(4, 0, 24);
    for (const auto *bad : {&cut, &wide, &empty}) {
        const bool readable = !QImage::fromData(bad->data(), int(bad->size()), "BMP").isNull();
        // Bitmap and icon registration must each accept exactly what the toolkit's reader accepts.
        EXPECT_EQ(RegisterBitmapResource("BADBMP", bad->data(), bad->size()) != FALSE, readable);
        EXPECT_EQ(RegisterIconResource("BADBMP", bad->data(), bad->size()) != FALSE, readable);
    }
    // Pins the width case as one that must be refused.
    EXPECT_TRUE(QImage::fromData(wide.data(), int(wide.size()), "BMP").isNull());
}

TEST_F(GdiTest, MissingOrUnreadableResourcesAreRefused)
{
    const DWORD pixel = 0;
    struct Case {
        const char *what;
        HINSTANCE instance;
        LPCSTR name;
    };
    // Number 150 exists for the program, so the system case shows that the instance handle is part
    // of the lookup.
    ASSERT_TRUE(RegisterBitmapResource(MAKEINTRESOURCE(150), 1, 1, &pixel));
    const Case cases[] = {
        {"unknown number", kProgram, MAKEINTRESOURCE(9999)},
        {"unknown name", kProgram, "IDB_NONE"},
        {"program bitmap asked of the system", 0, MAKEINTRESOURCE(150)},
        {"null name", kProgram, nullptr},
    };
    for (const Case &c : cases) {
        // Clearing the error first proves LoadBitmapA sets ERROR_RESOURCE_NAME_NOT_FOUND itself.
        SetLastError(0);
        EXPECT_EQ(LoadBitmapA(c.instance, c.name), 0u) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND) << c.what;
    }
    const char garbage[] = "not a picture";
    EXPECT_FALSE(RegisterBitmapResource("BAD", garbage, sizeof garbage));
    // Refused: no width or height, null pixels, and garbage bytes under an empty name.
    EXPECT_FALSE(RegisterBitmapResource("BAD", 0, 0, &pixel));
    EXPECT_FALSE(RegisterBitmapResource("BAD", 2, 2, nullptr));
    EXPECT_FALSE(RegisterIconResource("", garbage, sizeof garbage));
    // 7 is none of the image types, so LoadImageA gives 0 even for an unregistered name.
    EXPECT_EQ(LoadImageA(kProgram, "BAD", 7, 0, 0, 0), 0u);
}

TEST_F(GdiTest, SizeGripIsASystemBitmap)
{
    // Instance 0 asks for the system's bitmap, which is 13 x 13.
    HBITMAP grip = LoadBitmapA(0, MAKEINTRESOURCE(OBM_SIZE));
    ASSERT_NE(grip, 0u);
    EXPECT_EQ(SizeOf(grip).cx, 13);
    EXPECT_EQ(SizeOf(grip).cy, 13);
    HDC memory = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(memory, grip);
    EXPECT_EQ(GetPixel(memory, 0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(memory, 12, 12), GetSysColor(COLOR_BTNFACE));
    // Strokes run from the bottom edge to the right edge.
    EXPECT_EQ(GetPixel(memory, 9, 12), GetSysColor(COLOR_BTNHIGHLIGHT));
    // Along the bottom row a highlight pixel is followed by a shadow pixel.
    EXPECT_EQ(GetPixel(memory, 10, 12), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetPixel(memory, 12, 9), GetSysColor(COLOR_BTNHIGHLIGHT));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(grip);
}

TEST_F(GdiTest, IconsAreSharedPerSizeAndKeepTransparency)
{
    // A transparent 32 x 32 picture with an opaque blue square over 8..23.
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            picture.setPixel(x, y, 0xFF0000FFu);
    QByteArray png = PngOf(picture);
    ASSERT_TRUE(RegisterIconResource(MAKEINTRESOURCE(128), png.constData(), size_t(png.size())));

    HICON icon = LoadIconA(kProgram, MAKEINTRESOURCE(128));
    ASSERT_NE(icon, 0u);
    // Loading the same icon again gives the same handle.
    EXPECT_EQ(LoadIconA(kProgram, MAKEINTRESOURCE(128)), icon);
    QImage full = IconImage(icon);
    EXPECT_EQ(full.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(full.pixel(0, 0)), 0);
    EXPECT_EQ(full.pixel(16, 16), 0xFF0000FFu);

    HICON small = HICON(LoadImageA(kProgram, MAKEINTRESOURCE(128), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    ASSERT_NE(small, 0u);
    // A 16 x 16 request gives its own handle, and LR_SHARED returns that same one for the same
    // size.
    EXPECT_NE(small, icon);
    EXPECT_EQ(HICON(LoadImageA(kProgram, MAKEINTRESOURCE(128), IMAGE_ICON, 16, 16, LR_SHARED)), small);
    EXPECT_EQ(IconImage(small).size(), QSize(16, 16));

    // Shared icons outlive DestroyIcon and DeleteObject; other handles are no icons.
    EXPECT_TRUE(DestroyIcon(icon));
    DeleteObject(icon);
    // The shared icon still gives its 32 x 32 picture after DestroyIcon and DeleteObject.
    EXPECT_EQ(IconImage(icon).size(), QSize(32, 32));
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    EXPECT_FALSE(DestroyIcon(bitmap));
    EXPECT_TRUE(IconImage(bitmap).isNull());
    DeleteObject(bitmap);
    // Instance 0 does not find the program's icon.
    EXPECT_EQ(LoadIconA(0, MAKEINTRESOURCE(128)), 0u);
}

TEST_F(GdiTest, CursorImagesComeFromTheCursorTable)
{
    // The name is tied to a system cursor; LoadCursorA and a shared LoadImageA give the same
    // handle.
    ASSERT_TRUE(RegisterCursorResource("IDC_DRAG", IDC_SIZEALL));
    HCURSOR drag = LoadCursorA(kProgram, "IDC_DRAG");
    ASSERT_NE(drag, 0u);
    EXPECT_EQ(HCURSOR(LoadImageA(kProgram, "IDC_DRAG", IMAGE_CURSOR, 0, 0, LR_SHARED)), drag);
}

} // namespace
} // namespace win
