#include "app/varnholtapp.h"

#include <cassert>

#include <wx/app.h>

#include "app/varnholtdlg.h"

namespace
{
CVarnholtApp* g_app = nullptr;
}

CVarnholtApp::CVarnholtApp()
{
    assert(g_app == nullptr && "one application object per process");
    g_app = this;
}

CVarnholtApp::~CVarnholtApp()
{
    m_productDb.Close();
    if (g_app == this)
        g_app = nullptr;
}

bool CVarnholtApp::InitInstance()
{
    CVarnholtDlg dlg;
    if (wxTheApp != nullptr)
        wxTheApp->SetTopWindow(&dlg);
    dlg.DoModal();
    return false;
}

CVarnholtApp* AfxGetApp()
{
    return g_app;
}
