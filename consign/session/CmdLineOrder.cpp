/*
 * Carries an order request from the terminal's command line into a running copy of the order
 * client. ParseCmdLineOrder cuts a '|' line into the packed record. At start, DecideStartup uses
 * the use-command-line flag, the parse result and the single-instance mutex to choose between
 * going on, ending, showing the single-instance box and relaying. RelayCmdLineOrder and
 * BringRunningCopyForward both find the running copy through the window handle stored in the
 * registry value below, and TakeCopyDataOrder is the receiving side of the WM_COPYDATA hand-over.
 */
#include "consign/session/CmdLineOrder.h"

#include <cstdlib>
#include <cstring>

#include "consign/session/ConsignState.h"
#include "consign/session/Helpers.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

using namespace win;

// The key under HKEY_CURRENT_USER and the value that hold the running copy's main window handle;
// both RelayCmdLineOrder and BringRunningCopyForward read them.
const char MAIN_WINDOW_KEY[] = "TesselConsign50";
const char MAIN_WINDOW_VALUE[] = "hMainWnd";

namespace {

// Field n of the line into a work buffer of 256 bytes, then into the record's
// field: at most `length` bytes without splitting a double-byte character, the
// field's zero bytes after them.
void ReadField(const char *line, int n, char *field, size_t length)
{
    char work[256];
    GetField(line, work, '|', n, sizeof work);
    GbkCopyToField(field, length, work);
}

int ReadNumber(const char *line, int n)
{
    char work[256];
    GetField(line, work, '|', n, sizeof work);
    return static_cast<int>(std::atol(work));
}

template <size_t N> void Terminate(char (&field)[N]) { field[N - 1] = 0; }

} // namespace

int ParseCmdLineOrder(const char *commandLine, CCmdLineOrder &record)
{
    if (!commandLine || commandLine[0] != '|') {
        ConsignLog().WriteLine("命令行参数，格式错误", 1);
        return 0;
    }
    // The record is cleared only after the first-character check, so a rejected line leaves the
    // caller's record as it was. The clearing also gives every text field its terminating zero,
    // because each read below stops one byte short of its field.
    std::memset(&record, 0, sizeof record);
    // Field 2 is kept twice: as a number that steers the rest of the parse, and as text. atol
    // turns text that is not a number into 0.
    record.requestCode = ReadNumber(commandLine, 2);
    ReadField(commandLine, 2, record.codeText, sizeof record.codeText - 1);
    ReadField(commandLine, 3, record.reserved1, 32);
    ReadField(commandLine, 4, record.reserved2, 128);
    // Any request other than an order, such as quit, carries only the first four fields; the rest
    // of the record stays zero.
    if (record.requestCode != CMDLINE_ORDER_REQUEST)
        return 1;
    ReadField(commandLine, 5, record.contract, sizeof record.contract - 1);
    ReadField(commandLine, 6, record.tradeCode, sizeof record.tradeCode - 1);
    ReadField(commandLine, 7, record.direction, sizeof record.direction - 1);
    ReadField(commandLine, 8, record.openClose, sizeof record.openClose - 1);
    ReadField(commandLine, 9, record.hedge, sizeof record.hedge - 1);
    ReadField(commandLine, 10, record.price, sizeof record.price - 1);
    ReadField(commandLine, 11, record.quantity, sizeof record.quantity - 1);
    char direct[256];
    GetField(commandLine, direct, '|', 12, sizeof direct);
    // Only a first character '0' clears the flag; any other first character sets it.
    record.sendDirectly = direct[0] == '0' ? 0 : 1;
    record.callerWnd = ReadNumber(commandLine, 13);
    record.announceMsg = ReadNumber(commandLine, 14);
    record.withdrawMsg = ReadNumber(commandLine, 15);
    return 1;
}

int RelayCmdLineOrder(const CCmdLineOrder &record)
{
    DWORD stored = 0;
    DWORD type = REG_DWORD;
    DWORD size = sizeof stored;
    ReadRegistryValue(HKEY_CURRENT_USER, MAIN_WINDOW_KEY, MAIN_WINDOW_VALUE, &stored, &type, &size);
    const HWND target = static_cast<HWND>(stored);
    // stored starts at 0, and both 0 and a handle that no longer names a window count as no
    // running copy.
    if (target == 0 || !IsWindow(target)) {
        // The running copy has no main window yet (it is still logging in) or the
        // value is left over: the request would be lost without a word.
        ConsignLog().WriteLine("没有找到正在运行的委托程序窗口，委托请求未能转交", 1);
        MessageBoxA(0, "没有找到正在运行的委托程序窗口，委托请求未能转交。\n请在登录完成后重试。",
                    ProgramName(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // dwData carries the request code, and cbData is the record's full 352 bytes, the exact size
    // TakeCopyDataOrder accepts.
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(static_cast<uint32_t>(record.requestCode)),
                        sizeof record, const_cast<CCmdLineOrder *>(&record)};
    // SendMessage waits until the running copy has handled the message, so the record stays valid
    // while the system copies it. The reply is not checked: 1 is returned once the message is
    // sent.
    SendMessageA(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    return 1;
}

void BringRunningCopyForward()
{
    DWORD stored = 0;
    DWORD type = REG_DWORD;
    DWORD size = sizeof stored;
    ReadRegistryValue(HKEY_CURRENT_USER, MAIN_WINDOW_KEY, MAIN_WINDOW_VALUE, &stored, &type, &size);
    const HWND target = static_cast<HWND>(stored);
    if (target == 0 || !IsWindow(target))
        return;
    // A sheet in the tray or minimised is restored; one on the screen keeps its
    // size (a restore would take a maximised sheet back to its normal size).
    if (!IsWindowVisible(target) || IsIconic(target))
        SendMessageA(target, WM_SYSCOMMAND, SC_RESTORE, 0);
    SetForegroundWindow(target);
}

bool TakeCopyDataOrder(const COPYDATASTRUCT *data, CCmdLineOrder &record)
{
    // The block comes from another process. Any size other than the record's is refused, and after
    // the copy the last byte of each text field is forced to 0, so no later string read runs past
    // the field's width.
    if (!data || data->cbData != sizeof record || !data->lpData)
        return false;
    std::memcpy(&record, data->lpData, sizeof record);
    Terminate(record.codeText);
    Terminate(record.reserved1);
    Terminate(record.reserved2);
    Terminate(record.contract);
    Terminate(record.tradeCode);
    Terminate(record.direction);
    Terminate(record.price);
    Terminate(record.quantity);
    Terminate(record.openClose);
    Terminate(record.hedge);
    return true;
}

StartupAction DecideStartup(int useCmdLine, const char *commandLine, int parsed, bool mutexExisted,
                            int singleApp, int requestCode)
{
    // Without the flag, a '|' line ends silently whatever the mutex, and the single-instance box
    // needs both the mutex and singleApp. With the flag, the mutex alone decides between the box
    // and a relay: parsed 1 with mutexExisted true gives Relay for any request code, while a first
    // copy given 1002 gets End and one given 1001 goes on.
    if (!useCmdLine) {
        if (commandLine && commandLine[0] == '|')
            return StartupAction::EndSilently;
        return mutexExisted && singleApp ? StartupAction::SingleInstanceBox : StartupAction::Continue;
    }
    if (!parsed)
        return mutexExisted ? StartupAction::SingleInstanceBox : StartupAction::Continue;
    if (mutexExisted)
        return StartupAction::Relay;
    return requestCode == CMDLINE_ORDER_REQUEST ? StartupAction::Continue : StartupAction::End;
}
