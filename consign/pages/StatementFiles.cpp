#include "consign/pages/StatementFiles.h"

#include <algorithm>

#include "platform/appframe/Unzip.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/Text.h"

using namespace win;

CString StatementArchivePath(const CString &customer) { return "./settle/" + customer + ".rar"; }

CString StatementTextPath(const CString &customer) { return "./settle/" + customer + ".txt"; }

bool IsStatementCustomer(const CString &customer)
{
    const int length = customer.GetLength();
    if (length < 1 || length > 10)
        return false;
    for (int i = 0; i < length; ++i) {
        const char c = customer[i];
        const bool fit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!fit)
            return false;
    }
    return true;
}

bool UnpackStatement(const CString &customer)
{
    // The library keeps nothing that needs releasing.
    CUnzip unzip(StatementArchivePath(customer));
    unzip.SwapSize(StatementTextPath(customer));
    return GetFileAttributesA(StatementTextPath(customer)) != INVALID_FILE_ATTRIBUTES;
}

bool ReadStatementFile(const CString &path, std::string &text)
{
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    text.clear();
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return true;
}

CString StatementForDisplay(const CString &statement)
{
    const char *text = statement;
    const size_t length = static_cast<size_t>(statement.GetLength());
    std::string shown;
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        const size_t next = end < length ? end + 1 : end;
        size_t body = end;
        if (body > start && text[body - 1] == '\r')
            --body;
        if (shown.size() + std::min(next - start, kShownLineBytes + 8) > kShownBytes) {
            shown += "……";
            break;
        }
        if (body - start > kShownLineBytes) {
            size_t cut = start;
            while (cut < body) {
                const size_t n = std::max<size_t>(GbkCharLength(text + cut, body - cut), 1);
                if (cut + n > body || cut + n - start > kShownLineBytes)
                    break;
                cut += n;
            }
            shown.append(text + start, cut - start).append("……").append(text + body, next - body);
        } else {
            shown.append(text + start, next - start);
        }
        start = next;
    }
    return CString(shown.data(), static_cast<int>(shown.size()));
}
