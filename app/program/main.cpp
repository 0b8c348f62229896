// The program: the application object for the whole run, and the GUI that runs its start-up.
#include <wx/app.h>
#include <wx/init.h>

#include "app/gui/dialogex.h"
#include "app/gui/messageboxdialog.h"
#include "app/startup/guiplatform.h"
#include "app/startup/varnholtapp.h"
#include "core/runtempdir.h"

namespace
{
/// The wx side of the application: prepares the GUI, then runs the start-up in place of a main
/// loop (the main dialog's modal loop is the program's loop).
class CGuiApp : public wxApp
{
public:
    explicit CGuiApp(CVarnholtApp& app) : m_app(app) {}

    // The program takes no command-line arguments, so the base's parsing is skipped.
    bool OnInit() override
    {
        InitGuiPlatform();
        InstallMessageBoxDialogs();
        return true;
    }

    int OnRun() override
    {
        CDialogEx::RunHandler([this] { m_app.InitInstance(); });
        return 0;
    }

private:
    CVarnholtApp& m_app;
};
} // namespace

int main(int argc, char** argv)
{
    // Non-dumpable before any secret is read; dead runs' private folders are swept.
    StartProcessGuard();
    // Made before the GUI starts and ended after it has gone: the application object is last.
    CVarnholtApp app;
    wxApp::SetInstance(new CGuiApp(app));
    return wxEntry(argc, argv);
}
