/*
 * Keeps the one CVarnholtApp in g_app. The constructor registers it, and the destructor closes the
 * product database and clears g_app only if it still points there. AfxGetApp returns g_app;
 * RequireApp throws when it is empty.
 */
#include "app/startup/varnholtapp.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

#include <wx/app.h>

#include "core/messagebox.h"

namespace
{
CVarnholtApp* g_app = nullptr;
} // namespace

wxString GetWorkingFolder(wxString* why)
{
    // A null buffer with size 0 makes getcwd allocate one of the needed size, so it is freed
    // below.
    char* path = ::getcwd(nullptr, 0);
    if (path == nullptr)
    {
        if (why != nullptr)
            *why = wxString::FromUTF8(std::strerror(errno));
        return wxString();
    }
    const wxString folder = wxString::FromUTF8(path);
    std::free(path);
    return folder;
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

CVarnholtApp* AfxGetApp()
{
    return g_app;
}

CVarnholtApp& RequireApp()
{
    if (g_app == nullptr)
        throw std::logic_error("the dialogs need the application object");
    return *g_app;
}
