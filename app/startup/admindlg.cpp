/*
 * Lets an administrator pick a company from the product database's DBPASSWD table and loads that
 * company's name and passwords into the application object. OnInitDialog opens the product
 * database and fills the combo; OnOK and the OK button both end in OnBnClickedOk, which reads the
 * selection, queries that company and closes the database.
 */
#include "app/startup/admindlg.h"

#include <wx/iconbndl.h>

#include "app/controls/daocombo.h"
#include "app/gui/dataexchange.h"
#include "app/gui/resource.h"
#include "app/gui/resourceitems.h"
#include "app/startup/varnholtapp.h"
#include "core/messagebox.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"

namespace
{
/// Control of the company list.
constexpr int kCompanyCombo = 1003;

} // namespace

CAdminDlg::CAdminDlg(wxWindow* parent) : CDialogEx(IDD_ADMIN_DIALOG, parent) {}

void CAdminDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, kCompanyCombo, m_comboCompany);
}

bool CAdminDlg::OnInitDialog()
{
    wxIconBundle icons;
    icons.AddIcon(LoadIconResource(IDI_SMALL_ICON, kSmallIconPx));
    icons.AddIcon(LoadIconResource(IDI_BIG_ICON, kBigIconPx));
    SetIcons(icons);
    CDialogEx::OnInitDialog();

    CVarnholtApp& app = RequireApp();
    // The combo's session and query run on this connection; a failed query makes initialisation
    // return false.
    app.m_productDb.Open(CVarnholtApp::kProductDbPath, wxEmptyString);
    m_comboCompany->OpenSession(app.m_productDb.m_dataSource);
    if (!m_comboCompany->OpenQuery(wxS("SELECT COMPANY, NOME FROM DBPASSWD")))
        return false;
    return m_comboCompany->FillList();
}

void CAdminDlg::OnOK()
{
    OnBnClickedOk();
}

void CAdminDlg::OnBnClickedOk()
{
    UpdateData(true);
    CVarnholtApp& app = RequireApp();
    const int selected = m_comboCompany->GetCurSel();
    // The item data, not the list position, is the company number; no selection gives -1, and any
    // number of zero or less ends with IDOK without reading names or passwords.
    app.m_nCompany = selected == wxNOT_FOUND ? -1 : static_cast<int>(m_comboCompany->GetItemData(selected));
    if (app.m_nCompany > 0)
    {
        CCommand<CDynamicAccessor> command;
        const wxString query = wxString::Format(
            wxS("SELECT NOME, PREZZIPWD, MACCHINEPWD, PATH FROM DBPASSWD WHERE COMPANY = %d"), app.m_nCompany);
        if (FAILED(command.Open(app.m_productDb.m_session, query)))
        {
            EndDialog(-1);
            return;
        }
        // Each row overwrites the fields, so with several rows the last one's values stay; with
        // none, the earlier values remain.
        for (HRESULT hr = command.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = command.MoveNext())
        {
            app.m_strCompanyName = command.GetValueText(1);
            if (app.m_bAdmin)
                app.m_strCompanyName += wxS(" - Admin");
            app.m_strPrezziPassword = command.GetValueText(2);
            app.m_strMacchinePassword = command.GetValueText(3);
        }
        command.Close();
        app.m_cloudManager.SetCompany(app.m_nCompany);
        app.m_productDb.Close();
    }
    EndDialog(IDOK);
}
