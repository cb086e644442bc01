// The settings file: where it is found, the keys read at start with their
// write-backs, the focus sequence, the connection record and the conversions.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "consign/session/ConsignSettings.h"
#include "platform/win/File.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"

using namespace win;

namespace {

// Writes in binary mode so the "\r\n" line ends reach the file unchanged; the stream is a
// temporary closed at the end of the statement, so the text is on disk before the next call reads
// it.
void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file as raw bytes; the conversion tests compare two such snapshots to show that
// a second run changes nothing.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads through the profile API with "<missing>" as the default, so an absent key can be told
// apart from a key present with an empty value, which comes back as "".
std::string Read(const char *section, const char *key, const char *path)
{
    char buffer[256];
    GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof buffer, path);
    return buffer;
}

std::string WindowsDirectory()
{
    char buffer[1024];
    GetWindowsDirectoryA(buffer, sizeof buffer);
    return buffer;
}

// Both candidate files are removed first and then created one at a time. With neither present the
// lookup fails with one message box. With only the current-directory file the path is ".\" plus
// the name. Once the Windows-directory file exists it wins, even though the other one is still
// there.
TEST(ConsignSettingsTest, SettingsPathPrefersTheWindowsDirectory)
{
    // Message boxes are recorded rather than shown, so the failure's box can be counted; recording
    // is switched off again near the end.
    RecordMessageBoxes(true);
    const std::string name = "test_consign_session.ini";
    // Built with "/" for writing, while the path the lookup returns is joined with a backslash.
    const std::string inWindows = WindowsDirectory() + "/" + name;
    std::remove(inWindows.c_str());
    std::remove(name.c_str());

    CString path;
    EXPECT_FALSE(GetSettingsPath(path));
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].text,
              "配置文件无法读取，请检查系统目录和当前目录下配置文件是否存在!");
    EXPECT_FALSE(std::ifstream(name).good()) << "never created";

    WriteFile(name, "[Config]\r\n");
    ASSERT_TRUE(GetSettingsPath(path));
    EXPECT_STREQ(path, (".\\" + name).c_str());

    WriteFile(inWindows, "[Config]\r\n");
    ASSERT_TRUE(GetSettingsPath(path));
    EXPECT_EQ(std::string(path), WindowsDirectory() + "\\" + name);
    RecordMessageBoxes(false);
    std::remove(inWindows.c_str());
    std::remove(name.c_str());
}

TEST(ConsignSettingsTest, StartSettingsDefaultsAndWriteBacks)
{
    const char *path = "start.ini";
    // Only the refresh time and two color parts are given, so every other field checked below
    // comes from its default.
    WriteFile(path, "[Config]\r\nHQRefurbisgTime=3\r\n[HQColor]\r\nRead=255\r\nBlue=16\r\n");
    ConsignStartSettings s;
    ReadStartSettings(path, s);
    // Missing keys take their defaults, and the ClearAllAfterOrder default and the version
    // section's product code are written back into the file.
    EXPECT_EQ(s.randomKey, 1);
    EXPECT_EQ(s.clearAllAfterOrder, 1);
    EXPECT_EQ(Read("Config", "ClearAllAfterOrder", path), "1");
    EXPECT_EQ(Read("version", "version", path), CONSIGN_PRODUCT_CODE);
    EXPECT_EQ(std::string(CONSIGN_PRODUCT_CODE).size(), 20u);
    // HQRefurbisgTime is read in seconds and kept in milliseconds, so 3 gives 3000.
    EXPECT_EQ(s.quoteRefreshMs, 3000);
    // The color is packed as 0x00BBGGRR, with the key "Read" as the red part. Read=255 fills the
    // low byte and Blue=16 puts 0x10 in the third byte, giving 0x1000FF.
    EXPECT_EQ(s.quoteColor, 0x1000FFu);
    EXPECT_EQ(s.hotKey, 123);
    EXPECT_EQ(s.transferWaitMs, 8000);
    EXPECT_EQ(std::string({s.keyBuy, s.keySell, s.keyOpen, s.keyClose, s.keyCloseToday,
                           s.keySpeculation, s.keyHedge}),
              "1313213");
    EXPECT_EQ(s.sequence[0], 1);
    EXPECT_EQ(s.sequence[5], 0);
    EXPECT_STREQ(s.custom, "岫云砚川");
    EXPECT_EQ(s.systemModal, 0);

    // Each case writes ClearAllAfterOrder explicitly. The value is read as a number, so "abc"
    // counts as 0 and any nonzero value such as 7 becomes 1. A value already present is left as
    // written.
    struct Case {
        const char *value;
        int flag;
    };
    const Case cases[] = {{"0", 0}, {"abc", 0}, {"7", 1}};
    for (const Case &c : cases) {
        // SysModal=2 still yields systemModal 0, and the key entry "BX" yields keyBuy 'B', its
        // first character only.
        WriteFile(path, std::string("[Config]\r\nClearAllAfterOrder=") + c.value +
                            "\r\nSysModal=2\r\n买入=BX\r\n");
        // The same structure is reused, and each call overwrites the fields checked here.
        ReadStartSettings(path, s);
        EXPECT_EQ(s.clearAllAfterOrder, c.flag) << c.value;
        EXPECT_EQ(Read("Config", "ClearAllAfterOrder", path), c.value) << "no write-back";
        EXPECT_EQ(s.systemModal, 0);
        EXPECT_EQ(s.keyBuy, 'B');
    }

    // The transfer's wait holds the program: never negative, never absurdly long.
    const std::pair<const char *, int> waits[] = {{"-1", 0}, {"0", 0}, {"3000", 3000}, {"120000", 120000},
                                                  {"2000000000", 120000}};
    // Wait values are clamped to 0..120000. -1 gives 0, an explicit 0 stays 0 rather than taking
    // the 8000 default, and 2000000000 gives 120000.
    for (const auto &[value, ms] : waits) {
        WriteFile(path, std::string("[Config]\r\nYQZZWaitingTime=") + value + "\r\n");
        ReadStartSettings(path, s);
        EXPECT_EQ(s.transferWaitMs, ms) << value;
    }
}

// Each number is a field's place in the focus order; in identity order the fields have input ids
// 1236, 1004, 1005, 1237, 1238. In the second case the first two fields both have 2 and come out
// as 1004 before 1236, the reverse of their input order, so the result is not a stable sort.
TEST(ConsignSettingsTest, OrderSequenceIsNotAStableSort)
{
    struct Case {
        int numbers[5];
        int ids[5];
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {1236, 1004, 1005, 1237, 1238}},
        // MM=2 SL=2 JG=1: price, quantity, direction.
        {{2, 2, 1, 4, 5}, {1005, 1004, 1236, 1237, 1238}},
        {{5, 4, 3, 2, 1}, {1238, 1237, 1005, 1004, 1236}},
    };
    for (const Case &c : cases) {
        OrderFocusEntry sequence[5];
        BuildOrderSequence(c.numbers, sequence);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(sequence[i].inputId, c.ids[i]) << i;
    }
    // Labels move with their inputs: in identity order the first label is 1039 and the fifth is
    // 1043.
    OrderFocusEntry sequence[5];
    const int numbers[5] = {1, 2, 3, 4, 5};
    BuildOrderSequence(numbers, sequence);
    EXPECT_EQ(sequence[0].labelId, 1039);
    EXPECT_EQ(sequence[4].labelId, 1043);
}

// Servers 1 and 3 are enabled and server 2 is disabled. FirstServer picks where the rotation
// starts: 3 gives slots 3, 1, 2 (ports 7003, 7001, 0) and 2 gives 2, 3, 1. The value 1, and the
// out-of-range 0 and 7, all give the natural order 1, 2, 3.
TEST(ConsignSettingsTest, ConnectionRecordFollowsFirstServer)
{
    const char *path = "conn.ini";
    const std::string servers =
        "UseServer1=1\r\nServer1IP=10.0.0.1\r\nServer1Port=7001\r\n"
        "UseServer2=0\r\nServer2IP=10.0.0.2\r\nServer2Port=7002\r\n"
        "UseServer3=1\r\nServer3IP=gw.example\r\nServer3Port=7003\r\n";
    struct Case {
        const char *first;
        int ports[3]; // port of each slot in trying order (0: disabled)
    };
    const Case cases[] = {{"3", {7003, 7001, 0}}, {"2", {0, 7003, 7001}}, {"1", {7001, 0, 7003}},
                          {"0", {7001, 0, 7003}}, {"7", {7001, 0, 7003}}};
    for (const Case &c : cases) {
        WriteFile(path, "[Login]\r\nProxyInuse=1\r\nProxyIP=127.0.0.1\r\nProxyUserName=u\r\n"
                        "[ServerGroup2]\r\nFirstServer=" +
                            std::string(c.first) + "\r\n" + servers +
                            "UseValidate=1\r\nValidateIP=1.2.3.4\r\nValidatePort=99\r\n"
                            "ValidateDll=QVTEST.DLL\r\n");
        ConnectionSettings s;
        // The group number 2 selects [ServerGroup2], and the customer comes from the argument
        // rather than the file.
        LoadConnectionSettings(path, 2, "8001", "pw", "1234", s);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.servers[i].port, c.ports[i]) << c.first << " slot " << i;
            EXPECT_EQ(s.servers[i].enabled != 0, c.ports[i] != 0);
            // A disabled slot keeps port 0 and an empty address even though the file lists its IP
            // and port.
            if (c.ports[i] == 0) {
                EXPECT_STREQ(s.servers[i].address, "");
            }
        }
        EXPECT_STREQ(s.customer, "8001");
        EXPECT_EQ(s.proxyInUse, 1);
        // ProxyPort is absent from the file, so 1080 is the default.
        EXPECT_EQ(s.proxyPort, 1080);
        EXPECT_STREQ(s.proxyUser, "u");
        EXPECT_STREQ(s.identityLibrary, "QVTEST.DLL");
        EXPECT_EQ(s.identityPort, 99);
    }
}

// The first layout keeps everything in [Config]. Login and proxy keys move to [Login] under new
// names and leave [Config]. Each TCP Host n becomes the single server of its own group: TCP Host
// goes to ServerGroup1 and TCP Host1 to ServerGroup2, and ServerCount counts those hosts.
TEST(ConsignSettingsTest, OldLayoutsAreConvertedOnce)
{
    const char *path = "old.ini";
    WriteFile(path,
              "[Config]\r\nServerSelect=2\r\nSaveName=1\r\nLoginName=8001\r\nProxy Mode=1\r\n"
              "Proxy Addr=10.9.9.9\r\nProxy Port=1081\r\nServer Name=主站\r\nTCP Host=10.0.0.1\r\n"
              "TCP Port=7001\r\nTCP Host1=10.0.0.2\r\nServer Name1=备站\r\nTCP Port1=7002\r\n"
              "Client Mode=1\r\n");
    ConvertOldLayouts(path);
    EXPECT_EQ(Read("Config", "ServerSelect", path), "<missing>");
    EXPECT_EQ(Read("Login", "ServerSelect", path), "2");
    EXPECT_EQ(Read("Login", "ServerCount", path), "2");
    EXPECT_EQ(Read("Login", "LoginName", path), "8001");
    EXPECT_EQ(Read("Login", "ProxyInuse", path), "1");
    EXPECT_EQ(Read("Login", "ProxyIP", path), "10.9.9.9");
    EXPECT_EQ(Read("Login", "ProxyPort", path), "1081");
    EXPECT_EQ(Read("Login", "Proxy Mode", path), "<missing>");
    EXPECT_EQ(Read("Server1", "ServerIP", path), "<missing>") << "old sections removed";
    EXPECT_EQ(Read("ServerGroup1", "ServerName", path), "主站");
    EXPECT_EQ(Read("ServerGroup1", "UseServer1", path), "1");
    EXPECT_EQ(Read("ServerGroup1", "Server1IP", path), "10.0.0.1");
    EXPECT_EQ(Read("ServerGroup1", "Server1Port", path), "7001");
    // Only the first group gets UseServer1, FirstServer and UseValidate filled in. The second
    // group's UseServer2 exists with an empty value, which Read returns as "" rather than
    // "<missing>".
    EXPECT_EQ(Read("ServerGroup1", "FirstServer", path), "1");
    EXPECT_EQ(Read("ServerGroup1", "UseValidate", path), "0");
    EXPECT_EQ(Read("ServerGroup2", "ServerName", path), "备站");
    EXPECT_EQ(Read("ServerGroup2", "Server1IP", path), "10.0.0.2");
    EXPECT_EQ(Read("ServerGroup2", "UseServer2", path), "");
    // Keys the conversion does not handle stay in [Config].
    EXPECT_EQ(Read("Config", "Client Mode", path), "1");

    // Running the conversion again must leave the file byte for byte the same.
    const std::string once = ReadAll(path);
    ConvertOldLayouts(path);
    EXPECT_EQ(ReadAll(path), once);
}

// A first layout without proxy keys leaves an empty proxy mode behind; the
// conversion must still run once only, or the next start overwrites the groups.
TEST(ConsignSettingsTest, LayoutWithoutProxyKeysIsConvertedOnce)
{
    const char *path = "noproxy.ini";
    // Three spellings of "no proxy" are tried: the key absent, an empty value, and a quoted empty
    // value. Each must convert to ProxyInuse 0.
    for (const char *proxyLines : {"", "Proxy Mode=\r\n", "Proxy Mode=\"\"\r\n"}) {
        WriteFile(path, std::string("[Config]\r\nServerSelect=1\r\n") + proxyLines +
                            "TCP Host=10.0.0.1\r\nTCP Port=7001\r\n");
        ConvertOldLayouts(path);
        EXPECT_EQ(Read("Login", "ProxyInuse", path), "0") << proxyLines;
        EXPECT_EQ(Read("ServerGroup1", "Server1IP", path), "10.0.0.1") << proxyLines;
        const std::string once = ReadAll(path);
        ConvertOldLayouts(path);
        EXPECT_EQ(ReadAll(path), once) << proxyLines;
        EXPECT_EQ(Read("ServerGroup1", "Server1IP", path), "10.0.0.1") << proxyLines;
        EXPECT_EQ(Read("ServerGroup1", "Server1Port", path), "7001") << proxyLines;
    }
}

// The second layout already has [Login] but keeps its servers in [Server1], with the main server
// unnumbered and the extra ones numbered from 1. They move to ServerGroup1 one number up, so
// ServerIP1 becomes Server2IP and UseServer1 becomes UseServer2.
TEST(ConsignSettingsTest, SecondLayoutMovesServerSections)
{
    const char *path = "second.ini";
    WriteFile(path, "[Login]\r\nServerCount=1\r\nProxy Addr=p\r\n"
                    "[Server1]\r\nServerName=A\r\nServerIP=1.1.1.1\r\nServerPort=1\r\n"
                    "UseServer1=1\r\nServerIP1=2.2.2.2\r\nServerPort1=2\r\nUseServer2=0\r\n"
                    "ValidateDll=QVX.DLL\r\nUseValidate=1\r\n");
    ConvertOldLayouts(path);
    // Without a Proxy Mode key ProxyInuse becomes 0, while Proxy Addr still moves to ProxyIP.
    EXPECT_EQ(Read("Login", "ProxyInuse", path), "0");
    EXPECT_EQ(Read("Login", "ProxyIP", path), "p");
    EXPECT_EQ(Read("ServerGroup1", "Server2IP", path), "2.2.2.2");
    EXPECT_EQ(Read("ServerGroup1", "UseServer2", path), "1");
    EXPECT_EQ(Read("ServerGroup1", "UseServer3", path), "0");
    EXPECT_EQ(Read("ServerGroup1", "ValidateDll", path), "QVX.DLL");
    // ValidateUsePassword is absent from the old section and is written as 0.
    EXPECT_EQ(Read("ServerGroup1", "ValidateUsePassword", path), "0");
    EXPECT_EQ(Read("Server1", "ServerName", path), "<missing>");
    const std::string once = ReadAll(path);
    ConvertOldLayouts(path);
    EXPECT_EQ(ReadAll(path), once);
}

// A conversion whose writes fail (another program keeps the file locked) keeps
// the old layout whole, says so, and converts at the next start.
TEST(ConsignSettingsTest, AFailedConversionKeepsTheOldLayoutAndSaysSo)
{
    // Both layouts are run; the second one's file has no [Config] keys at all.
    const char *path = "locked.ini";
    const std::string old = "[Config]\r\nServerSelect=1\r\nProxy Addr=p\r\nTCP Host=10.0.0.1\r\nTCP Port=7001\r\n";
    for (int layout = 1; layout <= 2; ++layout) {
        SCOPED_TRACE(layout);
        // The second layout alone: the first converted already.
        WriteFile(path, layout == 1 ? old : "[Login]\r\nServerCount=1\r\nProxy Addr=p\r\n[Server1]\r\nServerIP=1.1.1.1\r\n");
        const std::string before = ReadAll(path);
        // An exclusive flock on a separate descriptor stands for the other program, and the
        // profile writes wait on this lock.
        const int holder = ::open(path, O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        // The lock wait is cut to 100 so the conversion gives up quickly; it is set back to 15000
        // once the lock is released.
        ProfileStore::SetLockWait(100);
        RecordMessageBoxes(true);
        EXPECT_FALSE(ConvertOldLayouts(path));
        ASSERT_EQ(ShownMessageBoxes().size(), 1u);
        EXPECT_EQ(ShownMessageBoxes()[0].text, "配置文件无法写入，请检查配置文件是否可写!");
        RecordMessageBoxes(false);
        ::close(holder);
        ProfileStore::SetLockWait(15000);
        EXPECT_EQ(ReadAll(path), before);

        // With the lock gone, the same file converts and the call returns true.
        EXPECT_TRUE(ConvertOldLayouts(path));
        EXPECT_EQ(Read("ServerGroup1", "Server1IP", path), layout == 1 ? "10.0.0.1" : "1.1.1.1");
        EXPECT_EQ(Read("Login", "ProxyIP", path), "p");
    }
}

} // namespace
