/*
 * Hands an order from the frame to the external order client. PrepareOrderClient runs first and
 * fills the three path globals from TRADING.INI; PlaceOrder caches its success in OrderBridgeReady
 * and retries it on each order until it succeeds. Each order then goes through InitOrderRequest,
 * the setters, BuildCommandLine and LaunchOrderClient, which starts the program from
 * OrderClientPath in OrderClientDir and keeps its handles in OrderProcess. FindWindowOfProcess
 * then finds a top-level window of that process, so the client can be restored and raised.
 */
#include "lumon/shell/OrderBridge.h"

#include <cstdio>
#include <cstring>

#include "lumon/core/DataIO.h"
#include "lumon/core/MarketData.h"
#include "lumon/shell/MFrame.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/Messages.h"
#include "platform/win/Profile.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"

using namespace win;

char OrderClientPath[MaxOrderProgramPath + 1] = {};
char OrderClientDir[MaxOrderProgramPath + 2] = {};
char OrderClientIniCopy[340] = {};
PROCESS_INFORMATION OrderProcess = {};

namespace {

// True only for a path that exists and is not a folder.
bool Exists(const char *path)
{
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file's last write, 0 when there is no such file.
uint64_t LastWriteTime(const char *path)
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    // The FILETIME's two halves joined into one 64-bit count, so two write times compare as plain
    // integers.
    return (uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
}

// One product family: the first four digits of a 6-digit code, the letters of its contract code
// and its exchange number. Exchange 3 writes a 3-digit year and month, the others 4 digits.
struct Product {
    const char *Prefix;
    const char *Letters;
    int Exchange;
    bool Parity; // the year also follows the parity of the code's third digit
};

constexpr Product Products[] = {
    {"0100", "cu", 1, false}, {"0101", "al", 1, false}, {"0107", "ru", 1, false}, {"0102", "fu", 1, false},
    {"0210", "a", 2, true},   {"0220", "a", 2, true},   {"0230", "b", 2, false},  {"0201", "m", 2, false},
    {"0203", "c", 2, false},  {"0310", "WT", 3, true},  {"0320", "WT", 3, true},  {"0311", "WS", 3, false},
    {"0305", "CF", 3, false}, {"0306", "CS", 3, false},
};

struct WindowSearch {
    DWORD ProcessId;
    HWND Window;
};

} // namespace

int PrepareOrderClient()
{
    char windows[MAX_PATH];
    if (GetWindowsDirectoryA(windows, sizeof windows) == 0)
        return 0;
    char exe[512];
    const DWORD length = GetPrivateProfileStringA("CONSIGN", "Exe0", "", exe, sizeof exe, TradingIni);
    // A path the hand-over would have to cut names another file: no program.
    if (length == 0 || length > DWORD(MaxOrderProgramPath))
        return 0;
    // The folder runs to the last separator; one at the very start counts as none.
    const char *cut = nullptr;
    for (const char *p = exe + 1; *p; ++p)
        if (*p == '\\' || *p == '/')
            cut = p;
    char dir[MaxOrderProgramPath + 2];
    const char *file = exe;
    if (cut) {
        // The folder keeps its trailing separator, so the settings path is the folder plus the
        // name with no separator added.
        std::snprintf(dir, sizeof dir, "%.*s", int(cut - exe + 1), exe);
        file = cut + 1;
    } else {
        // Without a separator, the program and its settings are looked up relative to the current
        // folder.
        std::strcpy(dir, ".\\");
    }
    // The settings file is named after the program without its extension; a
    // name of 4 characters or fewer, or one without an extension, is kept whole.
    char base[MaxOrderProgramPath + 1];
    size_t n = std::strlen(file);
    // "order.exe" has 9 characters and a dot at index 5, so n becomes 5 and base is "order";
    // "a.ex" has only 4 and stays whole.
    if (n > 4 && file[n - 4] == '.')
        n -= 4;
    std::snprintf(base, sizeof base, "%.*s", int(n), file);
    char ini[MaxOrderProgramPath * 2 + 8];
    // e.g. Exe0 "C:\trade\order.exe" gives dir "C:\trade\", ini "C:\trade\order.ini" and the copy
    // "<Windows folder>\order.ini".
    std::snprintf(ini, sizeof ini, "%s%s.ini", dir, base);
    char copy[sizeof OrderClientIniCopy];
    std::snprintf(copy, sizeof copy, "%s\\%s.ini", windows, base);
    // An empty FindProgramFile result counts as a missing program; returning here leaves both
    // settings files and the globals untouched.
    if (FindProgramFile(exe).empty() || !Exists(ini))
        return 0;
    // The order client saves into the file it started from: a copy newer than
    // the file here holds what a client that started from it saved, and is not
    // overwritten with the older file; it takes the two keys itself.
    const bool copyIsNewer = LastWriteTime(copy) > LastWriteTime(ini);
    // The file beside the program takes the two keys in both cases.
    WritePrivateProfileStringA("Config", "UseCmdLine", "1", ini);
    WritePrivateProfileStringA("Config", "Client Mode", "1", ini);
    if (copyIsNewer) {
        WritePrivateProfileStringA("Config", "UseCmdLine", "1", copy);
        WritePrivateProfileStringA("Config", "Client Mode", "1", copy);
    } else {
        // FALSE lets the copy replace an older copy already in the Windows folder.
        CopyFileA(ini, copy, FALSE);
    }
    // The globals change only on success. Exe0 was held to MaxOrderProgramPath characters, so the
    // path and its folder fit their buffers.
    std::strcpy(OrderClientPath, exe);
    std::strcpy(OrderClientDir, dir);
    std::strcpy(OrderClientIniCopy, copy);
    return 1;
}

void InitOrderRequest(OrderRequest *request)
{
    // Zeroing leaves OptA, OptD and Immediate at the values BuildCommandLine writes as empty
    // fields or 0.
    std::memset(request, 0, sizeof *request);
    request->Code = 1001;
    // -1 and a negative price are the unset values that BuildCommandLine writes as empty fields.
    request->Side = -1;
    request->FlagB = -1;
    request->FlagC = -1;
    request->Price = -1.0f;
}

void SetCode(OrderRequest *request, const char *contract)
{
    std::snprintf(request->Contract, sizeof request->Contract, "%s", contract);
}

void SetDirection(OrderRequest *request, int side) { request->Side = side; }

void SetPrice(OrderRequest *request, int price) { request->Price = float(price); }

int ToExchangeCode(const char *code6, char *out)
{
    out[0] = 0;
    if (!code6 || std::strlen(code6) != 6)
        return 0;
    for (int i = 0; i < 6; ++i)
        if (code6[i] < '0' || code6[i] > '9')
            return 0;
    const Product *product = nullptr;
    // The prefixes are distinct, so at most one entry matches.
    for (const Product &p : Products)
        if (std::strncmp(code6, p.Prefix, 4) == 0)
            product = &p;
    if (!product)
        return 0;
    // Year choice in June 2005: "010003" has month 3, which is before June, so it moves to 2006
    // and gives "cu0603". "021003" has an odd third digit like 2005 and its month has passed, so
    // it moves two years to "a0703". "022003" has an even third digit, so it takes 2006 and gives
    // "a0603". "031009" stays in 2005 and gives "WT509".
    const int month = (code6[4] - '0') * 10 + (code6[5] - '0');
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int current = now.wYear;
    int year = current;
    if (product->Parity) {
        if ((code6[2] - '0') % 2 != current % 2)
            ++year;
        if (month < now.wMonth && year == current)
            year += 2;
    } else if (month < now.wMonth) {
        ++year;
    }
    if (product->Exchange == 3)
        std::sprintf(out, "%s%03d", product->Letters, (year % 10) * 100 + month);
    else
        std::sprintf(out, "%s%04d", product->Letters, (year % 100) * 100 + month);
    // Every table entry yields at least five characters, so this returns 1 once a product is
    // found.
    return std::strlen(out) >= 5 ? 1 : 0;
}

int BuildCommandLine(OrderRequest *request, int callerWindow)
{
    // An unset value becomes an empty field. With lowBit set, only bit 0 of a set value is
    // written, as 0 or 1.
    auto optional = [](int32_t value, int32_t unset, bool lowBit) {
        std::string s;
        if (value != unset)
            s = std::to_string(lowBit ? (value & 1) : value);
        return s;
    };
    // The price goes as a truncated integer; a price of 0 or less leaves its field empty.
    const std::string price = request->Price > 0.0f ? std::to_string(int32_t(request->Price)) : std::string();
    // e.g. code 1001, contract "cu0603", Side 0, Price 41250, Immediate 0 and window 1234 give
    // "|1001|veve||cu0603||0|||41250||0|1234|4025|4026|".
    int n = std::snprintf(request->CommandLine, sizeof request->CommandLine,
                          "|%d|veve||%s|%s|%s|%s|%s|%s|%s|%d|%d|4025|4026|", request->Code, request->Contract,
                          optional(request->OptA, 0, false).c_str(), optional(request->Side, -1, true).c_str(),
                          optional(request->FlagB, -1, true).c_str(), optional(request->FlagC, -1, true).c_str(),
                          price.c_str(), optional(request->OptD, 0, false).c_str(), request->Immediate ? 1 : 0,
                          callerWindow);
    // snprintf returns the length it would have written, so a cut line records the length actually
    // stored.
    if (n >= int(sizeof request->CommandLine))
        n = int(sizeof request->CommandLine) - 1;
    request->Length = n;
    return n;
}

void LaunchOrderClient(OrderRequest *request, int callerWindow)
{
    BuildCommandLine(request, callerWindow);
    // The previous start's handles are closed before OrderProcess is reused, so each order leaves
    // at most one pair open.
    if (OrderProcess.hProcess)
        CloseHandle(OrderProcess.hProcess);
    if (OrderProcess.hThread)
        CloseHandle(OrderProcess.hThread);
    OrderProcess = {};
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // The request's own array serves as the writable command line that CreateProcessA takes. The
    // client runs in its own folder, beside its settings file.
    if (!CreateProcessA(OrderClientPath, request->CommandLine, nullptr, nullptr, FALSE, 0, nullptr, OrderClientDir,
                        &startup, &OrderProcess))
        OrderProcess = {};
}

BOOL FindWindowOfProcess(HWND window, LPARAM record)
{
    auto *search = reinterpret_cast<WindowSearch *>(record);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // A window of any other process continues the enumeration.
    if (process != search->ProcessId)
        return TRUE;
    search->Window = window;
    return FALSE;
}

void TMFrame::PlaceOrder(StockId stock, int buy)
{
    // A failed preparation is tried again on the next order.
    if (!OrderBridgeReady)
        OrderBridgeReady = uint8_t(PrepareOrderClient());
    if (!OrderBridgeReady)
        return;
    const StockStaticRecord *s = TDataIO::GetStock(stock);
    const int market = StockMarket(stock), index = StockIndex(stock);
    // The stock must have static data and a quote row in a loaded market; otherwise no order is
    // placed.
    if (!s || market >= MarketTable.Count || market >= MaxMarkets || !MarketTable.Markets[market] ||
        !MarketTable.Markets[market]->Quotes || index >= MarketTable.Markets[market]->StockCount)
        return;
    const RealQuoteRecord &q = MarketTable.Markets[market]->Quotes[index];
    // The hand-over reads a zero scale as 1000, as the order client expects.
    const uint32_t divisor = s->ScaleDivisor ? s->ScaleDivisor : 1000;
    char code[8] = {};
    std::memcpy(code, s->Code, sizeof s->Code);
    auto *request = new OrderRequest;
    InitOrderRequest(request);
    char contract[64];
    // A code outside the product table places no order.
    if (!ToExchangeCode(code, contract)) {
        delete request;
        return;
    }
    SetCode(request, contract);
    SetDirection(request, buy ? 0 : 1);
    // A buy is priced at the best ask and a sell at the best bid, both divided by the scale, e.g.
    // 41250000 / 1000 = 41250.
    SetPrice(request, int(uint32_t(buy ? q.Ask[0].Price : q.Bid[0].Price) / divisor));
    // The frame's window handle is passed as a 32-bit integer.
    LaunchOrderClient(request, int(uint32_t(Handle)));
    // A window kept from an earlier order that has since closed is forgotten, so it is looked for
    // again in the process just started.
    if (OrderWindow && !IsWindow(OrderWindow))
        OrderWindow = 0;
    if (!OrderWindow && OrderProcess.dwProcessId) {
        WindowSearch search{OrderProcess.dwProcessId, 0};
        EnumWindows(FindWindowOfProcess, LPARAM(&search));
        OrderWindow = search.Window;
    }
    if (OrderWindow) {
        // The client window is restored from minimized and raised, so the user sees the order.
        SendMessageA(OrderWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
        BringWindowToTop(OrderWindow);
    }
    // The request is freed once its command line has been handed to the new process.
    delete request;
}
