// The order client's close: the pre-orders and the seven list layouts written
// to the settings file through the private-profile engine, into a new file and
// over the file of an earlier save (goal: a first save of 1,000 pre-orders
// within 50 ms in Release); and the pre-orders' load at the next start.
// bench-deps: consign_pages
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>

#include "consign/pages/ListLayout.h"
#include "consign/pages/PreOrderStore.h"
#include "platform/win/Profile.h"

namespace {

std::string SettingsFile()
{
    return (std::filesystem::temp_directory_path() / "bench_consign_close.ini").string();
}

std::list<COrderRecord> PreOrders(int count)
{
    std::list<COrderRecord> orders;
    for (int i = 0; i < count; ++i) {
        COrderRecord o{};
        std::snprintf(o.customer, sizeof o.customer, "%08d", 10000000 + i % 50);
        std::snprintf(o.contract, sizeof o.contract, "cu25%02d", i % 12 + 1);
        std::snprintf(o.price, sizeof o.price, "%d", 70000 + i % 10000); // five digits, as the field holds
        std::snprintf(o.tradeCode, sizeof o.tradeCode, "TC%04d", i % 100);
        o.volume = i % 20 + 1;
        o.flags = static_cast<win::BYTE>(i & 15);
        orders.push_back(o);
    }
    return orders;
}

// The close's save: the pre-orders and the seven layouts gathered in one writer
// and written with one commit, as the order client's close makes them.
void SaveAtClose(const std::string &file, const std::list<COrderRecord> &orders)
{
    int order[MAX_LAYOUT_COLUMNS], widths[MAX_LAYOUT_COLUMNS];
    for (int i = 0; i < MAX_LAYOUT_COLUMNS; ++i) {
        order[i] = MAX_LAYOUT_COLUMNS - 1 - i;
        widths[i] = 60 + i;
    }
    win::ProfileWriter writer(file.c_str());
    SavePreOrderList(writer, "8001", orders);
    for (const ListLayoutKey &key : ListLayoutKeys)
        WriteListLayout(writer, key.name, order, widths, key.columns);
    writer.Commit();
}

// Argument: the number of pre-orders. The first save goes into a settings file
// that does not exist yet (removed before each round, untimed).
void BM_FirstSaveAtClose(benchmark::State &state)
{
    const std::string file = SettingsFile();
    const std::list<COrderRecord> orders = PreOrders(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(file);
        state.ResumeTiming();
        SaveAtClose(file, orders);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_FirstSaveAtClose)->Arg(1000)->Unit(benchmark::kMillisecond);

// A save over the file of the save before, whose pre-orders all differ: two
// lists taken in turn, their prices apart.
void BM_ChangedSaveAtClose(benchmark::State &state)
{
    const std::string file = SettingsFile();
    std::list<COrderRecord> lists[2] = {PreOrders(static_cast<int>(state.range(0))),
                                        PreOrders(static_cast<int>(state.range(0)))};
    for (COrderRecord &o : lists[1])
        std::snprintf(o.price, sizeof o.price, "%d", 80000 + o.volume % 20);
    std::filesystem::remove(file);
    SaveAtClose(file, lists[1]);
    int turn = 0;
    for (auto _ : state)
        SaveAtClose(file, lists[turn++ & 1]);
    std::filesystem::remove(file);
}
BENCHMARK(BM_ChangedSaveAtClose)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LoadPreOrders(benchmark::State &state)
{
    const std::string file = SettingsFile();
    SavePreOrderList(file.c_str(), "8001", PreOrders(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::list<COrderRecord> loaded;
        int number = 1;
        benchmark::DoNotOptimize(LoadPreOrderList(file.c_str(), "8001", loaded, number));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadPreOrders)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
