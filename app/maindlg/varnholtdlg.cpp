/*
 * Holds the program's main dialog. The event table routes the three category combo boxes and the
 * command buttons through one OnCommandEvent template, which runs each handler inside RunHandler.
 * The constructor gives the list view provisional values, and OnInitDialog sets the list control,
 * bound by DoDataExchange, and the scale measured on the dialog. DoDataExchange also ties the path
 * fields and the application's company name to their strings. Painting and the drag icon matter
 * only for minimised windows, and Arrays bundles the nine record arrays for the loaders.
 */
#include "app/maindlg/varnholtdlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/iconbndl.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include "app/controls/daocombo.h"
#include "app/gui/dataexchange.h"
#include "app/gui/resource.h"
#include "app/gui/resourceitems.h"
#include "app/startup/varnholtapp.h"

// The message map. WM_SYSCOMMAND and WM_QUERYDRAGICON have no entry: GTK gives a dialog no system
// menu and draws minimised windows itself (OnSysCommand, OnQueryDragIcon).
// clang-format off
wxBEGIN_EVENT_TABLE(CVarnholtDlg, CDialogEx)
    EVT_PAINT(CVarnholtDlg::OnPaint)
    EVT_CLOSE(CVarnholtDlg::OnClose)
    EVT_COMBOBOX(IDC_CATEGORY1, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnCbnSelchangeCategory1>)
    EVT_COMBOBOX(IDC_CATEGORY2, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnCbnSelchangeCategory2>)
    EVT_COMBOBOX(IDC_CATEGORY3, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnCbnSelchangeCategory3>)
    EVT_BUTTON(IDC_EXPORT_TO_EXCEL, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedExportToExcel>)
    EVT_BUTTON(IDC_IMPORT_FROM_EXCEL, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedImportFromExcel>)
    EVT_BUTTON(IDC_DOWNLOAD_LAST_VERSION, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedDownloadLastVersion>)
    EVT_BUTTON(IDC_SIGN_IN, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedSignIn>)
    EVT_BUTTON(IDC_SIGN_OUT, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedSignOut>)
    EVT_BUTTON(IDC_BROWSE_DATABASE, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedBrowseDatabase>)
    EVT_BUTTON(IDC_BROWSE_EXCEL, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedBrowseExcel>)
    EVT_BUTTON(IDC_CLEAR_CATEGORY2, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedClearCategory2>)
    EVT_BUTTON(IDC_CLEAR_CATEGORY3, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedClearCategory3>)
    EVT_BUTTON(IDC_CHANGE, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedChange>)
    EVT_BUTTON(IDC_UPLOAD_NEW_VERSION, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedUploadNewVersion>)
    EVT_BUTTON(IDC_SEND_REQUEST, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedSendRequest>)
    EVT_BUTTON(IDC_SHARE_VERSION, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedShareVersion>)
    EVT_BUTTON(IDC_IMPORT_FROM_FTP, CVarnholtDlg::OnCommandEvent<&CVarnholtDlg::OnBnClickedImportFromFtp>)
wxEND_EVENT_TABLE()
    // clang-format on

    CVarnholtDlg::CVarnholtDlg()
    : CDialogEx(IDD_VARNHOLT_DIALOG), m_hIcon(LoadIconResource(IDR_MAINFRAME, kBigIconPx))
{
    // These are provisional values: the list view has no list yet, and OnInitDialog sets the list
    // and the measured scale.
    m_listView.scale = 1.0f;
    m_listView.columnCount = CCostListView::kColumnCount;
    m_listView.currentRow = 0;
}

// The controls go first (the combo boxes with their sessions on the signed-in database), then the
// members in reverse order: strings, the database (session, then data source), the arrays.
CVarnholtDlg::~CVarnholtDlg()
{
    DestroyChildren();
}

CCostArrays CVarnholtDlg::Arrays()
{
    // In a brace list the arrays bind by position, so this order must follow CCostArrays' members.
    return CCostArrays{m_arPrices,     m_arComponentPrices, m_arMixtureChambersPrices, m_arLamierati, m_arFori,
                       m_arLenSezioni, m_arPCarico,         m_arAtt,                   m_arEurovent};
}

wxWindow* CVarnholtDlg::GetCategory1Label() const
{
    // The label is found by its XRC name rather than by an IDC identifier.
    return FindWindow(XRCID(kCategory1LabelName));
}

void CVarnholtDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DATABASE_PATH, m_strDbPath);
    // The company name is bound to the application object's member, so an exchange reads and
    // writes that member, not a copy in the dialog.
    DDX_Text(pDX, IDC_COMPANY_NAME, RequireApp().m_strCompanyName);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_SIGN_IN, m_btnSignIn);
    DDX_Control(pDX, IDC_CATEGORY1, m_comboCategory1);
    DDX_Control(pDX, IDC_CATEGORY2, m_comboCategory2);
    DDX_Control(pDX, IDC_CATEGORY3, m_comboCategory3);
    DDX_Control(pDX, IDC_APPEND, m_btnAppend);
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_Text(pDX, IDC_EXCEL_PATH, m_strExcelPath);
    DDX_Control(pDX, IDC_SIGN_OUT, m_btnSignOut);
    DDX_Control(pDX, IDC_CLEAR_CATEGORY2, m_btnClearCategory2);
    DDX_Control(pDX, IDC_CLEAR_CATEGORY3, m_btnClearCategory3);
    DDX_Control(pDX, IDC_UPLOAD_NEW_VERSION, m_btnUpload);
}

bool CVarnholtDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();

    // The about item (string IDS_ABOUTBOX, command IDM_ABOUTBOX) would go into the system menu,
    // which a GTK dialog does not have.

    m_hIcon = LoadIconResource(IDI_SMALL_ICON, kSmallIconPx);
    // The constructor's icon is replaced by the small one above. Both sizes go into one bundle, so
    // each place can use the size it needs.
    m_hBigIcon = LoadIconResource(IDI_BIG_ICON, kBigIconPx);
    wxIconBundle icons;
    icons.AddIcon(m_hIcon);
    icons.AddIcon(m_hBigIcon);
    SetIcons(icons);

    // m_list is the control that DoDataExchange binds to IDC_LIST.
    m_listView.list = m_list;
    m_listView.scale = CCostListView::ScaleFor(*this);
    m_listView.columnCount = CCostListView::kColumnCount;
    m_listView.currentRow = 0;

    // The change button is shown only on the maker's workstation.
    GetDlgItem(IDC_CHANGE)->Show(RequireApp().m_bAdmin);
    return true;
}

void CVarnholtDlg::OnPaint(wxPaintEvent& event)
{
    if (!IsIconized())
    {
        // A window that is not minimised is painted by the default handling.
        event.Skip();
        return;
    }
    // Only a window manager that paints minimised windows through the client would get here.
    RunHandler([this] {
        wxPaintDC dc(this);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        const wxSize client = GetClientSize();
        // The icon is centred, with the odd pixel rounded up: a client 100 wide with a 32-pixel
        // icon gives x = (100 - 32 + 1) / 2 = 34.
        const int x = (client.x - wxSystemSettings::GetMetric(wxSYS_ICON_X, this) + 1) / 2;
        const int y = (client.y - wxSystemSettings::GetMetric(wxSYS_ICON_Y, this) + 1) / 2;
        dc.DrawIcon(m_hIcon, x, y);
    });
}

void CVarnholtDlg::OnClose(wxCloseEvent& event)
{
    // Closing is handled entirely by the base dialog.
    CDialogEx::OnClose(event);
}

void CVarnholtDlg::OnSysCommand(unsigned /*nID*/) {}

wxIcon CVarnholtDlg::OnQueryDragIcon() const
{
    // The drag icon is the small icon set in OnInitDialog.
    return m_hIcon;
}

template <void (CVarnholtDlg::*Handler)()>
void CVarnholtDlg::OnCommandEvent(wxCommandEvent& /*event*/)
{
    // The event itself is unused: each command handler takes no arguments and runs inside
    // RunHandler.
    RunHandler([this] { (this->*Handler)(); });
}
