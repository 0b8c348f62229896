#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/startup/guiplatform.h"

namespace
{
/// A bare application: the GUI tests create their windows themselves and never enter a main loop.
class CGuiTestApp : public wxApp
{
public:
    bool OnInit() override
    {
        // Message boxes stay on the seam's fallback unless a test scripts them.
        InitGuiPlatform();
        return true;
    }
};
} // namespace

// The wx application is made after GoogleTest has read its flags, so listing the tests (which the
// build does) needs no display.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    wxApp::SetInstance(new CGuiTestApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    // A logged error would otherwise open a modal log window at exit and hold the test forever.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!wxTheApp->CallOnInit())
    {
        wxEntryCleanup();
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
