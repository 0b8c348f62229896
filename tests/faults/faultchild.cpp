// The program as a test's child: the real start-up in the current folder, then the main dialog's
// commands named on the command line, pressed as a user would, so that the parent can kill it at
// any moment and look at what it left behind.
//
//   vh_fault_child <step>...
//     signin:<path>   types the path into the database box and presses "Sign In"
//     import:<xlsx>   chooses the workbook through the browse button and presses "Import from Excel"
//     ftp             presses "Import from FTP"
//     mail            sends a notice through the application's cloud manager
//     partial:<path>  starts replacing <path> through a partial copy, writes a part of it and
//                     prints "PARTIAL <partial copy>" (the copy is left as a kill finds it)
//     wait            prints "READY" and waits to be killed
//
// Every message box is printed ("BOX <text>") and answered with its default; each step prints
// "STEP <step>" before it starts, so the parent knows where the program is.
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include "app/gui/dialogex.h"
#include "app/gui/filedialog.h"
#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/guiplatform.h"
#include "app/startup/varnholtapp.h"
#include "core/filereplacement.h"
#include "core/messagebox.h"
#include "core/runtempdir.h"

namespace
{
void Print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Click(CVarnholtDlg& dlg, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg.FindWindow(id));
    dlg.GetEventHandler()->SafelyProcessEvent(click);
}

void RunStep(CVarnholtApp& app, CVarnholtDlg& dlg, const std::string& step)
{
    Print("STEP " + step);
    const std::string argument = step.substr(step.find(':') + 1);
    if (step.rfind("signin:", 0) == 0)
    {
        static_cast<wxTextCtrl*>(dlg.FindWindow(IDC_DATABASE_PATH))->ChangeValue(wxString::FromUTF8(argument));
        Click(dlg, IDC_SIGN_IN);
    }
    else if (step.rfind("import:", 0) == 0)
    {
        const FileDialogHandler previous = CFileDialog::SetHandler([&](CFileDialog& file) {
            file.SetPathName(wxString::FromUTF8(argument));
            return IDOK;
        });
        Click(dlg, IDC_BROWSE_EXCEL);
        CFileDialog::SetHandler(previous);
        Click(dlg, IDC_IMPORT_FROM_EXCEL);
    }
    else if (step == "ftp")
    {
        Click(dlg, IDC_IMPORT_FROM_FTP);
    }
    else if (step == "mail")
    {
        const int sent = app.m_cloudManager.SendMail(wxS("support@varnholt.example"), wxEmptyString,
                                                     wxS("Richiesta modifica"), wxS("Richiesta"), wxEmptyString);
        Print("MAIL " + std::to_string(sent));
    }
    else if (step.rfind("partial:", 0) == 0)
    {
        // Never committed nor discarded: the run is to be killed while it writes.
        auto* replacement = new CFileReplacement(argument, std::string(), 0600);
        std::FILE* file = replacement->Create() ? std::fopen(replacement->PartialPath().c_str(), "wb") : nullptr;
        if (file && std::fputs("half of it", file) >= 0 && std::fflush(file) == 0)
            Print("PARTIAL " + replacement->PartialPath());
        else
            Print("PARTIAL FAILED " + argument);
    }
    else if (step == "wait")
    {
        Print("READY");
        for (;;)
            ::pause();
    }
    else
    {
        Print("UNKNOWN " + step);
    }
}

class CFaultChildApp : public wxApp
{
public:
    CFaultChildApp(CVarnholtApp& app, std::vector<std::string> steps) : m_app(app), m_steps(std::move(steps)) {}

    bool OnInit() override
    {
        InitGuiPlatform();
        SetMessageBoxHandler([](const MessageBoxRequest& box) {
            Print("BOX " + box.text.utf8_string());
            return (box.flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        });
        CDialogEx::SetModalRunner([this](CDialogEx& dialog) {
            if (auto* main = dynamic_cast<CVarnholtDlg*>(&dialog))
            {
                for (const std::string& step : m_steps)
                    RunStep(m_app, *main, step);
                main->EndDialog(IDCANCEL);
            }
            return dialog.GetEndCode();
        });
        return true;
    }

    int OnRun() override
    {
        CDialogEx::RunHandler([this] { m_app.InitInstance(); });
        Print("END");
        return 0;
    }

private:
    CVarnholtApp& m_app;
    std::vector<std::string> m_steps;
};
} // namespace

int main(int argc, char** argv)
{
    StartProcessGuard();
    CVarnholtApp app;
    wxApp::SetInstance(new CFaultChildApp(app, std::vector<std::string>(argv + 1, argv + argc)));
    // The steps are ours, not wx's: wx gets the program name alone.
    int wxArgc = 1;
    return wxEntry(wxArgc, argv);
}
