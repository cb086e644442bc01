#include "chatdesk/EncryptedProfile.h"

#include "chatdesk/DesCipher.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"

using namespace win;

namespace {

// Whether the file is larger than a profile of this program can be; a missing
// file is not.
bool TooLargeForAProfile(LPCSTR path)
{
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    CloseHandle(file);
    return high != 0 || low == INVALID_FILE_SIZE || low > CEncryptedProfile::kMaxBytes;
}

} // namespace

CEncryptedProfile::CEncryptedProfile(LPCSTR path) : m_path(path)
{
    SetFileName(path);
    // A file far larger than any profile this program writes is no profile of
    // it: deciphering and parsing it would hold the window at every start.
    if (TooLargeForAProfile(path))
        return;
    const CDesCipher cipher(kProgramKey);
    if (cipher.DecryptFromFile(m_path, m_plain))
        Load();
}

CEncryptedProfile::~CEncryptedProfile()
{
    const DWORD attributes = GetFileAttributesA(m_path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(m_path, FILE_ATTRIBUTE_NORMAL);
    const CDesCipher cipher(kProgramKey);
    cipher.EncryptToFile(m_plain, m_path);
}

bool CEncryptedProfile::ReadText(std::string &bytes) const
{
    bytes = m_plain;
    return true;
}

bool CEncryptedProfile::WriteText(const std::string &bytes) const
{
    m_plain = bytes;
    return true;
}
