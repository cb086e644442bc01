/*
 * Reads a DBF table whole into memory. Open takes the header and record lengths from the 32-byte
 * header, limits the field and record counts to what the file really holds, loads the descriptors
 * and every record, and builds one field object per descriptor with its offset in the record.
 * Reads then pass through two buffers: ReadRecord and GoToRecord copy a record into the record
 * buffer, ReadField copies one field of it, NUL-terminated, into the value buffer that
 * GetFieldText hands out. Close frees everything and zeroes the counts, so Open can run again.
 */
#include "lumon/core/DbfTable.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "lumon/core/EMemOp.h"
#include "lumon/core/FlatFile.h"
#include "platform/win/Text.h"

using namespace win;

namespace {

constexpr int DbfHeaderSize = 32;
constexpr int DescriptorSize = 32;

// Little-endian reads, so the header decodes the same on any host byte order.
uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

TDbfTable::TDbfTable(const char *fileName)
{
    lstrcpynA(m_FileName, fileName ? fileName : "", sizeof m_FileName);
}

TDbfTable::~TDbfTable()
{
    Close();
}

int TDbfTable::Open(int keepOpen)
{
    // A table already open keeps its state and succeeds; keepOpen is not looked at again.
    if (m_Open)
        return 1;
    m_File = FileOpen(m_FileName, "r+b");
    if (m_File < 1) {
        m_File = -1;
        return 0;
    }
    std::memset(m_Header, 0, sizeof m_Header);
    int fileSize = FileGetSize(m_File);
    int headerLength = 0;
    // On a short header read headerLength stays 0, which the check below rejects.
    if (FileRead(m_File, m_Header, sizeof m_Header, 1) == int(sizeof m_Header)) {
        headerLength = Le16(m_Header + 8);
        m_RecordLength = Le16(m_Header + 10);
    }
    // A header must hold its own 32 bytes and the terminator of the descriptors,
    // and the table must have records to read.
    if (m_RecordLength == 0 || headerLength < DbfHeaderSize + 1 || fileSize < DbfHeaderSize) {
        Close();
        return 0;
    }
    // The terminator byte is left out of the count: a 97-byte header describes (97 - 33) / 32 = 2
    // fields, but a 64-byte file holds only (64 - 32) / 32 = 1 descriptor.
    int described = (headerLength - DbfHeaderSize - 1) / DescriptorSize;
    int present = (fileSize - DbfHeaderSize) / DescriptorSize;
    int fieldCount = described < present ? described : present;
    if (fieldCount > MaxFields)
        fieldCount = MaxFields;
    uint32_t promised = Le32(m_Header + 4);
    int stored = fileSize > headerLength ? (fileSize - headerLength) / m_RecordLength : 0;
    // The lesser of the header's count and the whole records behind the header: header 97, records
    // of 20 bytes, file 157 bytes gives 3 even when the header promises 5.
    m_RecordCount = uint32_t(stored) < promised ? stored : int(promised);

    // The + 1 keeps every request above zero bytes when there are no fields or records; any null
    // allocation fails the read below.
    m_Descriptors = static_cast<uint8_t *>(EMemAlloc(size_t(fieldCount) * DescriptorSize + 1));
    m_Records = static_cast<uint8_t *>(EMemAlloc(size_t(m_RecordCount) * m_RecordLength + 1));
    m_RecordBuffer = static_cast<char *>(EMemAlloc(size_t(m_RecordLength) + 256));
    m_ValueBuffer = static_cast<char *>(EMemAlloc(size_t(m_RecordLength) + 256));
    bool read = m_Descriptors && m_Records && m_RecordBuffer && m_ValueBuffer;
    read = read && FileSeek(m_File, DbfHeaderSize, 0) == DbfHeaderSize &&
           FileRead(m_File, m_Descriptors, DescriptorSize, fieldCount) == fieldCount * DescriptorSize;
    read = read && FileSeek(m_File, headerLength, 0) == headerLength &&
           FileRead(m_File, m_Records, m_RecordLength, m_RecordCount) == m_RecordCount * m_RecordLength;
    // Without keepOpen the handle closes once everything is in memory; on failure Close releases
    // the rest.
    if (!keepOpen || !read) {
        FileClose(m_File);
        m_File = -1;
    }
    if (!read) {
        Close();
        return 0;
    }
    m_Open = true;

    // Fields follow each other from offset 1, behind the record's flag byte; a
    // field that would reach past the record ends the list.
    int offset = 1;
    // Offsets accumulate: fields of 6 and 10 bytes sit at 1 and 7, and a third field of 8 bytes in
    // a 20-byte record would end the list.
    for (int i = 0; i < fieldCount; ++i) {
        const uint8_t *d = m_Descriptors + i * DescriptorSize;
        int length = d[16];
        if (offset + length > m_RecordLength)
            break;
        TDbfField *field = new (std::nothrow) TDbfField{};
        if (!field)
            break;
        std::memcpy(field->Descriptor, d, DescriptorSize);
        std::memcpy(field->Name, d, 11);
        field->Name[11] = 0;
        field->Type = char(d[11]);
        field->Offset = offset;
        field->Length = length;
        field->Decimals = d[17];
        // Bytes 12 to 15 of the kept descriptor are overwritten with the field's offset in host
        // byte order.
        std::memcpy(field->Descriptor + 12, &field->Offset, 4);
        m_Fields[m_FieldCount++] = field;
        offset += length;
    }
    m_Current = 0;
    // Loads record 0 so field reads work straight after Open; with no records the buffer is left
    // as allocated.
    ReadRecord(0);
    return 1;
}

void TDbfTable::Close()
{
    if (m_File >= 1)
        FileClose(m_File);
    m_File = -1;
    for (int i = 0; i < m_FieldCount; ++i) {
        delete m_Fields[i];
        m_Fields[i] = nullptr;
    }
    EMemFree(m_Descriptors);
    EMemFree(m_Records);
    EMemFree(m_RecordBuffer);
    EMemFree(m_ValueBuffer);
    m_Descriptors = m_Records = nullptr;
    m_RecordBuffer = m_ValueBuffer = nullptr;
    m_FieldCount = m_RecordCount = m_RecordLength = 0;
    m_Current = 0;
    m_Open = false;
}

int TDbfTable::ReadRecord(int i)
{
    if (!m_Open || i < 0 || i >= m_RecordCount)
        return 0;
    std::memcpy(m_RecordBuffer, m_Records + size_t(i) * m_RecordLength, m_RecordLength);
    return 1;
}

int TDbfTable::GoToRecord(int i)
{
    if (!m_Open || i < 0 || i >= m_RecordCount)
        return 0;
    m_Current = i;
    return ReadRecord(i);
}

int TDbfTable::FindField(const char *name) const
{
    if (!name)
        return -1;
    // Names compare case-insensitively; with duplicate names the first wins.
    for (int i = 0; i < m_FieldCount; ++i)
        if (lstrcmpiA(m_Fields[i]->Name, name) == 0)
            return i;
    return -1;
}

int TDbfTable::ReadField(int i)
{
    if (!m_Open || i < 0 || i >= m_FieldCount)
        return 0;
    const TDbfField *field = m_Fields[i];
    // Reads the record last loaded into the record buffer, which ReadRecord changes without moving
    // m_Current.
    std::memcpy(m_ValueBuffer, m_RecordBuffer + field->Offset, field->Length);
    m_ValueBuffer[field->Length] = 0;
    return 1;
}

const char *TDbfTable::GetFieldText(const char *name)
{
    // An unknown name gives -1, which ReadField rejects, so the result is null.
    return ReadField(FindField(name)) ? m_ValueBuffer : nullptr;
}

// Scans from record 0 and returns the record before the first whose value exceeds number: values
// 10, 20, 30 and number 25 give 1, number 5 gives -1. Non-numeric text reads as 0. Only when no
// record exceeds is the earlier current record reloaded; otherwise the last record visited stays
// current.
int TDbfTable::FindLastRecordNotAbove(const char *fieldName, long number)
{
    int field = FindField(fieldName);
    if (field < 0)
        return -1;
    int before = m_Current;
    for (int i = 0; i < m_RecordCount; ++i) {
        GoToRecord(i);
        ReadField(field);
        long value = std::strtol(m_ValueBuffer, nullptr, 10);
        if (value > number)
            return i - 1;
    }
    GoToRecord(before);
    return -1;
}
