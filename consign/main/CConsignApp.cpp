/*
 * Starts and ends the order client. InitInstance chooses the command line and hands it to StartUp,
 * which names the program, starts Winsock and the log, reads the settings and lets DecideStartup
 * choose between going on, relaying the command-line order to a running copy, or ending. When it
 * goes on, it starts sockets and the cipher, ties the trade session to the log and the main sheet,
 * runs the login, tells the calling window, creates the sheet and registers its hot key.
 * ExitInstance undoes these steps and sends the caller its withdraw message. CmdLineRecord is
 * shared state that StartUp zeroes on several of its ending paths.
 */
#include "consign/main/CConsignApp.h"

#include <cstring>
#include <string>
#include <vector>

#include "consign/pages/StatementConfirmation.h"
#include "consign/session/ConsignState.h"
#include "consign/session/Des.h"
#include "consign/session/Helpers.h"
#include "consign/session/ModuleVersion.h"
#include "consign/session/ui/LoginLoop.h"
#include "platform/appframe/HotKey.h"
#include "platform/gdi/Resources.h"
#include "platform/win/Mutex.h"
#include "platform/win/Process.h"
#include "platform/win/Profile.h"
#include "platform/win/Random.h"
#include "platform/win/Time.h"
#include "platform/win/Version.h"
#include "platform/win/Winsock.h"

using namespace win;

namespace {

void Log(const char *text) { ConsignLog().WriteLine(text, 1); }

// Reads an integer from the [Config] section of the settings file, and GetPrivateProfileIntA gives
// defaultValue when the key is absent. SettingsPath must already be filled, so it is only called
// after GetSettingsPath.
int ConfigInt(const char *key, int defaultValue)
{
    return static_cast<int>(GetPrivateProfileIntA("Config", key, defaultValue, SettingsPath));
}

constexpr DWORD SheetStyle = 0x90CF0080; // popup, visible, caption, system menu, frame, min/max boxes, modal frame

// The About box's picture (bitmap 144): three candles, a rising red one between
// two green ones, on a dark blue ground.
void RegisterAboutPicture()
{
    constexpr int Size = 32;
    std::vector<DWORD> pixels(Size * Size, 0x10305A);
    // Fills a half-open rectangle, columns left to right-1 and rows top to bottom-1, of the 32×32
    // buffer, which starts entirely in the ground colour.
    auto fill = [&](int left, int top, int right, int bottom, DWORD colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                pixels[static_cast<size_t>(y * Size + x)] = colour;
    };
    struct Candle {
        int x, wickTop, bodyTop, bodyBottom, wickBottom;
        DWORD colour;
    } candles[] = {{5, 10, 14, 24, 27, 0x20C040}, {14, 3, 6, 22, 26, 0xE03030}, {23, 8, 12, 20, 24, 0x20C040}};
    for (const Candle &c : candles) {
        // The wick is one pixel wide at x+2, the centre column of the five-pixel body, so it shows
        // above and below it. For the middle candle it covers column 16 from row 3 to row 25, and
        // its body covers columns 14–18 from row 6 to row 21.
        fill(c.x + 2, c.wickTop, c.x + 3, c.wickBottom, c.colour);
        fill(c.x, c.bodyTop, c.x + 5, c.bodyBottom, c.colour);
    }
    RegisterBitmapResource(MAKEINTRESOURCEA(144), Size, Size, pixels.data());
}

} // namespace

void RegisterConsignVersion()
{
    static const VersionString strings[] = {
        {"080404b0", "FileDescription", "岫云期货委托"},
        {"080404b0", "ProductName", "岫云期货委托"},
    };
    // The 2 is the count of entries in strings.
    RegisterVersionResource(VersionResource{{5, 0, 5, 3}, {5, 0, 5, 3}, strings, 2});
}

void BuildHotKeyText(int key, int state, CString &text, UINT &modifiers)
{
    // Both outputs are cleared first, so state 0 with key 0 gives empty text and no modifiers.
    text.Empty();
    modifiers = 0;
    auto add = [&](const char *part) {
        if (!text.IsEmpty())
            text += "+";
        text += part;
    };
    // Parts always come in the order CTRL, SHIFT, ALT, then the key name, whatever the bit values.
    // State 6 gives "CTRL+ALT" before the key name, with MOD_CONTROL|MOD_ALT.
    if (state & 2) {
        add("CTRL");
        modifiers |= MOD_CONTROL;
    }
    if (state & 1) {
        add("SHIFT");
        modifiers |= MOD_SHIFT;
    }
    if (state & 4) {
        add("ALT");
        modifiers |= MOD_ALT;
    }
    if (key != 0)
        add(GetKeyName(key));
}

CConsignApp::CConsignApp() : CWinApp("consign") {}

int CConsignApp::LoginLoop(int dialogFlag) { return ::LoginLoop(dialogFlag); }

BOOL CConsignApp::InitInstance()
{
    // The terminal hands the '|' line over as the whole command line; a user
    // may also give it after the program's name.
    RegisterAboutPicture();
    const char *line = GetCommandLineA();
    // The full command line is used only when it begins with '|'. Otherwise the arguments are
    // used, or an empty string, so StartUp never receives null.
    if (!line || line[0] != '|')
        line = m_lpCmdLine ? m_lpCmdLine : "";
    return StartUp(line);
}

BOOL CConsignApp::StartUp(const char *line)
{
    // The program's name, its description and version, heads every message
    // box that names no caption of its own, from the first one on.
    const CModuleVersion version(0, "080404b0", "FileDescription");
    ProgramNameText = version.m_strValue;
    ProgramNameText += " ";
    ProgramNameText += version.m_strFileVersion;
    m_strProgramName = ProgramNameText;
    m_pszAppName = m_strProgramName;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        AfxMessageBox("装载Winsock失败！");
        return FALSE;
    }
    ConsignLog().Open(CLogFile::TodayFileName());

    if (!GetSettingsPath(SettingsPath))
        return FALSE;
    HandOverStart = line[0] == '|';
    ClientMode = ReadClientMode(SettingsPath, HandOverStart, true);
    // Command-line orders are honoured only in client mode 7, and then only when UseCmdLine is set
    // in [Config].
    UseCmdLine = ClientMode == 7 ? ConfigInt("UseCmdLine", 0) : 0;
    std::memset(&CmdLineRecord, 0, sizeof CmdLineRecord);

    // A '|' hand-over line with command-line orders turned off ends start-up without any message
    // box.
    if (!UseCmdLine && line[0] == '|')
        return FALSE;
    const int parsed = UseCmdLine ? ParseCmdLineOrder(line, CmdLineRecord) : 0;
    // The mutex is created already owned. The last error must be read right after this call,
    // before any other call can change it, to learn whether another copy holds the mutex.
    m_hMutex = CreateMutexA(nullptr, TRUE, ProgramName());
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    switch (DecideStartup(UseCmdLine, line, parsed, existed, ConfigInt("SingleApp", 1),
                          CmdLineRecord.requestCode)) {
    case StartupAction::Continue:
        break;
    case StartupAction::EndSilently:
        return FALSE;
    case StartupAction::SingleInstanceBox: {
        // The program's name stands once, as the box's caption.
        AfxMessageBox("同时只允许运行一个进程！");
        // Zeroing the record leaves callerWnd at 0, so an ExitInstance that runs afterwards sends
        // no withdraw message to the caller.
        std::memset(&CmdLineRecord, 0, sizeof CmdLineRecord);
        BringRunningCopyForward();
        return FALSE;
    }
    case StartupAction::Relay:
        RelayCmdLineOrder(CmdLineRecord);
        std::memset(&CmdLineRecord, 0, sizeof CmdLineRecord);
        return FALSE;
    case StartupAction::End:
        std::memset(&CmdLineRecord, 0, sizeof CmdLineRecord);
        return FALSE;
    }

    ReadStartSettings(SettingsPath, StartSettings);
    Log("程序开始执行");
    Log("岫云期货委托客户端");
    Log(ProgramName());
    if (!AfxSocketInit()) {
        AfxMessageBox("Windows 通信端口初始化失败。");
        Log("通信端口初始化失败,程序退出");
        return FALSE;
    }
    Log("通信端口初始化成功");
    AfxEnableControlContainer();
    if (DesInit(0) != 0) {
        Log("加密算法初始化失败！");
        AfxMessageBox("加密算法初始化失败！");
        return FALSE;
    }
    win::srand(static_cast<unsigned>(win::time(nullptr)));
    CTradeSession &session = TheTradeSession();
    session.m_TransferWaitMs = static_cast<DWORD>(StartSettings.transferWaitMs);
    session.m_pLog = &ConsignLog();

    AfxInitRichEdit();
    m_pMainDlg = new CConsignDlg(ProgramName());
    // The sheet object exists before login, but its window is created only after login. The
    // session reports to it from the login on.
    session.m_pListener = m_pMainDlg;
    if (!LoginLoop(1))
        return FALSE;
    // callerWnd is stored as a 32-bit number and turned back into a window handle; 0 means there
    // is no calling window.
    const HWND caller = static_cast<HWND>(static_cast<uint32_t>(CmdLineRecord.callerWnd));
    if (caller != 0)
        ::win::SendMessageA(caller, static_cast<UINT>(CmdLineRecord.announceMsg), 0, 0);
    // A connection lost during the statement's steps leaves them owed: the
    // sheet logs in again and does them on the new session.
    if (ClientMode == 7 && ConfirmTodaysStatement(nullptr) == StatementOutcome::refused)
        return FALSE;

    m_pMainWnd = m_pMainDlg;
    m_pMainDlg->m_strCustom = StartSettings.custom;
    DWORD style = SheetStyle;
    if (StartSettings.systemModal)
        style |= DS_SYSMODAL;
    if (!m_pMainDlg->Create(nullptr, style, 0))
        return FALSE;

    UINT modifiers = 0;
    BuildHotKeyText(StartSettings.hotKey, StartSettings.hotKeyModifiers, HotKeyText, modifiers);
    // The hot key is registered with ID 0x100 on the sheet's window. A conflict only warns, and
    // start-up still succeeds.
    if (!RegisterHotKey(m_pMainDlg->m_hWnd, 0x100, modifiers, static_cast<UINT>(StartSettings.hotKey)))
        AfxMessageBox("热键注册冲突！");
    // The numbering starts at 1 before the pre-orders take theirs, so that the
    // next order does not repeat the number of a loaded one.
    LocalOrderNumber = 1;
    m_pMainDlg->LoadPreOrders();
    return TRUE;
}

int CConsignApp::ExitInstance()
{
    Log("退出应用程序。");
    if (ConsignLog().m_hFile != CFile::hFileNull)
        ConsignLog().Close();
    DesDone();
    // The session's listener is cleared before the sheet is destroyed and deleted, so the session
    // no longer points at the freed object.
    TheTradeSession().m_pListener = nullptr;
    if (m_pMainDlg && m_pMainDlg->m_hWnd)
        m_pMainDlg->DestroyWindow();
    delete m_pMainDlg;
    m_pMainDlg = nullptr;
    m_pMainWnd = nullptr;
    WSACleanup();
    // Closing the handle gives up the single-instance hold, so a new copy can start.
    if (m_hMutex) {
        CloseHandle(m_hMutex);
        m_hMutex = 0;
    }
    const HWND caller = static_cast<HWND>(static_cast<uint32_t>(CmdLineRecord.callerWnd));
    if (caller != 0)
        ::win::SendMessageA(caller, static_cast<UINT>(CmdLineRecord.withdrawMsg), 0, 0);
    return CWinApp::ExitInstance();
}
