/*
 * Finds and reads the order client's settings file, a Windows profile file, through the profile
 * functions. GetSettingsPath picks the copy in the Windows directory or else the one in the
 * current directory, and MirrorSettingsFile later copies the file in use over the other. Start-up
 * reads the client mode and the start keys, with a few write-backs. LoadConnectionSettings builds
 * a server group's login record, and ConvertOldLayouts runs the two layout conversions in order;
 * the first leaves the [Login] ServerCount key and the Server%d sections that the second reads.
 */
#include "consign/session/ConsignSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "consign/session/ConsignState.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"

using namespace win;

const char CONSIGN_PRODUCT_CODE[] = "20261210-0505-000003";

namespace {

int ReadInt(const char *section, const char *key, int defaultValue, const char *path)
{
    return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, path));
}

// Reads into a 128-byte buffer, so a longer value comes back cut to 127 characters; a missing key
// gives the default.
CString ReadText(const char *section, const char *key, const char *defaultValue, const char *path,
                 DWORD size = 128)
{
    char buffer[128];
    GetPrivateProfileStringA(section, key, defaultValue, buffer, size, path);
    return CString(buffer);
}

// Writes straight into a 128-byte record field, with an empty default.
void ReadText(const char *section, const char *key, const char *path, char (&out)[128])
{
    GetPrivateProfileStringA(section, key, "", out, sizeof out, path);
}

// The first character of a [Config] value: the default's first character when the key is missing,
// but 0 when the key is there and empty.
char FirstChar(const char *key, const char *defaultValue, const char *path)
{
    return ReadText("Config", key, defaultValue, path)[0];
}

bool CanRead(const CString &path)
{
    // The file is opened only to learn whether it can be read, then closed. The write sharing lets
    // a file that another program holds open for writing still count as readable.
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

CString Numbered(const char *format, int n)
{
    CString text;
    text.Format(format, n);
    return text;
}

// The server-group dialog keeps at most this many groups; a larger count in an
// old file is damage, not groups to convert.
constexpr int kMaxServerGroups = 20;

// The two places of the settings file, the Windows directory's ("%s\%s") and
// the current directory's (".\%s"); false when the Windows directory cannot be
// read.
bool SettingsPlaces(CString &inWindows, CString &local)
{
    char module[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(0, module, sizeof module);
    // A zero length (failure) and a full buffer (a path that may have been cut) both give an empty
    // name, which leaves the file name as just ".ini".
    CString name(module, static_cast<int>(length < sizeof module ? length : 0));
    // Takes the later of the two separators; with neither, ReverseFind's -1 makes Mid(0) keep the
    // whole name. For example C:\Tools\consign.exe gives consign.exe, and cutting at the last dot
    // then gives consign.ini.
    const int slash = name.ReverseFind('/') > name.ReverseFind('\\') ? name.ReverseFind('/')
                                                                      : name.ReverseFind('\\');
    name = name.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    if (dot >= 0)
        name = name.Left(dot);
    name += ".ini";

    char windows[MAX_PATH * 4];
    const UINT windowsLength = GetWindowsDirectoryA(windows, sizeof windows);
    // 0 means failure, and a length as large as the buffer means the directory did not fit.
    if (windowsLength == 0 || windowsLength >= sizeof windows)
        return false;
    inWindows.Format("%s\\%s", windows, static_cast<LPCTSTR>(name));
    local.Format(".\\%s", static_cast<LPCTSTR>(name));
    return true;
}

} // namespace

BOOL GetSettingsPath(CString &path)
{
    CString inWindows, local;
    if (!SettingsPlaces(inWindows, local)) {
        MessageBoxA(0, "获取系统目录出错!", ProgramName(), MB_OK);
        return FALSE;
    }
    // The Windows directory's copy wins when both copies can be read.
    CString candidate = inWindows;
    if (!CanRead(candidate)) {
        candidate = local;
        if (!CanRead(candidate)) {
            MessageBoxA(0, "配置文件无法读取，请检查系统目录和当前目录下配置文件是否存在!", ProgramName(),
                        MB_OK);
            return FALSE;
        }
    }
    path = candidate;
    return TRUE;
}

void MirrorSettingsFile(const char *path)
{
    CString inWindows, local;
    if (!path || !*path || !SettingsPlaces(inWindows, local))
        return;
    const CString used(path);
    CString other;
    // The comparison is on exact text, so only the two forms that SettingsPlaces builds are
    // mirrored; any other path is left alone.
    if (used == inWindows)
        other = local;
    else if (used == local)
        other = inWindows;
    else
        return;
    const DWORD attributes = GetFileAttributesA(other);
    // The other place must already hold a file: a missing one is not created, and a directory of
    // that name is skipped.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    // FALSE lets the copy overwrite the existing file.
    CopyFileA(used, other, FALSE);
}

BYTE ReadClientMode(const char *path, bool handOver, bool remember)
{
    const int mode = ReadInt("Config", "Client Mode", 0, path);
    // A hand-over start takes Client Mode as it stands: nonzero gives 7 and 0 gives 1.
    if (handOver)
        return mode != 0 ? 7 : 1;
    // When Client Mode or UseCmdLine is 0, the file cannot hold the hand-over's pair of 1s, so
    // Client Mode is the desk's own and is stored as its own mode. The write happens only when
    // remember is set and the stored text differs, so repeated starts do not rewrite the file.
    if (mode == 0 || ReadInt("Config", "UseCmdLine", 0, path) == 0) {
        // The hand-over writes both as 1: these are the desk's own.
        const char *own = mode != 0 ? "1" : "0";
        char stored[8] = {};
        GetPrivateProfileStringA("Config", "Own Client Mode", "", stored, sizeof stored, path);
        if (remember && std::strcmp(stored, own) != 0)
            WritePrivateProfileStringA("Config", "Own Client Mode", own, path);
        return mode != 0 ? 7 : 1;
    }
    // Both are nonzero, as a hand-over leaves them, so the stored own mode decides: Own Client
    // Mode 0 gives 1. With nothing stored, the -1 default gives 7, the same result as Client Mode
    // nonzero.
    const int own = ReadInt("Config", "Own Client Mode", -1, path);
    if (own < 0)
        return 7;
    return own != 0 ? 7 : 1;
}

void ReadStartSettings(const char *path, ConsignStartSettings &s)
{
    s.randomKey = ReadInt("Config", "RandomKey", 1, path);
    char clear[80];
    GetPrivateProfileStringA("Config", "ClearAllAfterOrder", "", clear, sizeof clear, path);
    // A missing or empty value is written back as 1 so that the file shows the default; any number
    // other than 0 turns the option on.
    if (clear[0] == 0) {
        WritePrivateProfileStringA("Config", "ClearAllAfterOrder", "1", path);
        s.clearAllAfterOrder = 1;
    } else {
        s.clearAllAfterOrder = std::atoi(clear) != 0 ? 1 : 0;
    }
    // The file holds seconds; 3 becomes 3000 ms.
    s.quoteRefreshMs = ReadInt("Config", "HQRefurbisgTime", 0, path) * 1000;
    const int red = ReadInt("HQColor", "Read", 0, path);
    const int green = ReadInt("HQColor", "Green", 0, path);
    const int blue = ReadInt("HQColor", "Blue", 0, path);
    // Packed as a COLORREF with red in the low byte; each part keeps only its low 8 bits, so 300
    // becomes 44.
    s.quoteColor = COLORREF(red & 0xFF) | (COLORREF(green & 0xFF) << 8) | (COLORREF(blue & 0xFF) << 16);
    // Written at every start, whether or not it changed.
    WritePrivateProfileStringA("version", "version", CONSIGN_PRODUCT_CODE, path);
    s.hotKey = ReadInt("Config", "热键", 123, path);
    s.hotKeyModifiers = ReadInt("Config", "热键状态", 0, path);
    // The wait holds the whole program: a negative value is no wait, and no
    // value holds it longer than two minutes.
    s.transferWaitMs = std::clamp(ReadInt("Config", "YQZZWaitingTime", 8000, path), 0, MAX_TRANSFER_WAIT_MS);
    s.keyBuy = FirstChar("买入", "1", path);
    s.keySell = FirstChar("卖出", "3", path);
    s.keyOpen = FirstChar("开仓", "1", path);
    s.keyClose = FirstChar("平仓", "3", path);
    s.keyCloseToday = FirstChar("平今", "2", path);
    s.keySpeculation = FirstChar("投机", "1", path);
    s.keyHedge = FirstChar("保值", "3", path);
    s.batchVerify = ReadInt("Config", "PLVerify", 1, path);
    // The defaults are 1 to 5 for the first five keys and 0 for SHSKIP.
    static const char *const kSequenceKeys[6] = {"MM", "SL", "JG", "KP", "TB", "SHSKIP"};
    static const int kSequenceDefaults[6] = {1, 2, 3, 4, 5, 0};
    for (int i = 0; i < 6; ++i)
        s.sequence[i] = ReadInt("Order Cequence", kSequenceKeys[i], kSequenceDefaults[i], path);
    s.autoFlushOrder = ReadInt("Config", "AutoFlushOrder", 0, path);
    s.autoFlushQueryOrder = ReadInt("Config", "AutoFlushQOrder", 0, path);
    s.autoFlushFund = ReadInt("Config", "AutoFlushFund", 0, path);
    s.autoFlushPosition = ReadInt("Config", "AutoFlushPosition", 0, path);
    s.autoFlushDeal = ReadInt("Config", "AutoFlushDeal", 0, path);
    // A missing key gives the default text; the value is cut to fit the 80-byte field.
    GetPrivateProfileStringA("Config", "custom", "岫云砚川", s.custom, sizeof s.custom, path);
    // Only exactly 1 turns it on; 2 or -1 give 0.
    s.systemModal = ReadInt("Config", "SysModal", 0, path) == 1 ? 1 : 0;
}

void BuildOrderSequence(const int numbers[5], OrderFocusEntry sequence[5])
{
    // Each field's input and label ids; the order member is filled from numbers below.
    static const OrderFocusEntry kFields[5] = {
        {0, 1236, 1039}, // direction
        {0, 1004, 1042}, // quantity
        {0, 1005, 1041}, // price
        {0, 1237, 1040}, // open/close
        {0, 1238, 1043}, // hedge
    };
    for (int i = 0; i < 5; ++i) {
        sequence[i] = kFields[i];
        sequence[i].order = numbers[i];
    }
    // Exchange sort: after pass i, position i holds the smallest number from i onward, and a swap
    // happens only on a strictly larger number, so equal numbers never trade places. For example
    // numbers 3, 1, 2, 5, 4 give quantity, price, direction, hedge, open/close.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 5; ++j)
            if (sequence[i].order > sequence[j].order) {
                const OrderFocusEntry swap = sequence[i];
                sequence[i] = sequence[j];
                sequence[j] = swap;
            }
}

void LoadConnectionSettings(const char *path, int group, const char *customer, const char *password,
                            const char *identityPassword, ConnectionSettings &c)
{
    // Zeroing first gives every text field its terminator and leaves a disabled server slot with
    // port 0 and an empty address. snprintf cuts the typed texts to 127 characters, and a null one
    // becomes empty.
    std::memset(&c, 0, sizeof c);
    std::snprintf(c.customer, sizeof c.customer, "%s", customer ? customer : "");
    std::snprintf(c.password, sizeof c.password, "%s", password ? password : "");
    std::snprintf(c.identityPassword, sizeof c.identityPassword, "%s",
                  identityPassword ? identityPassword : "");
    c.proxyInUse = ReadInt("Login", "ProxyInuse", 0, path);
    ReadText("Login", "ProxyIP", path, c.proxyAddress);
    // Defaults to 1080 when missing; the cast to WORD keeps only the low 16 bits of a larger
    // number.
    c.proxyPort = static_cast<WORD>(ReadInt("Login", "ProxyPort", 1080, path));
    ReadText("Login", "ProxyUserName", path, c.proxyUser);
    ReadText("Login", "ProxyPassword", path, c.proxyPassword);

    const CString section = Numbered("ServerGroup%d", group);
    const int first = ReadInt(section, "FirstServer", 1, path);
    static const int kOrders[3][3] = {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}};
    // FirstServer picks the rotation: 2 gives 2, 3, 1 and 3 gives 3, 1, 2, while 1, a missing key
    // or any other value gives 1, 2, 3.
    const int *order = kOrders[first == 2 ? 1 : first == 3 ? 2 : 0];
    for (int i = 0; i < 3; ++i) {
        // Slot i is filled from server k's keys, so with FirstServer 3 slot 0 reads UseServer3,
        // Server3Port and Server3IP.
        const int k = order[i];
        ServerSlot &slot = c.servers[i];
        slot.enabled = ReadInt(section, Numbered("UseServer%d", k), 0, path);
        if (slot.enabled) {
            slot.port = static_cast<WORD>(ReadInt(section, Numbered("Server%dPort", k), 0, path));
            GetPrivateProfileStringA(section, Numbered("Server%dIP", k), "", slot.address,
                                     sizeof slot.address, path);
        }
    }
    c.identityInUse = ReadInt(section, "UseValidate", 0, path);
    ReadText(section, "ValidateIP", path, c.identityAddress);
    c.identityPort = static_cast<WORD>(ReadInt(section, "ValidatePort", 0, path));
    ReadText(section, "ValidateDll", path, c.identityLibrary);
}

namespace {

// A write of the conversions; false when the file refused it.
bool Put(const char *section, const char *key, const char *value, const char *path)
{
    // A null value deletes the key and a null key deletes the whole section, which is how the
    // conversions remove old entries.
    return WritePrivateProfileStringA(section, key, value, path) != FALSE;
}

} // namespace

// Every new key is written before any old one goes, and the old layout's mark
// ([Config] ServerSelect) goes only when all of them are written: a write that
// fails leaves the old layout whole, to be converted at the next start.
BOOL ConvertFirstLayout(const char *path)
{
    // No ServerSelect in [Config] means this layout is absent or already converted: the -1 default
    // ends the call at once with success.
    const int select = ReadInt("Config", "ServerSelect", -1, path);
    if (select < 0)
        return TRUE;
    struct Move {
        CString fromKey, toSection, toKey;
    };
    std::vector<Move> moves = {
        {"SaveName", "Login", "SaveName"},       {"LoginName", "Login", "LoginName"},
        {"Proxy Mode", "Login", "Proxy Mode"},   {"Proxy Addr", "Login", "Proxy Addr"},
        {"Proxy Port", "Login", "Proxy Port"},   {"Server Name", "Server1", "ServerName"},
        {"TCP Host", "Server1", "ServerIP"},     {"TCP Port", "Server1", "ServerPort"},
    };
    // Server1 comes from the unnumbered keys. Each numbered TCP Host from 1 upward, up to the
    // first empty one, adds a Server section one number higher and adds one to the count: TCP
    // Host1 and TCP Host2 give Server2 and Server3 and a count of 3.
    int count = 1;
    for (int k = 1;; ++k) {
        const CString host = Numbered("TCP Host%d", k);
        if (ReadText("Config", host, "", path).IsEmpty())
            break;
        const CString target = Numbered("Server%d", k + 1);
        moves.push_back({host, target, "ServerIP"});
        moves.push_back({Numbered("Server Name%d", k), target, "ServerName"});
        moves.push_back({Numbered("TCP Port%d", k), target, "ServerPort"});
        ++count;
    }
    // An old key that is missing is written as an empty value, and the first failed write stops
    // the call before anything is removed.
    for (const Move &m : moves)
        if (!Put(m.toSection, m.toKey, ReadText("Config", m.fromKey, "", path), path))
            return FALSE;
    // The select number is kept as read. Removing [Config] ServerSelect marks this conversion
    // done, so it comes only after every write has succeeded.
    if (!Put("Login", "ServerCount", Numbered("%d", count), path) ||
        !Put("Login", "ServerSelect", Numbered("%d", select), path) || !Put("Config", "ServerSelect", nullptr, path))
        return FALSE;
    // An old key that stays behind is never read again.
    for (const Move &m : moves)
        Put("Config", m.fromKey, nullptr, path);
    return TRUE;
}

// The server groups are written first from the old sections; then the proxy keys,
// whose "ProxyInuse" marks the layout as converted; the old keys and sections go
// last.
BOOL ConvertSecondLayout(const char *path)
{
    // A ProxyInuse key, even one holding 0, means this layout is already converted.
    if (!ReadText("Login", "ProxyInuse", "", path).IsEmpty())
        return TRUE;
    // The converted mode is never empty: an empty ProxyInuse is what marks a file
    // still to convert, and a second conversion would overwrite the server groups
    // with the defaults of sections already removed.
    CString mode = ReadText("Login", "Proxy Mode", "0", path);
    if (mode.IsEmpty())
        mode = "0";
    const CString address = ReadText("Login", "Proxy Addr", "", path);
    const CString port = ReadText("Login", "Proxy Port", "", path);

    struct OldKey {
        const char *name;
        const char *defaultValue;
    };
    static const OldKey kOld[15] = {
        {"ServerName", ""},   {"ValidateDefaultIP", "0"}, {"ValidateUsePassword", "0"},
        {"ValidateDll", ""},  {"UseValidate", "0"},       {"ValidateIP", ""},
        {"ValidatePort", ""}, {"ServerIP", ""},           {"ServerPort", ""},
        {"UseServer1", ""},   {"ServerIP1", ""},          {"ServerPort1", ""},
        {"UseServer2", ""},   {"ServerIP2", ""},          {"ServerPort2", ""}};
    // ServerCount, whether written by the first conversion or already in the file, bounds the
    // Server%d sections that are read; a missing key gives 0, and then no groups are converted.
    int count = ReadInt("Login", "ServerCount", 0, path);
    if (count > kMaxServerGroups)
        count = kMaxServerGroups;
    for (int n = 1; n <= count; ++n) {
        const CString oldSection = Numbered("Server%d", n);
        CString value[15];
        for (int i = 0; i < 15; ++i)
            value[i] = ReadText(oldSection, kOld[i].name, kOld[i].defaultValue, path);
        const CString group = Numbered("ServerGroup%d", n);
        bool ok = true;
        // The first seven keys keep their names, and the rest are renamed. ServerIP and ServerPort
        // become server 1, which is always enabled, and ServerIP1/ServerPort1 and
        // ServerIP2/ServerPort2, each with its UseServer key, become servers 2 and 3. FirstServer
        // starts at 1.
        for (int i = 0; i < 7; ++i)
            ok = ok && Put(group, kOld[i].name, value[i], path);
        ok = ok && Put(group, "FirstServer", "1", path) && Put(group, "UseServer1", "1", path) &&
             Put(group, "Server1IP", value[7], path) && Put(group, "Server1Port", value[8], path) &&
             Put(group, "UseServer2", value[9], path) && Put(group, "Server2IP", value[10], path) &&
             Put(group, "Server2Port", value[11], path) && Put(group, "UseServer3", value[12], path) &&
             Put(group, "Server3IP", value[13], path) && Put(group, "Server3Port", value[14], path);
        if (!ok)
            return FALSE;
    }
    // ProxyInuse is written only after all the groups, so a failure before this point leaves the
    // file still marked for conversion at the next start.
    if (!Put("Login", "ProxyInuse", mode, path))
        return FALSE;
    if (!Put("Login", "ProxyIP", address, path) || !Put("Login", "ProxyPort", port, path)) {
        Put("Login", "ProxyInuse", nullptr, path); // not converted after all
        return FALSE;
    }
    Put("Login", "Proxy Mode", nullptr, path);
    Put("Login", "Proxy Addr", nullptr, path);
    Put("Login", "Proxy Port", nullptr, path);
    // Removals ignore failure: once ProxyInuse is written, the old sections are never read again.
    for (int n = 1; n <= count; ++n) {
        const CString oldSection = Numbered("Server%d", n);
        for (int i = 0; i < 15; ++i)
            Put(oldSection, kOld[i].name, nullptr, path);
        Put(oldSection, nullptr, nullptr, path);
    }
    return TRUE;
}

BOOL ConvertOldLayouts(const char *path)
{
    // The second conversion runs only after the first succeeds, so it always reads the layout the
    // first one produced.
    if (ConvertFirstLayout(path) && ConvertSecondLayout(path))
        return TRUE;
    MessageBoxA(0, "配置文件无法写入，请检查配置文件是否可写!", ProgramName(), MB_OK);
    return FALSE;
}
