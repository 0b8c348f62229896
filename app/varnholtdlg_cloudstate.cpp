// Main dialog: the cloud state of the signed-in database, its two versions and the commands the
// state allows.
#include "app/varnholtdlg.h"

#include "app/cloudstate.h"
#include "app/resource.h"
#include "app/varnholtapp.h"
#include "costdata/costtables.h"

void CVarnholtDlg::RefreshCloudState()
{
    CVarnholtApp* app = &RequireApp();
    const CostTableInfo* table = CostTableOf(m_nTableType);
    const wxString dbName = wxString::FromUTF8(table != nullptr ? table->databaseFile : "Macchine.mdb");
    if (wxWindow* label = FindWindow(IDC_COMPANY_NAME))
        label->SetLabel(app->m_strCompanyName);
    const int state = app->m_cloudManager.GetLockState(dbName);
    for (int id : kCloudStateCommands)
        if (wxWindow* command = FindWindow(id))
            command->Enable(IsCloudCommandEnabled(state, app->m_bAdmin, id));
    if (wxWindow* label = FindWindow(IDC_CLOUD_STATE))
        label->SetLabel(GetCloudStateText(state));
    if (wxWindow* label = FindWindow(IDC_LOCAL_VERSION))
        label->SetLabel(m_costDb.GetTablesVersion());
    if (wxWindow* label = FindWindow(IDC_SHARED_VERSION))
        label->SetLabel(app->m_cloudManager.ReadDbVersion(dbName));
}
