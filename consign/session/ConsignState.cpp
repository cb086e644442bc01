/*
 * Defines the order client's shared state with its start values, and builds the trade session and
 * log at first call.
 */
#include "consign/session/ConsignState.h"

using namespace win;

CString ProgramNameText;
CString SettingsPath;
BYTE ClientMode = 1;
bool HandOverStart = false;
int UseCmdLine = 0;
CCmdLineOrder CmdLineRecord{};
ConsignStartSettings StartSettings{};
CString HotKeyText;
int LocalOrderNumber = 0;

ConnectionSettings LoginConnection{};
CString OrderMethod;
CString CurrentServer;
CString RightsText;
CString LoginAccount;
int OrderReference = 0;

CTradeSession &TheTradeSession()
{
    // Held through a static pointer, so the object is not destroyed at process exit and stays
    // usable to late callers.
    static CTradeSession *session = new CTradeSession;
    return *session;
}

CLogFile &ConsignLog()
{
    static CLogFile *log = new CLogFile;
    return *log;
}
