// A user the chat server announced: the record as received, the unread and blink
// state, the temporary log of the conversation, and the count of the lists that
// hold the object; with the conversation partner and the unread count of the
// whole program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chatdesk/ChatRecords.h"
#include "platform/win/WinTypes.h"

struct ChatUser {
    // The ChatUserRecord as received (name and info always end in a NUL).
    uint32_t id;
    uint32_t status;
    uint32_t role;
    char name[64];
    char info[32];
    int32_t unread;
    int32_t blinkPhase;
    win::HANDLE log;    // INVALID_HANDLE_VALUE when the log could not be made
    int32_t references; // lists holding the object
    int32_t moving;     // set while a list takes it out to put it back
    uint64_t order;     // when he was last announced online: a running number

    // A new user from the record: status online, one reference (the online
    // list's), not unread, with its temporary log (check `log`).
    static ChatUser *Create(const ChatUserRecord &record);
    // Takes the record of the user announced again: status online, the name,
    // role and information as now announced; the conversation stays.
    void Announce(const ChatUserRecord &record);

    void AddReference() { ++references; }
    // Unless the user is moving, one reference less; at none the user stops
    // being the partner, leaves the unread count, has the log closed and is freed.
    void DropReference();

    // Appends to the log: a delete-on-close temporary file "Lmp*.TMP".
    void WriteLog(const char *text, size_t length);
    void CloseLog();

    // The users alive now.
    static int LiveCount();

private:
    ChatUser() = default;
    ~ChatUser() = default;
};

// What a conversation keeps, on the screen and in its log, in bytes: past twice
// this, the oldest entries go down to it, so that no flood of messages or
// notices fills the memory or the disk.
constexpr size_t kConversationKeep = size_t(1) << 20;

// Where a conversation's text is cut so that at most `keep` bytes remain: at the
// start of an entry (an empty line) when the part kept holds one, else at the
// start of a line, else at a character; 0 when the text is within `keep`.
size_t ConversationCut(std::string_view text, size_t keep = kConversationKeep);

// Appends to a conversation log at its end; a log grown past twice its keep
// loses its oldest entries down to the keep (seldom, so that appending stays
// cheap).
void AppendToLog(win::HANDLE log, const char *text, size_t length);

// A new conversation log: a temporary file "Lmp*.TMP" in the temporary folder,
// read and write, not shared, deleted when closed; INVALID_HANDLE_VALUE when it
// cannot be made.
win::HANDLE CreateConversationLog();

// The user whose conversation is shown, or none.
extern ChatUser *CurrentPartner;
// How many users have their unread flag set.
extern int UnreadUserCount;
