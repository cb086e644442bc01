// The WMC15 decoder: round trips through the test encoder, hand-made streams for
// the special codes, and every malformed input ending in its result code without
// touching memory outside the buffers (the buffers are sized exactly, so the
// address sanitizer sees any stray access).
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Wmc15Encoder.h"
#include "Wmc15Inputs.h"
#include "lumon/core/LCompress.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// Output capacity for one frame's decode. The frame test shows that only 16379 of these 16384
// bytes can be filled before the next code is read.
constexpr uint16_t kFrameCapacity = 16384;
// Preset into the length argument before each decode. A failing decode must leave it unchanged, so
// seeing any other value after an error shows the decoder wrote a length it had no business
// writing.
constexpr uint16_t kUntouched = 0xBEEF;

using wmc15::QuoteRecords;
using wmc15::RandomBytes;

// Builds n bytes by repeating a mix of multibyte and ASCII words chosen by the seed. The
// repetition gives the encoder long strings to reuse, and the "text frame" case expects codes of
// at least 12 bits from it.
ByteVector Text(size_t n, unsigned seed)
{
    static const char *const words[] = {"上证指数", "the ", "quote ", "成交量 ", "market ", "600000 ", "\r\n",
                                        "open ", "high ", "low ", "close ", "深证成指", "volume ", "amount "};
    return wmc15::Words(n, seed, words);
}

// Long runs of one byte (the code being defined, again and again), with a few
// changes of byte.
ByteVector Runs(size_t n)
{
    // Each byte is its index divided by 5000. For 16379 bytes that gives runs of 0, 1 and 2 of
    // 5000 bytes each, then 1379 bytes of 3 (index 4999 is 0, index 5000 is 1).
    ByteVector b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i / 5000);
    return b;
}

// A stream of hand-picked codes and widths after the magic.
ByteVector Raw(std::initializer_list<std::pair<unsigned, unsigned>> codes)
{
    // The five magic bytes go straight into the byte buffer, unpacked. Only the codes after them
    // go through Put at their given widths.
    wmc15::BitWriter w;
    for (char c : {'W', 'M', 'C', '1', '5'})
        w.Bytes().push_back(uint8_t(c));
    for (auto [code, width] : codes)
        w.Put(code, width);
    return w.Finish();
}

// Result of one decode. `length` keeps kUntouched unless the decoder wrote it, and `out` is
// trimmed to `length` only on kOk.
struct Outcome {
    uint16_t result;
    uint16_t length;
    ByteVector out;
};

// Decodes into a buffer of exactly `capacity` bytes from an input buffer of exactly
// its own size.
Outcome Decode(LCompress &lzw, const ByteVector &stream, uint16_t capacity)
{
    ByteVector in(stream);
    ByteVector out(capacity);
    uint16_t length = kUntouched;
    // The input length is passed as 16 bits. Callers keep streams at or below 65535 bytes, as the
    // round-trip test asserts, so the cast does not truncate.
    uint16_t result = lzw.Decompress(in.data(), uint16_t(in.size()), out.data(), capacity, &length);
    // On failure `out` keeps its full capacity, because `length` may hold no valid count.
    if (result == LCompress::kOk)
        out.resize(length);
    return {result, length, out};
}

TEST(LCompressTest, ExpandsWhatTheEncoderProduces)
{
    struct Case {
        const char *name;
        ByteVector data;
        wmc15::Options options;
        uint16_t capacity;
        unsigned minResets;
        unsigned minWidth;
    };
    // The minResets and minWidth columns confirm that the encoder really produced the resets and
    // wide codes each case is named for. Without that check, a case could pass without reaching
    // the decoder path it targets.
    const Case cases[] = {
        {"empty", {}, {}, kFrameCapacity, 0, 9},
        {"one byte", {0x41}, {}, kFrameCapacity, 0, 9},
        {"random frame", RandomBytes(16379, 1), {}, kFrameCapacity, 0, 14},
        {"text frame", Text(16379, 2), {}, kFrameCapacity, 0, 12},
        {"long runs", Runs(16379), {}, kFrameCapacity, 0, 9},
        {"quote records", QuoteRecords(16368, 3), {}, kFrameCapacity, 0, 10},
        {"resets every 100 codes", Text(16000, 4), {100, false, true}, kFrameCapacity, 20, 9},
        {"resets every code", Text(3000, 5), {1, false, true}, kFrameCapacity, 1000, 9},
        {"widening ahead of need", Text(16000, 6), {0, true, true}, kFrameCapacity, 0, 11},
        {"no end code", QuoteRecords(10000, 7), {0, false, false}, kFrameCapacity, 0, 10},
        {"full dictionary resets", RandomBytes(43500, 8), {}, 65535, 1, 16},
        {"largest text", Text(65530, 9), {}, 65535, 0, 13},
    };
    LCompress lzw;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wmc15::Stats stats;
        ByteVector stream = wmc15::Encode(c.data, c.options, &stats);
        // A larger stream could not be described by Decompress's 16-bit input length.
        ASSERT_LE(stream.size(), 65535u);
        EXPECT_GE(stats.resets, c.minResets);
        EXPECT_GE(stats.maxWidth, c.minWidth);
        Outcome o = Decode(lzw, stream, c.capacity);
        ASSERT_EQ(o.result, LCompress::kOk);
        EXPECT_EQ(o.length, c.data.size());
        EXPECT_TRUE(o.out == c.data);
    }
}

TEST(LCompressTest, SpecialCodesOfHandMadeStreams)
{
    struct Case {
        const char *name;
        ByteVector stream;
        std::string expected;
    };
    // Codes 256, 257 and 258 end, widen and reset. 259 is the first free code. In "code being
    // defined", 259 arrives before it exists, so it decodes as the previous string plus its own
    // first byte: "a" then "aa" gives "aaa". In "reset", 258 is read at 10 bits and the codes
    // after it are read at 9 bits again, and 259 is redefined as "cd".
    const Case cases[] = {
        {"end code alone", Raw({{256, 9}}), ""},
        {"code being defined", Raw({{'a', 9}, {259, 9}, {256, 9}}), "aaa"},
        {"defined string", Raw({{'a', 9}, {'b', 9}, {259, 9}, {260, 9}, {256, 9}}), "ababba"},
        {"widened codes", Raw({{'x', 9}, {257, 9}, {'y', 10}, {259, 10}, {257, 10}, {256, 11}}), "xyxy"},
        {"reset redefines codes and width",
         Raw({{'a', 9}, {'b', 9}, {257, 9}, {259, 10}, {258, 10}, {'c', 9}, {'d', 9}, {259, 9}, {256, 9}}),
         "ababcdcd"},
        {"no end code", Raw({{'h', 9}, {'i', 9}}), "hi"},
        {"end code before trailing bytes", Raw({{'o', 9}, {256, 9}, {0x1FF, 9}, {0x1FF, 9}}), "o"},
        {"nothing after the magic", Raw({}), ""},
    };
    LCompress lzw;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = Decode(lzw, c.stream, kFrameCapacity);
        ASSERT_EQ(o.result, LCompress::kOk);
        EXPECT_EQ(std::string(o.out.begin(), o.out.end()), c.expected);
    }
}

// A run of literals: after the first, each defines the next code, so 34764 of
// them fill the dictionary to its last slot and one more has nowhere to go.
ByteVector DictionaryOverflow(unsigned literals)
{
    wmc15::BitWriter w;
    for (char c : {'W', 'M', 'C', '1', '5'})
        w.Bytes().push_back(uint8_t(c));
    // The first literal defines nothing. Each later literal defines one code, so `literals` counts
    // the codes added. The literals cycle through a–z, and all of them stay 9 bits wide.
    w.Put('a', 9);
    for (unsigned i = 0; i < literals; ++i)
        w.Put('a' + i % 26, 9);
    w.Put(256, 9);
    return w.Finish();
}

TEST(LCompressTest, MalformedStreamsEndWithTheirResult)
{
    // One valid stream shared by the capacity cases and by the reuse check at the end.
    ByteVector good = wmc15::Encode(Text(2000, 10));
    // Eight 9-bit codes fill nine bytes; a tenth byte cannot hold the next code.
    ByteVector cut = Raw({{'a', 9}, {'b', 9}, {'c', 9}, {'d', 9}, {'e', 9}, {'f', 9}, {'g', 9}, {'h', 9}});
    cut.push_back(0xFF);
    ByteVector wrongMagic = good;
    // Index 4 is the fifth magic byte.
    wrongMagic[4] = '6';
    // Its long runs decode into strings longer than the 16000 bytes of room left, so the failure
    // comes inside a single string.
    ByteVector longRun = wmc15::Encode(Runs(16379));

    struct Case {
        const char *name;
        ByteVector stream;
        uint16_t capacity;
        uint16_t result;
    };
    // The width cases widen seven times to go from 9 to 16 bits. In "widened past 16 bits", an
    // eighth widen asks for 17 bits and is refused as kBadCode.
    const Case cases[] = {
        {"empty input", {}, kFrameCapacity, LCompress::kBadStream},
        {"magic cut short", {'W', 'M', 'C', '1'}, kFrameCapacity, LCompress::kBadStream},
        {"fifth magic byte differs", wrongMagic, kFrameCapacity, LCompress::kBadStream},
        {"code cut off by the end", cut, kFrameCapacity, LCompress::kBadStream},
        {"first code cut off", {'W', 'M', 'C', '1', '5', 0x30}, kFrameCapacity, LCompress::kBadStream},
        {"first code is widen", Raw({{257, 9}, {'a', 10}, {256, 10}}), kFrameCapacity, LCompress::kBadCode},
        {"first code is reset", Raw({{258, 9}, {'a', 9}, {256, 9}}), kFrameCapacity, LCompress::kBadCode},
        {"first code is a string", Raw({{259, 9}, {256, 9}}), kFrameCapacity, LCompress::kBadCode},
        {"first code after a reset is a string", Raw({{'a', 9}, {258, 9}, {300, 9}}), kFrameCapacity,
         LCompress::kBadCode},
        {"code beyond the one being defined", Raw({{'a', 9}, {'b', 9}, {261, 9}, {256, 9}}), kFrameCapacity,
         LCompress::kBadCode},
        {"code past the dictionary", Raw({{'a', 9}, {257, 9}, {257, 10}, {257, 11}, {257, 12}, {257, 13},
                                          {257, 14}, {257, 15}, {40000, 16}}),
         kFrameCapacity, LCompress::kBadCode},
        {"widened past 16 bits", Raw({{'a', 9}, {257, 9}, {257, 10}, {257, 11}, {257, 12}, {257, 13},
                                      {257, 14}, {257, 15}, {257, 16}, {'b', 17}}),
         kFrameCapacity, LCompress::kBadCode},
        {"dictionary fills to its last slot", DictionaryOverflow(34764), 65535, LCompress::kOk},
        {"dictionary overflows", DictionaryOverflow(34765), 65535, LCompress::kBadCode},
        {"output beyond the capacity", good, 1000, LCompress::kOutputFull},
        {"no room at all", good, 0, LCompress::kOutputFull},
        {"capacity below the reserve", good, 3, LCompress::kOutputFull},
        {"one string longer than the room", longRun, 16000, LCompress::kOutputFull},
        {"single byte into no room", Raw({{'a', 9}}), 0, LCompress::kOutputFull},
    };
    LCompress lzw;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = Decode(lzw, c.stream, c.capacity);
        EXPECT_EQ(o.result, c.result);
        if (c.result != LCompress::kOk) {
            // No error result writes the length.
            EXPECT_EQ(o.length, kUntouched);
        }
    }
    // The object stays usable after every error.
    Outcome o = Decode(lzw, good, kFrameCapacity);
    ASSERT_EQ(o.result, LCompress::kOk);
    EXPECT_TRUE(o.out == Text(2000, 10));
}

TEST(LCompressTest, FrameBufferHoldsAtMost16379BytesBeforeTheNextCode)
{
    LCompress lzw;
    ByteVector data = Text(16380, 11);
    // 16379 bytes and the end code fit; one byte more, and the end code that
    // follows is refused.
    EXPECT_EQ(Decode(lzw, wmc15::Encode(data.data(), 16379), kFrameCapacity).result, LCompress::kOk);
    EXPECT_EQ(Decode(lzw, wmc15::Encode(data), kFrameCapacity).result, LCompress::kOutputFull);
}

TEST(LCompressTest, DamagedStreamsNeverPassTheirBuffers)
{
    // A fixed seed makes any failing round repeat exactly.
    std::mt19937 rng(12);
    LCompress lzw;
    ByteVector clean = wmc15::Encode(Text(8000, 13), {300, false, true});
    for (int round = 0; round < 1500; ++round) {
        ByteVector stream = clean;
        int flips = 1 + int(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            // Flips land only after the 5-byte magic, so the damage reaches the code stream
            // instead of stopping at the magic check.
            size_t at = 5 + rng() % (stream.size() - 5);
            stream[at] ^= uint8_t(1u << (rng() % 8));
        }
        // Truncates to between 5 bytes and the full length: 5 + r % (size − 4) is at most size.
        stream.resize(5 + rng() % (stream.size() - 4));
        // Capacities up to 8999, often below the 8000 decoded bytes, so the kOutputFull path is
        // exercised too.
        uint16_t capacity = uint16_t(rng() % 9000);
        Outcome o = Decode(lzw, stream, capacity);
        EXPECT_TRUE(o.result == LCompress::kOk || o.result == LCompress::kOutputFull ||
                    o.result == LCompress::kBadStream || o.result == LCompress::kBadCode)
            << o.result;
        if (o.result == LCompress::kOk) {
            // A successful decode never reports more bytes than the buffer held.
            EXPECT_LE(o.length, capacity);
        }
    }
}

} // namespace
