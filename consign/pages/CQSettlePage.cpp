/*
 * Fetches one customer's settlement statement through the trade session and shows it in a
 * read-only box; it can also preview it, print it or copy it to a file the user names. Every
 * button first calls FetchStatement, which removes old files, requests the statement for the
 * chosen customer and date, unpacks it, and leaves m_strTextPath at the unpacked text file. The
 * handler then reads that file and deletes it, so no statement file outlives a button press. The
 * print font size is read from [Config] "Print Font Size" on activation and written back on
 * deactivation. Print and preview use a frame made by CreatePrintView, which briefly becomes the
 * application's main window.
 */
#include "consign/pages/CQSettlePage.h"

#include <cstdlib>
#include <string>

#include "consign/pages/PageTemplates.h"
#include "consign/pages/SheetStatus.h"
#include "consign/pages/StatementFiles.h"
#include "consign/session/ConsignState.h"
#include "consign/session/Helpers.h"
#include "platform/appframe/AfxMessages.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CFileDialog.h"
#include "platform/appframe/CFrameWnd.h"
#include "platform/appframe/CView.h"
#include "platform/appframe/CWinApp.h"
#include "platform/appframe/DialogTemplate.h"
#include "platform/win/File.h"
#include "platform/win/Profile.h"

using namespace win;

// ID_FILE_PRINT is routed here too, so the preview's own print command fetches the statement again
// through OnPrint.
BEGIN_MESSAGE_MAP(CQSettlePage, cdxCSizingPropPage)
    ON_BN_CLICKED(1143, OnSaveToFile)
    ON_BN_CLICKED(1115, OnPrint)
    ON_BN_CLICKED(1132, OnPreview)
    ON_COMMAND(ID_FILE_PRINT, OnPrint)
END_MESSAGE_MAP()

namespace {

const DialogItemTemplate SettleItems[] = {
    {"Static", IDC_STATIC, 4, 6, 30, 8, SS_LEFT, 0, "客 户 号"},
    {"ComboBox", 1105, 36, 4, 56, 80, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0, ""},
    {"Button", IDOK, 96, 3, 30, 13, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, "查询"},
    {"Button", 1132, 128, 3, 30, 13, BS_PUSHBUTTON | WS_TABSTOP, 0, "预览"},
    {"Button", 1115, 160, 3, 30, 13, BS_PUSHBUTTON | WS_TABSTOP, 0, "打印"},
    {"Button", 1143, 192, 3, 44, 13, BS_PUSHBUTTON | WS_TABSTOP, 0, "输出到文件"},
    {"Static", IDC_STATIC, 238, 6, 28, 8, SS_LEFT, 0, "打印字号"},
    {"ComboBox", 1116, 266, 4, 30, 80, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0, ""},
    {"RichEdit20A", 1106, 0, 20, 296, 84, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP, 0, ""},
    {"Static", 1149, 4, 20, 30, 8, SS_LEFT, 0, "查询日期", TRUE},
    {"SysDateTimePick32", 1148, 36, 18, 56, 12, WS_TABSTOP, 0, "", TRUE},
};

// The print template's resource id.
constexpr UINT PrintTemplateId = 166;

// The printed statement's margins, in millimetres.
constexpr int TopMargin = 16;
constexpr int BottomMargin = 16;
constexpr int SideMargin = 12;

} // namespace

CQSettlePage::CQSettlePage() : cdxCSizingPropPage(IDD)
{
    // The icon is kept for the print frame; without an application object, the frame gets no icon.
    if (CWinApp *app = AfxGetApp())
        m_hIcon = app->LoadIcon(128);
    RegisterPageTemplates();
    RegisterDialogResource(IDD, TableTemplate(WS_CHILD | DS_CONTROL | DS_SETFONT, 296, 104, "&B查询帐单", SettleItems));
}

void CQSettlePage::DoDataExchange(CDataExchange *pDX)
{
    cdxCSizingPropPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1105, m_CustomerBox);
    DDX_CBString(pDX, 1116, m_strFontSize);
    DDX_DateTimeCtrl(pDX, 1148, m_Date);
    // The statement box is read-only and shows the statement's text as it came:
    // the text goes one way only.
    if (!pDX->m_bSaveAndValidate)
        ShowStatement();
}

void CQSettlePage::ShowStatement()
{
    SetDlgItemText(1106, StatementForDisplay(m_strStatement));
}

BOOL CQSettlePage::OnInitDialog()
{
    // Today is set before the base call runs the first data exchange, so the date picker starts at
    // today.
    m_Date = CTime::GetCurrentTime();
    cdxCSizingPropPage::OnInitDialog();
    CComboBox sizes;
    sizes.Attach(GetDlgItem(1116)->m_hWnd);
    for (int size = 8; size <= 16; ++size)
        sizes.AddString(std::to_string(size).c_str());
    // The temporary wrapper gives up the handle before it goes out of scope; the control itself
    // belongs to the dialog.
    sizes.Detach();
    m_Manager.AddControl(GetDlgItem(1106), cdxCSizingManager::MODE_STRETCH, cdxCSizingManager::MODE_STRETCH);
    UpdateData(FALSE);
    UseSheetFont(*this);
    return TRUE;
}

BOOL CQSettlePage::OnSetActive()
{
    m_CustomerBox.ResetContent();
    // The list is rebuilt from ClientList on each activation, and TrimField trims the client
    // records themselves.
    for (CClientRecord &client : ClientList) {
        TrimField(client.customer, sizeof client.customer);
        m_CustomerBox.AddString(FieldText(client.customer, sizeof client.customer));
    }
    m_CustomerBox.SetCurSel(0);
    char size[80] = {};
    GetPrivateProfileStringA("Config", "Print Font Size", "8", size, sizeof size, SettingsPath);
    m_strFontSize = size;
    m_CustomerBox.EnableWindow(ClientMode != 7);
    ShowSheetStatus("本页可以查询帐单");
    const BOOL result = cdxCSizingPropPage::OnSetActive();
    // The size is pushed into the box after the base activation, so the box shows the value just
    // read from the settings.
    SetDlgItemText(1116, m_strFontSize);
    return result;
}

BOOL CQSettlePage::OnKillActive()
{
    // The box is read back first, so the size the user typed or picked is what gets saved.
    UpdateData(TRUE);
    WritePrivateProfileStringA("Config", "Print Font Size", m_strFontSize, SettingsPath);
    return cdxCSizingPropPage::OnKillActive();
}

bool CQSettlePage::FetchStatement()
{
    CString customer;
    GetDlgItemText(1105, customer);
    // Clearing the text and the box first means any failure below leaves an empty statement on
    // screen instead of the previous one.
    m_strStatement.Empty();
    SetDlgItemText(1106, "");
    // The customer names the statement's files: anything but a plain code is
    // refused before a request goes out or a path is built.
    if (!IsStatementCustomer(customer)) {
        m_strTextPath.Empty();
        AfxMessageBox("客户号不正确", MB_OK | MB_ICONERROR);
        return false;
    }
    const CString archive = StatementArchivePath(customer);
    m_strTextPath = StatementTextPath(customer);
    // Both files from an earlier fetch are removed before asking, so a stale text file is never
    // read as this customer's statement.
    DeleteFileA(archive);
    DeleteFileA(m_strTextPath);
    UpdateData(TRUE);
    m_strStatement.Empty();
    CString date = m_Date.Format("%Y%m%d");
    // A date equal to today's is sent as an empty string; any other day goes as YYYYMMDD.
    if (date == CTime::GetCurrentTime().Format("%Y%m%d"))
        date.Empty();
    bool unpacked = false;
    BeginWaitCursor();
    ShowSheetStatus("");
    if (TheTradeSession().RequestSettlementStatement(customer, date)) {
        ShowSheetStatus("接收结帐单成功");
        unpacked = UnpackStatement(customer);
        std::string text;
        // A statement that unpacks but cannot be read still returns true and leaves the box empty;
        // the log line is written only when the text was read.
        if (unpacked && ReadStatementFile(m_strTextPath, text)) {
            m_strStatement = CString(text.data(), static_cast<int>(text.size()));
            ConsignLog().WriteLine("查询结帐单成功", 1);
        }
    }
    EndWaitCursor();
    ShowStatement();
    // The archive is removed whether or not the request worked; the text file is left for the
    // caller.
    DeleteFileA(archive);
    return unpacked;
}

void CQSettlePage::OnOK()
{
    FetchStatement();
    if (!m_strTextPath.IsEmpty())
        DeleteFileA(m_strTextPath);
}

void CQSettlePage::OnSaveToFile()
{
    FetchStatement();
    std::string text;
    // The path is empty when the customer was refused, and the file is missing when the request or
    // the unpacking failed.
    if (m_strTextPath.IsEmpty() || !ReadStatementFile(m_strTextPath, text)) {
        MessageBox("您的对账单文件不存在", "错误", MB_ICONERROR);
        return;
    }
    UpdateData(TRUE);
    CString customer;
    GetDlgItemText(1105, customer);
    const CString suggestion = customer + "_" + m_Date.Format("%Y%m%d");
    char folder[201] = {};
    // The current directory is saved and restored after a confirmed dialog, since picking a folder
    // in a save dialog can change the process's current directory.
    GetCurrentDirectoryA(sizeof folder - 1, folder);
    CFileDialog dialog(FALSE, "txt", suggestion, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "文本文件 (*.txt)|*.txt|全部文件 (*.*)|*.*||", this);
    if (dialog.DoModal() == IDOK) {
        SetCurrentDirectoryA(folder);
        const CString path = dialog.GetPathName();
        // FALSE lets the copy overwrite an existing file, because the dialog has already asked
        // about overwriting.
        if (CopyFileA(m_strTextPath, path, FALSE)) {
            CString done;
            done.Format("输出到文件 %s 成功", static_cast<LPCSTR>(path));
            MessageBox(done, "信息", MB_ICONINFORMATION);
        } else {
            MessageBox("输出到文件失败", "错误", MB_ICONERROR);
        }
    }
    // The text file is removed whether the user saved, cancelled or the copy failed.
    DeleteFileA(m_strTextPath);
}

CViewPrintPreview *CQSettlePage::CreatePrintView()
{
    std::string text;
    if (m_strTextPath.IsEmpty() || !ReadStatementFile(m_strTextPath, text)) {
        MessageBox("您的对账单文件不存在", "错误", MB_ICONERROR);
        return nullptr;
    }
    CWinApp *app = AfxGetApp();
    // The template is made on the first call only and handed to the application, which owns it
    // from then on.
    if (!m_pPrintTemplate) {
        m_pPrintTemplate = new CSingleDocTemplate(PrintTemplateId, nullptr, RUNTIME_CLASS(CFrameWnd),
                                                  RUNTIME_CLASS(CViewPrintPreview));
        if (app)
            app->AddDocTemplate(m_pPrintTemplate);
    }
    CFrameWnd *frame = m_pPrintTemplate->CreateNewFrame(nullptr, nullptr);
    if (!frame)
        return nullptr;
    // FALSE keeps the frame hidden; the caller decides whether it is shown.
    m_pPrintTemplate->InitialUpdateFrame(frame, nullptr, FALSE);
    auto *view = dynamic_cast<CViewPrintPreview *>(frame->GetActiveView());
    if (!view) {
        frame->DestroyWindow();
        return nullptr;
    }
    // The preview needs its frame as the main window; the view gives the sheet
    // its place back when it ends.
    CWnd *main = app ? app->m_pMainWnd : nullptr;
    // Focus goes back to the current main window unless that window is itself a frame, such as an
    // earlier preview still in charge; in that case the page's sheet is used.
    view->m_pReturnWnd = main && !dynamic_cast<CFrameWnd *>(main) ? main : GetParent();
    if (app)
        app->m_pMainWnd = frame;
    frame->SetWindowText("打印预览");
    if (m_hIcon)
        frame->SetIcon(m_hIcon, FALSE);

    UpdateData(TRUE);
    view->m_nFontSize = std::atoi(m_strFontSize);
    view->m_strFaceName = "宋体";
    view->m_nTopMargin = TopMargin;
    view->m_nBottomMargin = BottomMargin;
    view->m_nLeftMargin = SideMargin;
    view->m_nRightMargin = SideMargin;
    view->m_strText = CString(text.data(), static_cast<int>(text.size()));
    return view;
}

void CQSettlePage::OnPrint()
{
    FetchStatement();
    if (CViewPrintPreview *view = CreatePrintView()) {
        CWnd *sheet = view->m_pReturnWnd;
        // The sheet stays minimized while printing and is restored after ClosePreview has handed
        // the main window back.
        if (sheet)
            sheet->ShowWindow(SW_SHOWMINIMIZED);
        view->PrintDirect();
        view->ClosePreview();
        if (sheet)
            sheet->ShowWindow(SW_RESTORE);
    }
    if (!m_strTextPath.IsEmpty())
        DeleteFileA(m_strTextPath);
}

void CQSettlePage::OnPreview()
{
    FetchStatement();
    if (CViewPrintPreview *view = CreatePrintView()) {
        CFrameWnd *frame = view->GetParentFrame();
        if (CWnd *sheet = view->m_pReturnWnd)
            sheet->ShowWindow(SW_SHOWMINIMIZED);
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        view->DoFilePrintPreview();
        // Without a preview (no printer to lay the pages out on) the frame would
        // stay as the main window: the sheet comes back at once.
        if (!frame->GetPreview())
            view->ClosePreview();
    }
    if (!m_strTextPath.IsEmpty())
        DeleteFileA(m_strTextPath);
}
