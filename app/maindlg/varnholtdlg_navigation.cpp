// Main dialog: sign-in, sign-out, browsing for the files, category navigation, company change, and
// the commands that the database and its cloud state allow.
#include "app/maindlg/varnholtdlg.h"

#include <wx/filefn.h>
#include <wx/textctrl.h>

#include "app/controls/daocombo.h"
#include "app/gui/filedialog.h"
#include "app/gui/resource.h"
#include "app/maindlg/cloudstate.h"
#include "app/maindlg/exchangestate.h"
#include "app/startup/admindlg.h"
#include "app/startup/varnholtapp.h"
#include "cloud/ftpclient.h"
#include "core/messagebox.h"
#include "costdata/costtables.h"

namespace
{
const int kTableControls[] = {IDC_CATEGORY1,  IDC_CATEGORY2,         IDC_CATEGORY3,
                              IDC_APPEND,     IDC_EXPORT_TO_EXCEL,   IDC_LIST,
                              IDC_EXCEL_PATH, IDC_IMPORT_FROM_EXCEL, IDC_BROWSE_EXCEL};
/// Commands that work on a signed-in database besides the table controls: the cloud commands, the
/// clearing of categories 2 and 3 and the master cost import.
const int kDatabaseCommands[] = {IDC_UPLOAD_NEW_VERSION, IDC_DOWNLOAD_LAST_VERSION, IDC_SEND_REQUEST,
                                 IDC_SHARE_VERSION,      IDC_CLEAR_CATEGORY2,       IDC_CLEAR_CATEGORY3,
                                 IDC_IMPORT_FROM_FTP};
const int kCategoryModeControls[] = {IDC_CATEGORY2_LABEL, IDC_CATEGORY3_LABEL, IDC_CATEGORY2,      IDC_CATEGORY3,
                                     IDC_APPEND,          IDC_CLEAR_CATEGORY2, IDC_CLEAR_CATEGORY3};

/// The six tables of the machine database: text shown and item value (table type + 1).
struct MachineTableItem
{
    const wchar_t* text;
    int value;
};
const MachineTableItem kMachineTables[] = {
    {L"Metal sheet/Lamierati", 4},           {L"Additional Cutout/Fori per lamiere", 5},
    {L"Section length/Info len sezioni", 6}, {L"Pressure drops/Perdite di carico var", 7},
    {L"Attenuations/Attenuazioni", 8},       {L"Model box Eurovent", 9},
};

void EnableItem(wxWindow* dialog, int id, bool enable)
{
    if (wxWindow* item = dialog->FindWindow(id))
        item->Enable(enable);
}

void ShowItem(wxWindow* dialog, int id, bool show)
{
    if (wxWindow* item = dialog->FindWindow(id))
        item->Show(show);
}

void SetItemText(wxWindow* dialog, int id, const wxString& text)
{
    wxWindow* item = dialog->FindWindow(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(item))
        edit->ChangeValue(text);
    else if (item != nullptr)
        item->SetLabel(text);
}

/// Drops a combo box's rowset and session, so it no longer holds the database file.
void ReleaseCombo(CDAOCombo* combo)
{
    if (combo == nullptr)
        return;
    combo->m_command.Close();
    combo->m_session.Close();
    combo->m_bSessionOpen = false;
}

/// Makes a combo box query the database that is signed in now, not one signed in to before.
void BindCombo(CDAOCombo* combo, const CDataSource& dataSource)
{
    if (combo == nullptr)
        return;
    ReleaseCombo(combo);
    combo->OpenSession(dataSource);
}

/// The item data of a combo box's selected item; -1 when nothing is selected.
int SelectedItemValue(const CDAOCombo* combo)
{
    if (combo == nullptr)
        return -1;
    const int selected = combo->GetCurSel();
    return selected == wxNOT_FOUND ? -1 : static_cast<int>(combo->GetItemData(selected));
}

void ClearComboText(CDAOCombo* combo)
{
    if (combo == nullptr)
        return;
    combo->SetSelection(wxNOT_FOUND);
    combo->SetValue(wxEmptyString);
}
} // namespace

void CVarnholtDlg::OnBnClickedSignIn()
{
    // What is typed into the box is what the user means to open.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_DATABASE_PATH)))
        m_strDbPath = edit->GetValue();
    if (m_strDbPath.empty())
    {
        AfxMessageBox(wxS("Path not found."), MB_ICONEXCLAMATION);
        return;
    }
    const bool priceDatabase = IsPriceDatabasePath(m_strDbPath);
    const wxString password = priceDatabase ? RequireApp().m_strPrezziPassword : RequireApp().m_strMacchinePassword;
    // Nothing switches before the database is open, so a failed sign-in leaves the window as it was.
    if (!m_costDb.Open(m_strDbPath, password))
    {
        AfxMessageBox(wxS("The database could not be opened.\n") + DescribeOpenFailure(m_strDbPath, password),
                      MB_ICONERROR);
        return;
    }
    FillTableCombo(!priceDatabase);
    m_nTableType = priceDatabase ? ctPrezzi : ctLamierati;
    m_strDbPassword = password;
    ForgetListSelection();

    EnableItem(this, IDC_SIGN_IN, false);
    EnableItem(this, IDC_DATABASE_PATH, false);
    EnableItem(this, IDC_BROWSE_DATABASE, false);
    EnableItem(this, IDC_SIGN_OUT, true);
    for (int id : kTableControls)
        EnableItem(this, id, true);
    SetItemText(this, IDC_EXCEL_PATH, wxEmptyString);
    if (HasMasterCostImport(RequireApp().m_cloudManager.m_strCompanyCode, m_strDbPath))
    {
        ShowItem(this, IDC_IMPORT_FROM_FTP, true);
        ShowItem(this, IDC_PROGRESS, true);
    }
    AfxMessageBox(wxS("Correctly logged in"), MB_ICONINFORMATION);
    EnableItem(this, IDC_CHANGE, false);

    if (m_nTableType == ctPrezzi)
    {
        BindCombo(m_comboCategory1, m_costDb.m_dataSource);
        BindCombo(m_comboCategory2, m_costDb.m_dataSource);
        BindCombo(m_comboCategory3, m_costDb.m_dataSource);
        if (!m_comboCategory1->OpenQuery(wxS("SELECT [CATEGORIA1].IDCAT, [CATEGORIA1].DESCRIZIONE from [CATEGORIA1]")))
        {
            AfxMessageBox(wxS("An error occurred while executing the query for category 1"), MB_OK);
            return;
        }
        if (!m_comboCategory1->FillList())
        {
            AfxMessageBox(wxS("No results where found for category 1."), MB_ICONINFORMATION);
            return;
        }
    }
    m_comboCategory1->SetSelection(wxNOT_FOUND);
    m_listView.InsertPriceColumns();
    SetItemText(this, IDC_DATABASE_NAME, wxString::FromUTF8(CostDatabaseOf(m_nTableType)));
    RefreshCloudState();
}

void CVarnholtDlg::OnBnClickedSignOut()
{
    for (int id : kTableControls)
        EnableItem(this, id, false);
    SetItemText(this, IDC_EXCEL_PATH, wxEmptyString);
    EnableItem(this, IDC_DATABASE_PATH, true);
    EnableItem(this, IDC_BROWSE_DATABASE, true);
    EnableItem(this, IDC_SIGN_IN, true);
    EnableItem(this, IDC_SIGN_OUT, false);
    for (CDAOCombo* combo : {m_comboCategory1, m_comboCategory2, m_comboCategory3})
    {
        if (combo == nullptr)
            continue;
        combo->ResetContent();
        ReleaseCombo(combo);
    }
    m_arPrices.RemoveAll();
    m_arComponentPrices.RemoveAll();
    m_listView.Clear();
    ForgetListSelection();
    m_costDb.Close();
    DisableCommandsWithoutDatabase();
    // The state and versions were the signed-out database's.
    SetItemText(this, IDC_DATABASE_NAME, wxEmptyString);
    SetItemText(this, IDC_CLOUD_STATE, wxEmptyString);
    SetItemText(this, IDC_LOCAL_VERSION, wxS("-"));
    SetItemText(this, IDC_SHARED_VERSION, wxS("-"));
    EnableItem(this, IDC_CHANGE, true);
}

void CVarnholtDlg::RefreshCloudState()
{
    CVarnholtApp* app = &RequireApp();
    const wxString dbName = wxString::FromUTF8(CostDatabaseOf(m_nTableType));
    if (wxWindow* label = FindWindow(IDC_COMPANY_NAME))
        label->SetLabel(app->m_strCompanyName);
    // The slots of the database are judged together, from one listing.
    const CExchangeState state =
        ReadExchangeState(app->m_cloudManager, dbName, app->m_bAdmin, ReadHeldVersions(m_costDb.m_session));
    for (int id : kCloudStateCommands)
        if (wxWindow* command = FindWindow(id))
            command->Enable(state.IsEnabled(id));
    if (wxWindow* command = FindWindow(IDC_IMPORT_FROM_FTP))
        command->Enable(state.IsEnabled(IDC_IMPORT_FROM_FTP));
    if (wxWindow* label = FindWindow(IDC_CLOUD_STATE))
    {
        // A mixed database names every slot, and a storage that did not answer at start says why
        // in place of a bare "-"; the whole text stays readable where the label cuts it.
        const wxString problem = app->m_cloudManager.GetConnectionProblem();
        wxString text = state.Text();
        if (!problem.empty())
        {
            text = wxS("Not connected: ") + problem;
            if (state.IsDownloadPending())
                text += wxS(" (download pending)");
        }
        label->SetLabel(text);
        label->SetToolTip(text);
    }
    // The local version is the exchange version the database holds; a database that has not been
    // through an exchange yet shows the newest version it recorded.
    if (wxWindow* label = FindWindow(IDC_LOCAL_VERSION))
        label->SetLabel(state.HeldText().empty() ? m_costDb.GetTablesVersion() : state.HeldText());
    if (wxWindow* label = FindWindow(IDC_SHARED_VERSION))
        label->SetLabel(app->m_cloudManager.ReadDbVersion(dbName));
    DisableCommandsWithoutDatabase();
}

void CVarnholtDlg::DisableCommandsWithoutDatabase()
{
    if (m_costDb.IsOpen())
        return;
    for (int id : kTableControls)
        EnableItem(this, id, false);
    for (int id : kDatabaseCommands)
        EnableItem(this, id, false);
    ShowItem(this, IDC_IMPORT_FROM_FTP, false);
    ShowItem(this, IDC_PROGRESS, false);
}

void CVarnholtDlg::ForgetListSelection()
{
    m_listHolds.reset();
    m_nCategory1 = -1;
    m_nCategory2 = -1;
    m_nCategory3 = -1;
}

void CVarnholtDlg::FillTableCombo(bool tableList)
{
    wxWindow* label = GetCategory1Label();
    if (!tableList)
    {
        if (label != nullptr)
            label->SetLabel(wxS("Category 1"));
        for (int id : kCategoryModeControls)
            ShowItem(this, id, true);
        return;
    }
    ClearComboText(m_comboCategory1);
    if (label != nullptr)
        label->SetLabel(wxS("Table"));
    for (int id : kCategoryModeControls)
        ShowItem(this, id, false);
    // A second attempt after a failed sign-in must not list the tables twice.
    m_comboCategory1->ResetContent();
    for (const MachineTableItem& table : kMachineTables)
    {
        const int index = m_comboCategory1->AddString(table.text);
        m_comboCategory1->SetItemData(index, table.value);
    }
    m_comboCategory1->SetSelection(wxNOT_FOUND);
}

void CVarnholtDlg::OnBnClickedBrowseDatabase()
{
    CFileDialog dlg(true, wxS("mdb"), wxS("*.mdb"), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    wxS("MDB Files (*.mdb)|*.mdb|All Files (*.*)|*.*||"));
    if (dlg.DoModal() != IDOK)
        return;
    m_strDbPath = dlg.GetPathName();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_DATABASE_PATH)))
        edit->ChangeValue(m_strDbPath);
}

void CVarnholtDlg::OnBnClickedBrowseExcel()
{
    CFileDialog dlg(true, wxS("xlsx"), wxS("*.xlsx"), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    wxS("XLSX Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*||"));
    dlg.m_strInitialDir = GetWorkingFolder();
    if (dlg.DoModal() != IDOK)
        return;
    m_strExcelPath = dlg.GetPathName();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_EXCEL_PATH)))
        edit->ChangeValue(m_strExcelPath);
}

void CVarnholtDlg::OnCbnSelchangeCategory1()
{
    if (IsPriceTable(m_nTableType))
    {
        m_comboCategory3->ResetContent();
        m_comboCategory2->SetSelection(wxNOT_FOUND);
        m_comboCategory2->ResetContent();
        EnableItem(this, IDC_CLEAR_CATEGORY2, false);
        EnableItem(this, IDC_CLEAR_CATEGORY3, false);
        const int category1 = SelectedItemValue(m_comboCategory1);
        if (!m_comboCategory2->OpenQuery(
                wxString::Format(wxS("SELECT IDSottoCat, Descrizione from [CATEGORIA2] where IDCat = %d"), category1)))
        {
            AfxMessageBox(wxS("An error occurred while executing the query for category 2"), MB_OK);
            return;
        }
        if (m_comboCategory2->FillList())
            EnableItem(this, IDC_CLEAR_CATEGORY2, true);
        ReloadList();
        OnCbnSelchangeCategory2();
        return;
    }
    const int value = SelectedItemValue(m_comboCategory1);
    if (value >= ctLamierati + 1 && value <= ctCaratteristicheStrutturali + 1)
        m_nTableType = value - 1;
    if (!LoadInReadTransaction([this] { LoadCurrentTable(); }))
        AfxMessageBox(wxS("An error occurred during the committing of AHU_Costs.xlsx"), MB_ICONEXCLAMATION);
}

void CVarnholtDlg::OnCbnSelchangeCategory2()
{
    const int category2 = SelectedItemValue(m_comboCategory2);
    if (!m_comboCategory3->OpenQuery(
            wxString::Format(wxS("SELECT ID, DESCRIZIONE from [CATEGORIA3] where IDcat2 = %d "), category2)))
    {
        AfxMessageBox(wxS("An error occurred while executing the query for category 3"), MB_OK);
        return;
    }
    if (m_comboCategory3->FillList())
        EnableItem(this, IDC_CLEAR_CATEGORY3, true);
    ReloadList();
}

void CVarnholtDlg::OnCbnSelchangeCategory3()
{
    ReloadList();
}

void CVarnholtDlg::OnBnClickedClearCategory2()
{
    EnableItem(this, IDC_CLEAR_CATEGORY2, false);
    m_nCategory2 = -1;
    ClearComboText(m_comboCategory2);
    ReloadList();
}

void CVarnholtDlg::OnBnClickedClearCategory3()
{
    EnableItem(this, IDC_CLEAR_CATEGORY3, false);
    m_nCategory3 = -1;
    ClearComboText(m_comboCategory3);
    ReloadList();
}

void CVarnholtDlg::OnBnClickedChange()
{
    CAdminDlg dlg;
    dlg.DoModal();
    // The controls' paths come back into the members; the company name is the one just chosen,
    // not the label's old text.
    const wxString companyName = RequireApp().m_strCompanyName;
    UpdateData(true);
    RequireApp().m_strCompanyName = companyName;
    SetItemText(this, IDC_COMPANY_NAME, companyName);
}
