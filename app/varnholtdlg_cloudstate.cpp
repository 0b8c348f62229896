// Main dialog: the cloud state of the signed-in database, its two versions and the commands the
// state allows.
#include "app/varnholtdlg.h"

#include "app/cloudstate.h"
#include "app/exchangestate.h"
#include "app/resource.h"
#include "app/varnholtapp.h"
#include "costdata/costtables.h"

void CVarnholtDlg::RefreshCloudState()
{
    CVarnholtApp* app = &RequireApp();
    const wxString dbName = wxString::FromUTF8(CostDatabaseOf(m_nTableType));
    if (wxWindow* label = FindWindow(IDC_COMPANY_NAME))
        label->SetLabel(app->m_strCompanyName);
    // The slots of the database are judged together, from one listing.
    const CExchangeState state = ReadExchangeState(app->m_cloudManager, dbName, app->m_bAdmin);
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
    if (wxWindow* label = FindWindow(IDC_LOCAL_VERSION))
        label->SetLabel(m_costDb.GetTablesVersion());
    if (wxWindow* label = FindWindow(IDC_SHARED_VERSION))
        label->SetLabel(app->m_cloudManager.ReadDbVersion(dbName));
    DisableCommandsWithoutDatabase();
}
