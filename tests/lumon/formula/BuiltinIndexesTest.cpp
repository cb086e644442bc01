// The built-in indicators of the trend, oscillator, volume and band families:
// refused parameters and empty history, parameters that would reach past the
// buffers, the forced reference levels, CR's fixed averages drawn into the
// future, and drawing into a K-line pane.
#include <gtest/gtest.h>

#include <climits>

#include "BuiltinFixture.h"

namespace {

// id, line count, parameters that compute.
const BuiltinDef Sound[] = {
    {45, 3, {12, 26, 9}}, {42, 2, {5, 10, 4}}, {43, 4, {4}},       {44, 5, {3, 5, 8, 0, 0}},
    {48, 2, {3, 4}},      {87, 3, {6, 12, 24}}, {90, 2, {10, 6}},   {83, 1, {5}},
    {86, 3, {5, 3, 1}},   {81, 4, {3, 6, 12, 4}}, {163, 2, {5, 3}}, {362, 2, {4, 3}},
    {161, 2, {5}},        {162, 5, {5}},        {164, 2, {5, 3}},   {243, 2, {3}},
    {241, 2, {3}},        {242, 2, {3, 2}},     {125, 6, {4}},      {122, 3, {5, 0}},
};

// Builds count open/high/low/close rows from a walk starting at 1000. Each step is (i * 37 % 41) -
// 20, within -20..20; the high is raised by i % 5 and the low lowered by i % 3. For example, i = 0
// gives 1000, 1000, 980, 980, and i = 1 gives 980, 998, 979, 997.
std::vector<std::vector<uint32_t>> OhlcWalk(int count)
{
    std::vector<std::vector<uint32_t>> rows;
    uint32_t price = 1000;
    for (int i = 0; i < count; ++i) {
        uint32_t open = price;
        price = uint32_t(int(price) + (i * 37 % 41) - 20);
        rows.push_back({open, std::max(open, price) + uint32_t(i % 5), std::min(open, price) - uint32_t(i % 3), price});
    }
    return rows;
}

int CallsStartingWith(const std::vector<std::string> &calls, const std::string &prefix)
{
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const std::string &c) { return c.rfind(prefix, 0) == 0; }));
}

// Each refused case gets its own fixture and 30 bars, so one case's definition never carries into
// the next. Compute must fail, leave Computed false and draw nothing.
TEST(BuiltinIndexes, RefusedParametersAndEmptyHistoryComputeAndDrawNothing)
{
    struct Case {
        int id, lines;
        std::vector<int> params;
    } refused[] = {
        {45, 3, {12, 12, 9}},  {45, 3, {0, 26, 9}},  {45, 3, {12, 26, 0}}, {45, 3, {12, 101, 9}},
        {42, 2, {10, 5, 4}},   {42, 2, {0, 10, 4}},  {42, 2, {5, 40, 4}}, // p1 beyond the 30 bars
        {43, 4, {0}},          {43, 4, {30}},        {48, 2, {0, 4}},     {48, 2, {3, 0}},
        {87, 3, {1, 12, 24}},  {87, 3, {6, 101, 24}}, {87, 3, {6, 12, 0}}, {90, 2, {0, 6}},
        {83, 1, {0}},          {86, 3, {0, 3, 1}},   {163, 2, {0, 3}},    {362, 2, {0, 3}},
        {161, 2, {0}},         {162, 5, {0}},        {164, 2, {0, 3}},    {242, 2, {0, 2}},
        {242, 2, {3, 0}},      {122, 3, {0, 0}},
    };
    for (const Case &c : refused) {
        BuiltinFixture f;
        f.Define({{c.id, c.lines, c.params}});
        f.Ohlc(OhlcWalk(30));
        auto index = f.Make(c.id);
        ASSERT_TRUE(index) << c.id;
        EXPECT_FALSE(index->Compute()) << c.id << " " << c.params[0];
        EXPECT_FALSE(index->Computed);
        bool drawn = true;
        EXPECT_EQ(DrawRecorded(*index, drawn).size(), 0u) << c.id;
        EXPECT_FALSE(drawn);
    }
    // No Ohlc rows are written here: even parameters that compute elsewhere fail on empty history.
    for (const BuiltinDef &d : Sound) {
        BuiltinFixture f;
        f.Define({d});
        auto index = f.Make(d.id);
        ASSERT_TRUE(index) << d.id;
        EXPECT_FALSE(index->Compute()) << "empty history " << d.id;
        bool drawn = true;
        EXPECT_EQ(DrawRecorded(*index, drawn).size(), 0u) << d.id;
    }
}

// Parameters from a damaged or hostile parameter table never reach past a
// buffer (the sanitizer build watches) and leave the lines without values.
TEST(BuiltinIndexes, ExtremeParametersStayInsideTheBuffers)
{
    const int extremes[] = {INT_MAX, INT_MIN, -1000000, 1000000, -1};
    BuiltinFixture f;
    f.Ohlc(OhlcWalk(20));
    for (const BuiltinDef &d : Sound) {
        for (int x : extremes) {
            // One parameter at a time takes each extreme while the others keep their sound values.
            // A set that is refused is skipped; one that computes must also draw.
            for (size_t k = 0; k < d.params.size(); ++k) {
                std::vector<int> params = d.params;
                params[k] = x;
                f.Define({{d.id, d.lines, params}});
                auto index = f.Make(d.id);
                ASSERT_TRUE(index);
                if (!index->Compute())
                    continue;
                bool drawn = false;
                DrawRecorded(*index, drawn);
                EXPECT_TRUE(drawn) << d.id;
            }
        }
    }
}

TEST(BuiltinIndexes, ForcedReferenceLevels)
{
    struct Case {
        int id;
        std::vector<float> levels;
    } cases[] = {
        {87, {20, 50, 80}}, {90, {20, 50, 80}}, {83, {-100, 0, 100}}, {86, {0}},
        {81, {0}},          {163, {75, 25}},    {45, {0}},             {242, {0}},
    };
    for (const Case &c : cases) {
        BuiltinFixture f;
        // The sound definition for the id supplies the parameters, so only the forced levels
        // differ between cases.
        const BuiltinDef *d = std::find_if(std::begin(Sound), std::end(Sound),
                                           [&](const BuiltinDef &s) { return s.id == c.id; });
        f.Define({*d});
        f.Ohlc(OhlcWalk(30));
        // A reference-line record for the slots would be overridden.
        auto index = f.Make(c.id);
        ASSERT_TRUE(index && index->Compute()) << c.id;
        for (size_t k = 0; k < c.levels.size(); ++k) {
            // Each listed slot must be shown and hold exactly its level after Compute.
            EXPECT_EQ(index->RefShown[k], 1) << c.id;
            EXPECT_EQ(index->RefLevel[k], c.levels[k]) << c.id;
        }
    }
}

TEST(BuiltinIndexes, CrAveragesAreFixedAndDrawnIntoTheFuture)
{
    BuiltinFixture f;
    // Parameters 1 to 4 are given as 1, 2, 3, 4, yet after Compute they read 10, 20, 40, 62.
    f.Define({{162, 5, {3, 1, 2, 3, 4}}});
    f.Ohlc(OhlcWalk(80));
    auto index = f.Make(162);
    ASSERT_TRUE(index && index->Compute());
    const int32_t *p = index->CurrentParams();
    EXPECT_EQ(std::vector<int>(p + 1, p + 5), (std::vector<int>{10, 20, 40, 62}));
    // The 10-bar average of the last 10 CR values sits 4 bars after the last.
    double sum = 0;
    for (int i = 70; i < 80; ++i)
        sum += index->Lines[0][i];
    EXPECT_NEAR(index->Lines[1][79 + 4], sum / 10, 1e-3);
    // The first value comes at 3 + 10 - 1 + 4 = 16 (a CR window of 3, an average of 10, a shift of
    // 4), so index 15 is still NoValue.
    EXPECT_EQ(index->Lines[1][3 + 10 - 1 + 4 - 1], NoValue);
    EXPECT_NE(index->Lines[1][3 + 10 - 1 + 4], NoValue);
    EXPECT_NE(index->Lines[4][79 + 30], NoValue);

    // 53 bars fit; with the last 53 shown, the value range covers values that
    // exist only after the last record.
    index->Lines[4][79 + 30] = 1e6f;
    // 27 is 80 - 53, the first of the last 53 records.
    index->SetViewState(5, 1, 53, 27);
    bool drawn = false;
    auto calls = DrawRecorded(*index, drawn);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(index->Capacity, 53);
    EXPECT_EQ(index->VisibleCount, 53 + 30);
    EXPECT_EQ(index->ValueMax, 1e6f);
    EXPECT_GT(CallsStartingWith(calls, "LineTo("), 0);
}

TEST(BuiltinIndexes, EachDrawsIntoAPane)
{
    for (const BuiltinDef &d : Sound) {
        BuiltinFixture f;
        f.Define({d});
        f.Ohlc(OhlcWalk(60));
        auto index = f.Make(d.id);
        ASSERT_TRUE(index && index->Compute()) << d.id;
        // Ids 44, 122 and 125 draw into the K-line pane; every other id has its own sub-pane.
        EXPECT_EQ(index->SubPane, d.id != 44 && d.id != 122 && d.id != 125) << d.id;
        // Shows all 60 bars from record 0.
        index->SetViewState(3, 1, 60, 0);
        bool drawn = false;
        auto calls = DrawRecorded(*index, drawn);
        EXPECT_TRUE(drawn) << d.id;
        EXPECT_GT(CallsStartingWith(calls, "LineTo("), 20) << d.id;
        if (d.id == 45) { // the MACD sticks around zero
            EXPECT_GT(CallsStartingWith(calls, "MoveToEx("), 40);
        }
    }
}

} // namespace
