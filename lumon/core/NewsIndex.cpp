#include "lumon/core/NewsIndex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lumon/core/EMemOp.h"
#include "lumon/core/FlatFile.h"
#include "lumon/core/SysTimeTable.h"
#include "lumon/core/UtilData.h"
#include "platform/win/File.h"
#include "platform/win/Process.h"
#include "platform/win/Text.h"
#include "platform/win/Time.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

int TypeOf(const NewsRecord &r)
{
    return int(r.TypeRead >> 1);
}

bool OfType(const NewsRecord &r, int type)
{
    return type == 0 || TypeOf(r) == type;
}

std::string_view TitleOf(const NewsRecord &r)
{
    return std::string_view(r.Title, strnlen(r.Title, sizeof r.Title));
}

// Reads at most `capacity` whole records of the index file; a missing file holds none.
int ReadIndexFile(const char *path, NewsRecord *records, int capacity)
{
    int h = FileOpen(path, "rb");
    if (h < 1)
        return 0;
    int count = FileGetSize(h) / int(sizeof(NewsRecord));
    if (count > capacity)
        count = capacity;
    if (count > 0)
        count = FileRead(h, records, sizeof(NewsRecord), count) / int(sizeof(NewsRecord));
    FileClose(h);
    return count < 0 ? 0 : count;
}

// Writes the records as the whole index file: into a file of this process beside
// it, then renamed over it in one step, so that the name always holds either the
// old index or the new one. The name is upper-cased as every open of the index
// makes it. False (the old file left as it was) when either step fails, also when
// the index file is read-only.
bool WriteIndexFile(const char *path, const NewsRecord *records, int count)
{
    const std::string target = GbkUpper(path);
    char temp[600];
    std::snprintf(temp, sizeof temp, "%s.%u.TMP", target.c_str(), unsigned(GetCurrentProcessId()));
    int h = FileOpen(temp, "wb");
    if (h < 1)
        return false;
    const int bytes = count * int(sizeof(NewsRecord));
    const bool written = (count == 0 || FileWrite(h, records, sizeof(NewsRecord), count) == bytes) &&
                         FileTruncate(h, bytes) == bytes;
    FileClose(h);
    if (written && MoveFileExA(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFileA(temp);
    return false;
}

// A message's text file: the text of an earlier message of the same id is stale
// once a new record takes the id.
void DeleteStaleText(int32_t id)
{
    char text[600];
    std::snprintf(text, sizeof text, "%sdata\\info\\%08d.txt", DataRoot, id);
    DeleteFileA(text);
}

// The news store: the indexes in memory by path, and the timer that writes them.
constexpr UINT_PTR kSaveTimer = 1;
constexpr DWORD kSaveIntervalMs = 1000;
constexpr char kStoreClass[] = "News Store Window";

struct StoredIndex {
    std::vector<NewsRecord> records;
    bool dirty = false;
};

struct NewsStore {
    bool open = false;
    HWND window = 0;
    bool timerArmed = false;
    bool everSaved = false;
    DWORD lastSave = 0;
    std::map<std::string, StoredIndex> indexes;
};

NewsStore &Store()
{
    static NewsStore store;
    return store;
}

// The stored index of the path, read from its file on first use.
StoredIndex &StoredFor(const char *path)
{
    NewsStore &store = Store();
    auto it = store.indexes.find(path);
    if (it != store.indexes.end())
        return it->second;
    StoredIndex &stored = store.indexes[path];
    stored.records.resize(NewsCapacity);
    stored.records.resize(size_t(ReadIndexFile(path, stored.records.data(), NewsCapacity)));
    return stored;
}

// Writes the store at once when the last write is a second old or more; else arms
// the timer that writes it when the second is over, once for every change that
// comes in the meantime.
void ScheduleSave()
{
    NewsStore &store = Store();
    if (!store.open || store.timerArmed)
        return;
    const DWORD since = GetTickCount() - store.lastSave;
    if (!store.everSaved || since >= kSaveIntervalMs || !store.window) {
        SaveNewsStore();
        return;
    }
    if (SetTimer(store.window, kSaveTimer, kSaveIntervalMs - since, nullptr))
        store.timerArmed = true;
    else
        SaveNewsStore();
}

LRESULT StoreProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == kSaveTimer) {
        KillTimer(hwnd, kSaveTimer);
        Store().timerArmed = false;
        SaveNewsStore();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void OpenNewsStore()
{
    NewsStore &store = Store();
    if (store.open)
        return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = StoreProc;
    wc.lpszClassName = kStoreClass;
    RegisterClassA(&wc);
    store.window = CreateWindowExA(WS_EX_TOOLWINDOW, kStoreClass, "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    store.open = true;
}

void CloseNewsStore()
{
    NewsStore &store = Store();
    if (!store.open)
        return;
    SaveNewsStore();
    if (store.window)
        DestroyWindow(store.window);
    store = NewsStore{};
}

bool NewsStoreOpen()
{
    return Store().open;
}

int SaveNewsStore()
{
    NewsStore &store = Store();
    int ok = 1;
    for (auto &[path, stored] : store.indexes) {
        if (!stored.dirty)
            continue;
        if (WriteIndexFile(path.c_str(), stored.records.data(), int(stored.records.size())))
            stored.dirty = false;
        else
            ok = 0;
    }
    store.lastSave = GetTickCount();
    store.everSaved = true;
    return ok;
}

int AddNewsRecords(const char *path, const NewsRecord *records, int count)
{
    if (!path || count <= 0)
        return 1;
    if (!Store().open) {
        TNewsIndex index(path, 1);
        if (!index.GetRecords())
            return 0;
        index.MakeRoom(std::min(count, NewsCapacity));
        for (int i = 0; i < count; ++i)
            index.Add(records[i], 1);
        return index.Save();
    }
    // What making room and adding one by one leave: the newest 3000 of the old
    // records followed by the new ones.
    StoredIndex &stored = StoredFor(path);
    for (int i = 0; i < count; ++i)
        DeleteStaleText(records[i].Id);
    std::vector<NewsRecord> &held = stored.records;
    held.insert(held.end(), records, records + count);
    if (held.size() > size_t(NewsCapacity))
        held.erase(held.begin(), held.end() - NewsCapacity);
    stored.dirty = true;
    ScheduleSave();
    return 1;
}

TNewsIndex::TNewsIndex(const char *path, int load)
{
    std::memset(m_Path, 0, sizeof m_Path);
    if (path)
        std::strncpy(m_Path, path, sizeof m_Path - 1);
    if (load)
        Load();
}

TNewsIndex::~TNewsIndex()
{
    Save();
    EMemFree(m_Records);
}

int TNewsIndex::Load()
{
    m_Dirty = 0;
    m_NewestId = -1;
    m_Count = 0;
    if (!m_Records) {
        m_Records = static_cast<NewsRecord *>(EMemAlloc(size_t(NewsCapacity) * sizeof(NewsRecord)));
        if (!m_Records)
            return 0;
        m_Capacity = NewsCapacity;
    }
    if (Store().open) {
        const StoredIndex &stored = StoredFor(m_Path);
        m_Count = int(std::min(stored.records.size(), size_t(m_Capacity)));
        std::copy_n(stored.records.begin(), m_Count, m_Records);
    } else {
        m_Count = ReadIndexFile(m_Path, m_Records, m_Capacity);
    }
    if (m_Count > 0)
        m_NewestId = m_Records[m_Count - 1].Id;
    return 1;
}

int TNewsIndex::Save()
{
    if (!m_Dirty || !m_Records)
        return 0;
    if (Store().open) {
        StoredIndex &stored = StoredFor(m_Path);
        stored.records.assign(m_Records, m_Records + m_Count);
        stored.dirty = true;
        ScheduleSave();
    } else if (!WriteIndexFile(m_Path, m_Records, m_Count)) {
        // What could not be written stays to be saved again.
        return 0;
    }
    m_Dirty = 0;
    return 1;
}

int TNewsIndex::GetNewestId() const
{
    return m_Count > 0 ? m_Records[m_Count - 1].Id : -1;
}

int TNewsIndex::GetLast(NewsRecord &record) const
{
    if (m_Count <= 0)
        return 0;
    record = m_Records[m_Count - 1];
    return 1;
}

int TNewsIndex::Add(const NewsRecord &record, int markDirty)
{
    if (!m_Records)
        return 0;
    if (m_Count >= m_Capacity) {
        std::memmove(static_cast<void *>(m_Records), m_Records + 1, size_t(m_Count - 1) * sizeof(NewsRecord));
        --m_Count;
    }
    m_NewestId = record.Id;
    DeleteStaleText(record.Id);
    m_Records[m_Count++] = record;
    if (markDirty)
        m_Dirty = 1;
    return 1;
}

int TNewsIndex::MakeRoom(int n)
{
    if (!m_Records || n < 0 || m_Count + n <= m_Capacity)
        return 0;
    int drop = m_Count + n - m_Capacity;
    if (drop > m_Count)
        drop = m_Count;
    std::memmove(static_cast<void *>(m_Records), m_Records + drop, size_t(m_Count - drop) * sizeof(NewsRecord));
    m_Count -= drop;
    m_Dirty = 1;
    return 1;
}

int TNewsIndex::List(int type, void *output, int maximum, int minId) const
{
    auto *out = static_cast<char *>(output);
    int n = 0;
    for (int i = 0; out && i < m_Count && n < maximum; ++i) {
        const NewsRecord &r = m_Records[i];
        if (OfType(r, type) && r.Id >= minId)
            std::memcpy(out + size_t(n++) * NewsListEntrySize, &r, NewsListEntrySize);
    }
    return n;
}

int TNewsIndex::FindByTitle(int type, const char *title, NewsRecord &record) const
{
    if (!title)
        return 0;
    for (int i = m_Count - 1; i >= 0; --i) {
        const NewsRecord &r = m_Records[i];
        if (OfType(r, type) && GbkEqualNoCase(TitleOf(r), title)) {
            record = r;
            return 1;
        }
    }
    return 0;
}

int TNewsIndex::MarkRead(int type, const char *line, NewsRecord &record)
{
    if (!line)
        return 0;
    for (int i = m_Count - 1; i >= 0; --i) {
        NewsRecord &r = m_Records[i];
        if (!OfType(r, type))
            continue;
        if (GbkEqualNoCase(NewsLineText(r.DateTime, r.Title, sizeof r.Title), line)) {
            r.TypeRead |= 1;
            m_Dirty = 1;
            record = r;
            Save();
            return 1;
        }
    }
    return 0;
}

std::string NewsLineText(uint32_t dateTime, const char *title, size_t titleSize)
{
    // The records carry no year: the current one is taken, so that a time moved
    // across a month or year end by the zone shift lands on a real date.
    SYSTEMTIME now;
    GetLocalTime(&now);
    const uint32_t date = dateTime & 0xFFFFF, hhmm = dateTime >> 20;
    PackedDateTime t =
        MakePackedDateTime(now.wYear, int(date % 10000 / 100), int(date % 100), int(hhmm / 100), int(hhmm % 100));
    ShiftPackedTimeByZone(0, 0, t);
    char text[160];
    std::snprintf(text, sizeof text, "%2d/%02d %2d:%02d %.*s", PackedMonth(t), PackedDay(t), PackedHour(t),
                  PackedMinute(t), int(strnlen(title, titleSize)), title);
    return text;
}

void MakeNewsIndexPath(char *path, size_t size)
{
    std::snprintf(path, size, "%sdata", DataRoot);
    win::CreateDirectoryA(path, nullptr);
    std::snprintf(path, size, "%sdata\\info", DataRoot);
    win::CreateDirectoryA(path, nullptr);
    std::snprintf(path, size, "%sdata\\info\\news.ntl", DataRoot);
}
