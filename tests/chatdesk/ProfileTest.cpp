// The INI document and the enciphered profile: parsing rules, writing back, a
// profile that is missing, foreign, cut or read-only, rewrites that fail or race,
// and the plain text kept off the disk.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "chatdesk/DesCipher.h"
#include "chatdesk/EncryptedProfile.h"
#include "chatdesk/IniFile.h"

namespace {

using namespace std::string_literals;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, so a
// missing profile reads as size 0.
std::string ReadAll(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode with truncation writes the string byte for byte, CR LF and embedded NULs included,
// over any older and longer content.
void WriteAll(const char *path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Temporary files of the profile ("Lms...") left in the temporary folder, or in
// the given one.
int LeftoverTempFiles(const char *folder = nullptr)
{
    // The folder searched is the one given, else TMPDIR, else /tmp.
    const char *tmp = getenv("TMPDIR");
    DIR *dir = opendir(folder ? folder : tmp ? tmp : "/tmp");
    int count = 0;
    while (dirent *e = readdir(dir))
        count += std::string(e->d_name).rfind("Lms", 0) == 0;
    closedir(dir);
    return count;
}

TEST(IniFile, ParsesLinesByTheirFirstMark)
{
    // The s suffix on the joined literal makes one std::string of full length, so the NUL in the
    // "nul=" line reaches the file instead of ending the text there.
    WriteAll("doc.ini", ";top comment\r\n"s
                        "orphan=1\r\n"
                        "[General]\r\n"
                        "Version = 2\r\n"
                        "Path=C:\\a;b # c\r\n"
                        ";key=not a key\r\n"
                        "# hash comment\n"
                        "no mark at all\r\n"
                        "\r\n"
                        "[Odd]name]\r\n"
                        "[unclosed\r\n"
                        "Key=in odd\r\n"
                        "[general]\r\n"
                        "Path=second\r\n"
                        "nul=ab\0cd\r\n"
                        "bracket=[x]\r\n"s);
    CIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile("doc.ini"));
    EXPECT_EQ(ini.FindSection(""), 0) << "a key before any section makes a nameless one";
    EXPECT_EQ(ini.GetInt("", "orphan", 0), 1);
    // "Version = 2" keeps its spaces, so the key is "Version " and the value " 2", which GetInt
    // still reads as 2.
    EXPECT_EQ(ini.GetInt("general", "Version ", 0), 2) << "spaces stay in the key and the value";
    // Without the trailing space the key misses and the default 7 comes back; the section name in
    // capitals is not what fails.
    EXPECT_EQ(ini.GetInt("GENERAL", "Version", 7), 7);
    // Section and key names match without regard to case ("general"/"path" find "General"/"Path"),
    // and the later Path overwrites the earlier one.
    EXPECT_EQ(std::string(ini.GetString("General", "path", "")), "second")
        << "a second section of the same name adds to the first";
    EXPECT_EQ(ini.FindSection("Odd]name"), 2) << "the last ] closes the name";
    EXPECT_EQ(std::string(ini.GetString("odd]NAME", "key", "")), "in odd");
    EXPECT_EQ(std::string(ini.GetString("general", "nul", "")), "ab") << "a line ends at a NUL";
    EXPECT_EQ(std::string(ini.GetString("general", "bracket", "")), "[x]") << "= before [ makes a key";
    EXPECT_EQ(ini.GetSectionCount(), 4);
    EXPECT_EQ(ini.GetInt("nothing", "here", -5), -5);

    WriteAll("empty.ini", "; only a comment\r\n");
    CIniFile empty;
    // Both a file with only comments and a missing file make LoadFromFile return false.
    EXPECT_FALSE(empty.LoadFromFile("empty.ini")) << "no section";
    EXPECT_FALSE(empty.LoadFromFile("missing.ini"));
}

TEST(IniFile, SavesInItsOwnLayout)
{
    CIniFile ini;
    ini.SetFileName("out.ini");
    ini.AddHeaderComment("head");
    // With create false, a value whose section or key does not exist yet is not set.
    EXPECT_FALSE(ini.SetValue("General", "MsgNotify", "1", false));
    EXPECT_TRUE(ini.SetInt("General", "MsgNotify", 1, true));
    EXPECT_TRUE(ini.SetBool("General", "Flag", false, true));
    // AddComment finds "General" under a lowercase name, while an unknown name or an out-of-range
    // section index returns false.
    EXPECT_TRUE(ini.AddComment("general", "note"));
    EXPECT_FALSE(ini.AddComment("nosuch", "note"));
    EXPECT_FALSE(ini.AddSectionComment(5, "note"));
    EXPECT_EQ(ini.AddSection("General"), 1) << "appended even when the name exists";
    // With two sections named General, the lowercase lookup reaches the first one's MsgNotify, as
    // the saved layout below shows.
    EXPECT_TRUE(ini.SetInt("general", "msgnotify", 0, false));
    ASSERT_TRUE(ini.Save());
    // The layout traced: the header comment, a blank line, then each section as its header, its
    // comments ahead of its keys (";note" was added after both keys), and a blank line, all with
    // CR LF; the empty duplicate section still gets its header.
    EXPECT_EQ(ReadAll("out.ini"), ";head\r\n\r\n[General]\r\n;note\r\nMsgNotify=0\r\nFlag=0\r\n\r\n[General]\r\n\r\n");
    EXPECT_EQ(ini.GetInt("General", "MsgNotify", 1), 0);
    EXPECT_FALSE(ini.GetBool("General", "Flag", true));
    EXPECT_TRUE(ini.GetBool("General", "Missing", true));
    ini.SetValue("General", "Huge", "99999999999999999999", true);
    // A value past the int range is clamped to 2147483647 rather than wrapping.
    EXPECT_EQ(ini.GetInt("General", "Huge", 0), 2147483647);
}

TEST(EncryptedProfile, KeepsItsSettingsEnciphered)
{
    {
        CEncryptedProfile profile("Keep.ini");
        EXPECT_EQ(profile.GetInt("General", "MsgNotify", 1), 1) << "a missing profile gives the defaults";
        EXPECT_EQ(profile.GetInt("General", "Version", 0), 0);
    }
    // The first profile's close leaves a file of exactly the header size, the enciphered form of
    // an empty profile.
    EXPECT_EQ(ReadAll("Keep.ini").size(), CDesCipher::kHeaderSize) << "written back on close, empty";

    {
        CEncryptedProfile profile("Keep.ini");
        profile.SetInt("General", "Version", 2, true);
        profile.SetInt("General", "MsgNotify", 0, true);
        ASSERT_TRUE(profile.Save());
    }
    // Searching the raw bytes for a key name checks that the saved text is not stored readable.
    EXPECT_EQ(ReadAll("Keep.ini").find("MsgNotify"), std::string::npos) << "nothing in plain text";
    {
        CEncryptedProfile profile("Keep.ini");
        EXPECT_EQ(profile.GetInt("General", "Version", 0), 2);
        EXPECT_EQ(profile.GetInt("general", "msgnotify", 1), 0);
        profile.SetInt("General", "MsgNotify", 1, true);
        // Not saved: the change is lost at the close.
    }
    {
        CEncryptedProfile profile("Keep.ini");
        // It reads the saved 0, so the SetInt made without Save was not stored by the close.
        EXPECT_EQ(profile.GetInt("General", "MsgNotify", 1), 0);
    }
    EXPECT_EQ(LeftoverTempFiles(), 0);
}

TEST(EncryptedProfile, UnreadableProfilesGiveDefaultsAndAreReplaced)
{
    // A valid profile to cut and to rekey.
    WriteAll("plain.ini", "[General]\r\nVersion=2\r\nMsgNotify=0\r\n" + std::string(20000, ';') + "\r\n");
    ASSERT_TRUE(CDesCipher(CEncryptedProfile::kProgramKey).EncryptFile("plain.ini", "valid.ini"));
    // The same plain text enciphered under another key stands for a profile the program cannot
    // read.
    ASSERT_TRUE(CDesCipher("OTHERKEY12345678").EncryptFile("plain.ini", "foreign.ini"));
    const std::string valid = ReadAll("valid.ini");

    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"foreign key", ReadAll("foreign.ini")},
        {"cut after the first chunk", valid.substr(0, CDesCipher::kHeaderSize + CDesCipher::kChunkSize)},
        {"cut inside a block", valid.substr(0, valid.size() - 3)},
        {"short header", valid.substr(0, 10)},
        {"plain text", "[General]\r\nMsgNotify=0\r\n"},
    };
    for (const Case &c : cases) {
        WriteAll("Bad.ini", c.bytes);
        {
            CEncryptedProfile profile("Bad.ini");
            EXPECT_EQ(profile.GetInt("General", "MsgNotify", 1), 1) << c.what;
            // A section count of 0 shows that nothing decoded before a failure is kept.
            EXPECT_EQ(profile.GetSectionCount(), 0) << c.what << ": nothing of a partial file is taken";
        }
        EXPECT_EQ(ReadAll("Bad.ini").size(), CDesCipher::kHeaderSize) << c.what << ": replaced by an empty profile";
    }

    // A read-only valid profile is still read and written back.
    WriteAll("Bad.ini", valid);
    // Mode 0444 makes the file read-only; the profile instance checked after the block still reads
    // the saved 1.
    chmod("Bad.ini", 0444);
    {
        CEncryptedProfile profile("Bad.ini");
        EXPECT_EQ(profile.GetInt("General", "MsgNotify", 1), 0);
        profile.SetInt("General", "MsgNotify", 1, true);
        profile.Save();
    }
    EXPECT_EQ(CEncryptedProfile("Bad.ini").GetInt("General", "MsgNotify", 0), 1);
    EXPECT_EQ(LeftoverTempFiles(), 0);
}

// Profiles no run of the program writes: empty, one line of 3 MB, 50 MB of
// noise, and within the size a profile may have, sixty thousand keys or
// sections. What is larger than a profile gives the defaults and is replaced at
// the close; what is read is read in one pass.
TEST(EncryptedProfile, HostileProfilesAreReadInBoundedWork)
{
    // Enciphers the given plain text under the program's key and returns the enciphered bytes.
    const auto sealed = [](const std::string &plain) {
        WriteAll("plain.ini", plain);
        EXPECT_TRUE(CDesCipher(CEncryptedProfile::kProgramKey).EncryptFile("plain.ini", "sealed.ini"));
        return ReadAll("sealed.ini");
    };
    // 50u << 20 is 52,428,800 bytes of pseudo-random noise.
    std::string noise(50u << 20, '\0');
    uint32_t seed = 12345;
    for (char &c : noise)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    std::string manyKeys = "[General]\r\n", manySections;
    for (int i = 0; i < 60000; ++i) {
        manyKeys += "k" + std::to_string(i) + "=1\r\n";
        manySections += "[s" + std::to_string(i) + "]\r\nk=1\r\n";
    }
    manyKeys += "MsgNotify=0\r\n";
    manySections += "[General]\r\nMsgNotify=0\r\n";
    // The largest enciphered case must fit within kMaxBytes, so the many-sections case tests
    // reading work and not the size limit.
    ASSERT_LE(sealed(manySections).size(), CEncryptedProfile::kMaxBytes);

    struct Case {
        const char *what;
        std::string bytes;
        int msgNotify;
        int sections;
    } cases[] = {
        {"empty", "", 1, 0},
        {"a line of 3 MB", sealed("[General]\r\nMsgNotify=0\r\nX=" + std::string(3u << 20, 'A') + "\r\n"), 1, 0},
        {"50 MB of noise", noise, 1, 0},
        {"60,000 keys", sealed(manyKeys), 0, 1},
        {"60,000 sections", sealed(manySections), 0, 60001},
    };
    for (const Case &c : cases) {
        WriteAll("Hostile.ini", c.bytes);
        {
            CEncryptedProfile profile("Hostile.ini");
            EXPECT_EQ(profile.GetInt("General", "MsgNotify", 1), c.msgNotify) << c.what;
            EXPECT_EQ(profile.GetSectionCount(), c.sections) << c.what;
        }
        // Only the rejected cases are checked for being replaced by an empty profile.
        if (c.sections == 0) {
            EXPECT_EQ(ReadAll("Hostile.ini").size(), CDesCipher::kHeaderSize) << c.what << ": replaced by an empty profile";
        }
    }
    EXPECT_EQ(LeftoverTempFiles(), 0);
}

// A rewrite that cannot be completed (here: the file size limit stops the new
// file half way) leaves the old profile as it was, and no partial file behind.
TEST(EncryptedProfile, AFailedRewriteKeepsTheValidProfile)
{
    {
        CEncryptedProfile profile("Fail.ini");
        profile.SetInt("General", "Version", 2, true);
        profile.SetInt("General", "MsgNotify", 0, true);
        profile.Save();
    }
    const std::string before = ReadAll("Fail.ini");
    // The file size limit is set in a child so that it, and the failed write, do not affect the
    // test process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        CEncryptedProfile profile("Fail.ini");
        profile.SetInt("General", "MsgNotify", 1, true);
        profile.SetValue("General", "Note", std::string(3 * CDesCipher::kChunkSize, 'n').c_str(), true);
        profile.Save();
        // _exit skips the profile's destructor and any atexit handlers, so no close-time write
        // follows; status 0 means the failed Save left the in-memory value at 1.
        _exit(profile.GetInt("General", "MsgNotify", 0) == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadAll("Fail.ini"), before);
    // The current folder is checked too, as the half-written file would be left beside the
    // profile.
    EXPECT_EQ(LeftoverTempFiles("."), 0) << "the half-written file is removed";
    EXPECT_EQ(LeftoverTempFiles(), 0);
}

// Savers at the same moment (threads here; processes alike) each leave a whole
// profile, one or the other, and a reader meanwhile always finds one: the profile
// is never missing, cut or mixed.
TEST(EncryptedProfile, ConcurrentSaversAlwaysLeaveAWholeProfile)
{
    constexpr int kSavers = 4, kRounds = 25;
    // Several chunks, so that a mixed or cut file would show.
    auto valueOf = [](int saver, int round) {
        // Each value is two chunks of one letter per saver plus the round number, so a file mixed
        // from two saves or cut short would not decode to any one value.
        return std::string(2 * CDesCipher::kChunkSize, char('a' + saver)) + std::to_string(round);
    };
    {
        CEncryptedProfile profile("Shared.ini");
        profile.SetValue("General", "Value", valueOf(0, 0).c_str(), true);
        profile.Save();
    }
    std::atomic<bool> done{false};
    std::atomic<int> unreadable{0}, reads{0};
    std::thread reader([&] {
        // The reader deciphers with CDesCipher directly, so it never opens a CEncryptedProfile and
        // never writes the file at a close.
        const CDesCipher cipher(CEncryptedProfile::kProgramKey);
        std::string plain;
        while (!done) {
            if (!cipher.DecryptFromFile("Shared.ini", plain))
                ++unreadable;
            ++reads;
        }
    });
    std::vector<std::thread> savers;
    for (int w = 0; w < kSavers; ++w)
        savers.emplace_back([&, w] {
            for (int r = 1; r <= kRounds; ++r) {
                // Each round opens, sets, saves and closes its own profile, so the savers' reads
                // and writes of the file interleave.
                CEncryptedProfile profile("Shared.ini");
                profile.SetValue("General", "Value", valueOf(w, r).c_str(), true);
                profile.Save();
            }
        });
    for (auto &t : savers)
        t.join();
    done = true;
    reader.join();
    EXPECT_EQ(unreadable, 0) << "of " << reads << " reads";

    CEncryptedProfile profile("Shared.ini");
    const std::string value = static_cast<const char *>(profile.GetString("General", "Value", ""));
    bool known = false;
    // Every saver's last save is round kRounds, so whichever saved last left one of these kSavers
    // values.
    for (int w = 0; w < kSavers; ++w)
        known |= value == valueOf(w, kRounds);
    EXPECT_TRUE(known) << "the last save of one saver, whole";
    EXPECT_EQ(LeftoverTempFiles("."), 0);
}

// The profile holds a password: while it is open its plain text is nowhere on
// disk, and the enciphered file is the user's alone.
TEST(EncryptedProfile, ThePlainTextNeverReachesADisk)
{
    // With a mask of 022 a file created as 0666 would be 0644, so the 0600 checked below comes
    // from the program and not from the mask.
    const mode_t oldMask = umask(022);
    WriteAll("plain.ini", "[General]\r\nPassword=Sesame4711\r\n");
    ASSERT_TRUE(CDesCipher(CEncryptedProfile::kProgramKey).EncryptFile("plain.ini", "Secret.ini"));
    // The plain copy is removed so the disk scan below finds only what the profile itself wrote.
    std::remove("plain.ini");
    {
        CEncryptedProfile profile("Secret.ini");
        ASSERT_EQ(std::string(profile.GetString("General", "Password", "")), "Sesame4711");
        profile.SetValue("General", "Password", "Sesame4712", true);
        ASSERT_TRUE(profile.Save());
        const char *tmp = getenv("TMPDIR");
        for (const char *folder : {tmp ? tmp : "/tmp", "."})
            for (const auto &e : std::filesystem::recursive_directory_iterator(folder))
                if (e.is_regular_file()) {
                    const std::string bytes = ReadAll(e.path().c_str());
                    // "Sesame471" is a prefix of both the old and the new password, so one search
                    // catches either.
                    EXPECT_EQ(bytes.find("Sesame471"), std::string::npos) << e.path();
                }
    }
    EXPECT_EQ(std::string(CEncryptedProfile("Secret.ini").GetString("General", "Password", "")), "Sesame4712");
    struct stat st;
    ASSERT_EQ(stat("Secret.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The caller's umask is restored, but only on this path: a failed ASSERT above returns before
    // it.
    umask(oldMask);
}

} // namespace
