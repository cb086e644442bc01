/*
 * Keeps each user the server announced, counted by the lists that hold it, with a temporary log of
 * its conversation. Create gives a user one reference and a log, and counts it as live. Announce
 * takes a fresh record and stamps a running order number. DropReference frees the user once the
 * last list lets go. Writes go through AppendToLog, which trims a log past twice kConversationKeep
 * at the point ConversationCut picks.
 */
#include "chatdesk/ChatUser.h"

#include <cstring>
#include <string>

#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/Text.h"

using namespace win;

ChatUser *CurrentPartner = nullptr;
int UnreadUserCount = 0;

namespace {

int liveUsers = 0;
// Announce stamps this into each announcement, the first getting 1, so a larger order means a
// later announcement.
uint64_t announcements = 0;

} // namespace

HANDLE CreateConversationLog()
{
    char folder[MAX_PATH], name[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    // A returned length of MAX_PATH or more is the size the folder name would need, so it did not
    // fit. With 0 as its unique number, GetTempFileNameA makes the empty file itself.
    if (length == 0 || length >= MAX_PATH || GetTempFileNameA(folder, "Lmp", 0, name) == 0)
        return INVALID_HANDLE_VALUE;
    const HANDLE log = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_SEQUENTIAL_SCAN, 0);
    // The empty file GetTempFileNameA made is removed when it cannot be opened, so none stays
    // behind.
    if (log == INVALID_HANDLE_VALUE)
        DeleteFileA(name);
    return log;
}

ChatUser *ChatUser::Create(const ChatUserRecord &record)
{
    ChatUser *user = new ChatUser;
    user->Announce(record);
    user->unread = 0;
    user->blinkPhase = 0;
    user->references = 1;
    user->moving = 0;
    user->log = CreateConversationLog();
    ++liveUsers;
    return user;
}

void ChatUser::Announce(const ChatUserRecord &record)
{
    id = record.id;
    status = 1;
    order = ++announcements;
    role = record.role;
    // A name or info that fills its field is cut by one byte, so that every
    // reader finds its end inside the field.
    std::memcpy(name, record.name, sizeof name);
    name[sizeof name - 1] = 0;
    std::memcpy(info, record.info, sizeof info);
    info[sizeof info - 1] = 0;
}

void ChatUser::DropReference()
{
    // A moving user keeps its count, so a list that takes it out to put it back does not free it
    // in between.
    if (moving)
        return;
    if (--references > 0)
        return;
    if (CurrentPartner == this)
        CurrentPartner = nullptr;
    // A user freed with unread messages no longer counts as unread.
    if (unread && UnreadUserCount > 0)
        --UnreadUserCount;
    CloseLog();
    --liveUsers;
    delete this;
}

size_t ConversationCut(std::string_view text, size_t keep)
{
    if (text.size() <= keep)
        return 0;
    const size_t from = text.size() - keep;
    // CR and LF are never the second byte of a double-byte character.
    size_t at = text.find("\r\n\r\n", from);
    if (at == std::string_view::npos)
        at = text.find("\r\n", from);
    if (at != std::string_view::npos)
        return at;
    at = 0;
    // With no line break in the kept part, it walks whole characters from the start to the first
    // boundary at or past `from`. For example, size 10 and keep 4 give `from` 6; a double-byte
    // character at 5 and 6 makes the result 7, keeping 3 bytes.
    while (at < from)
        at += GbkCharLength(text.data() + at, text.size() - at);
    return at;
}

void AppendToLog(HANDLE log, const char *text, size_t length)
{
    if (log == INVALID_HANDLE_VALUE || length == 0)
        return;
    // Always at the end, wherever a replay left the file pointer.
    SetFilePointer(log, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(log, text, static_cast<DWORD>(length), &written, nullptr);
    const DWORD size = GetFileSize(log, nullptr);
    // With a keep of 1 MiB, trimming starts only past 2 MiB, so most appends cost one write. A
    // size that cannot be read leaves the log as it is.
    if (size == INVALID_FILE_SIZE || size <= 2 * kConversationKeep)
        return;
    std::string whole(size, '\0');
    DWORD got = 0;
    SetFilePointer(log, 0, nullptr, FILE_BEGIN);
    // A failed or short read leaves the log untrimmed. Otherwise the kept tail is rewritten from
    // the start and SetEndOfFile drops the old rest.
    if (ReadFile(log, whole.data(), size, &got, nullptr) && got == size) {
        const size_t cut = ConversationCut(whole);
        SetFilePointer(log, 0, nullptr, FILE_BEGIN);
        WriteFile(log, whole.data() + cut, static_cast<DWORD>(size - cut), &written, nullptr);
        SetEndOfFile(log);
    }
    SetFilePointer(log, 0, nullptr, FILE_END);
}

void ChatUser::WriteLog(const char *text, size_t length)
{
    AppendToLog(log, text, length);
}

void ChatUser::CloseLog()
{
    if (log != INVALID_HANDLE_VALUE)
        CloseHandle(log);
    log = INVALID_HANDLE_VALUE;
}

int ChatUser::LiveCount()
{
    return liveUsers;
}
