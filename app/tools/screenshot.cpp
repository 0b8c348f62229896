// Saves a picture of the main dialog as it opens: vh_screenshot <output.png>
// Run under a display (scripts/screenshot.sh starts Xvfb); the window is shown, drawn, grabbed
// from the screen and closed again, without a modal loop.
#include <cstdio>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/stopwatch.h>

#include "app/gui/dialogex.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/guiplatform.h"
#include "app/startup/varnholtapp.h"
#include "core/messagebox.h"

namespace
{
/// How long the shown window gets to draw itself.
constexpr long kSettleMs = 1500;

void Settle()
{
    wxStopWatch watch;
    while (watch.Time() < kSettleMs)
    {
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
        wxMilliSleep(20);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vh_screenshot <output.png>\n");
        return 2;
    }
    const wxString output = wxString::FromUTF8(argv[1]);
    CVarnholtApp app;
    app.m_strCompanyName = "Demo company";
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1; // the output path is ours, not a wx option
    if (!wxEntryStart(wxArgc, argv))
        return 2;
    wxTheApp->CallOnInit();
    InitGuiPlatform();
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);

    bool saved = false;
    ModalRunner previous = CDialogEx::SetModalRunner([&](CDialogEx& dialog) {
        dialog.Show();
        dialog.Raise();
        Settle();
        const wxRect area(dialog.GetScreenPosition(), dialog.GetSize());
        wxBitmap picture(area.width, area.height);
        {
            wxScreenDC screen;
            wxMemoryDC memory(picture);
            memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
        }
        saved = picture.ConvertToImage().SaveFile(output, wxBITMAP_TYPE_PNG);
        dialog.Hide();
        return IDCANCEL;
    });
    {
        CVarnholtDlg dlg;
        dlg.DoModal();
    }
    CDialogEx::SetModalRunner(previous);
    wxEntryCleanup();
    if (!saved)
        std::fprintf(stderr, "vh_screenshot: could not save %s\n", argv[1]);
    return saved ? 0 : 1;
}
