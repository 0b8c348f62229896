/*
 * Tests for the main dialog's two browse buttons. Each test scripts the file chooser's answer and
 * builds the dialog. A scripted modal run clicks a button while DoModal runs. The test then checks
 * what the chooser was asked for and where the chosen path ends up, both in the dialog's field and
 * in the path edit.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>

#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "support/messageboxscript.h"
#include "support/varnholtdlgtesting.h"

namespace
{
// Builds a button event with the control as its source and sends it through the dialog's own
// handler, as a user's click would; SafelyProcessEvent keeps an exception in a handler from
// escaping the test.
void Click(CVarnholtDlg& dlg, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg.FindWindow(id));
    dlg.GetEventHandler()->SafelyProcessEvent(click);
}

// The id must name a text control, since the window is cast without a check.
wxString EditText(CVarnholtDlg& dlg, int id)
{
    return static_cast<wxTextCtrl*>(dlg.FindWindow(id))->GetValue();
}

// m_boxes is declared before m_app, so it is built first and destroyed last.
class Browse : public testing::Test
{
protected:
    CMessageBoxScript m_boxes;
    CVarnholtApp m_app;
};
} // namespace

TEST_F(Browse, DatabaseButtonAsksForAnMdbFileAndSetsThePath)
{
    CScriptedFileDialog chooser("/data/Prezzi");
    CVarnholtDlg dlg;
    // The script must exist before DoModal, which runs it while the dialog is modal.
    CScriptedModalRun run([](CDialogEx& d) { Click(static_cast<CVarnholtDlg&>(d), IDC_BROWSE_DATABASE); });
    dlg.DoModal();

    EXPECT_EQ(chooser.m_count, 1);
    EXPECT_TRUE(chooser.m_open);
    EXPECT_EQ(chooser.m_defaultExt, "mdb");
    EXPECT_EQ(chooser.m_fileName, "*.mdb");
    EXPECT_EQ(chooser.m_filter, "MDB Files (*.mdb)|*.mdb|All Files (*.*)|*.*||");
    EXPECT_EQ(chooser.m_flags, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
    // A name chosen without extension gets the default one.
    EXPECT_EQ(Inside(dlg).m_strDbPath, "/data/Prezzi.mdb");
    EXPECT_EQ(EditText(dlg, IDC_DATABASE_PATH), "/data/Prezzi.mdb");
    // Browsing for the database leaves the workbook path untouched.
    EXPECT_TRUE(Inside(dlg).m_strExcelPath.empty());
}

TEST_F(Browse, WorkbookButtonStartsInTheCurrentFolder)
{
    CScriptedFileDialog chooser("/data/AHU_Costs.xlsx");
    CVarnholtDlg dlg;
    CScriptedModalRun run([](CDialogEx& d) { Click(static_cast<CVarnholtDlg&>(d), IDC_BROWSE_EXCEL); });
    dlg.DoModal();

    EXPECT_EQ(chooser.m_defaultExt, "xlsx");
    EXPECT_EQ(chooser.m_fileName, "*.xlsx");
    EXPECT_EQ(chooser.m_filter, "XLSX Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*||");
    // Unlike the database chooser, the workbook chooser is given the process's current folder as
    // its start.
    EXPECT_EQ(chooser.m_initialDir, wxGetCwd());
    EXPECT_EQ(Inside(dlg).m_strExcelPath, "/data/AHU_Costs.xlsx");
    EXPECT_EQ(EditText(dlg, IDC_EXCEL_PATH), "/data/AHU_Costs.xlsx");
}

TEST_F(Browse, CancelLeavesPathAndEditAsTheyWere)
{
    CScriptedFileDialog chooser("");
    CVarnholtDlg dlg;
    Inside(dlg).m_strDbPath = "/old/Prezzi.mdb";
    CScriptedModalRun run([](CDialogEx& d) {
        auto& main = static_cast<CVarnholtDlg&>(d);
        Click(main, IDC_BROWSE_DATABASE);
        Click(main, IDC_BROWSE_EXCEL);
    });
    dlg.DoModal();

    // Both choosers were opened, yet neither changed its path or edit.
    EXPECT_EQ(chooser.m_count, 2);
    EXPECT_EQ(Inside(dlg).m_strDbPath, "/old/Prezzi.mdb");
    EXPECT_EQ(EditText(dlg, IDC_DATABASE_PATH), "/old/Prezzi.mdb");
    EXPECT_TRUE(Inside(dlg).m_strExcelPath.empty());
    EXPECT_TRUE(EditText(dlg, IDC_EXCEL_PATH).empty());
}
