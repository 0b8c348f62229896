/*
 * Checks that the main dialog matches template 102 once it has been opened through a scripted run:
 * caption, client size and frame styles, then each control's id, class, caption, start state,
 * position, size, child order and styles. Further tests cover the default button, the members'
 * starting values, data exchange in both directions, the controls shown only to an administrator,
 * icons and list-view set-up, ending as cancel, and the string table. The kTemplate102 table
 * drives both the per-control test and the ordering test, so its rows must stay in the order the
 * dialog creates its children. Each test builds its own CVarnholtDlg inside the MainDialog
 * fixture, whose message-box script and application object last for the whole test.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/controls/daocombo.h"
#include "app/controls/listctrl.h"
#include "app/gui/resource.h"
#include "app/gui/resourceitems.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "support/messageboxscript.h"
#include "support/varnholtdlgtesting.h"

namespace
{
// How a control of the template starts; a Hidden control is still expected to be enabled, because
// the enabled check only tests for Disabled.
enum class Start
{
    Enabled,
    Disabled,
    Hidden,
};

/// One control of template 102: where it is and how it starts.
struct TemplateControl
{
    // Numeric names and label names both go through XRCID; the ordering test takes a negative id
    // to mean a label without a number.
    const char* name; ///< the control's id, or the name of a label without one
    // Checked with IsKindOf, so a class derived from this one also matches.
    wxClassInfo* kind;
    const char* caption;
    // Turned into pixels with the dialog's ConvertDialogToPixels, so the expected pixel values
    // follow the dialog's font.
    int x, y, width, height; ///< dialog units
    Start start;
};

// Row order is the dialog's child order: the ordering test compares the whole child list with it,
// so a new control must go into the row where the dialog creates it. The combo heights of 30 are
// dropped-down heights; the size check replaces them.
const TemplateControl kTemplate102[] = {
    {"1002", wxCLASSINFO(wxButton), "Export to Excel", 582, 66, 54, 14, Start::Disabled},
    {"1003", wxCLASSINFO(CDAOCombo), "", 493, 12, 143, 30, Start::Disabled},
    {"1004", wxCLASSINFO(CDAOCombo), "", 492, 30, 126, 30, Start::Disabled},
    {"1005", wxCLASSINFO(CDAOCombo), "", 492, 48, 126, 14, Start::Disabled},
    {"static_category1", wxCLASSINFO(wxStaticText), "Category 1", 450, 12, 37, 8, Start::Enabled},
    {"20", wxCLASSINFO(wxStaticText), "Category 2", 450, 31, 37, 8, Start::Enabled},
    {"1028", wxCLASSINFO(wxStaticText), "Category 3", 450, 48, 37, 8, Start::Enabled},
    {"1007", wxCLASSINFO(wxStaticBox), "Export", 444, 0, 198, 104, Start::Enabled},
    {"1006", wxCLASSINFO(wxStaticBox), "Import from excel", 6, 50, 228, 53, Start::Enabled},
    {"1008", wxCLASSINFO(wxButton), "Import from Excel", 30, 78, 84, 14, Start::Disabled},
    {"1010", wxCLASSINFO(wxButton), " ...", 210, 12, 18, 14, Start::Enabled},
    {"1011", wxCLASSINFO(wxButton), "Sign In", 72, 30, 50, 14, Start::Enabled},
    {"1012", wxCLASSINFO(wxButton), " ...", 211, 59, 18, 14, Start::Disabled},
    {"1018", wxCLASSINFO(wxTextCtrl), "", 71, 60, 133, 12, Start::Disabled},
    {"1015", wxCLASSINFO(wxTextCtrl), "", 72, 12, 132, 14, Start::Enabled},
    {"static_database_path", wxCLASSINFO(wxStaticText), "Database path:", 12, 12, 48, 8, Start::Enabled},
    {"static_excel_path", wxCLASSINFO(wxStaticText), "Excel path", 12, 60, 48, 8, Start::Enabled},
    {"1017", wxCLASSINFO(wxCheckBox), "Append at the end of AHU_Costs.xls", 450, 66, 126, 12, Start::Disabled},
    {"1014", wxCLASSINFO(wxButton), "Sign Out", 154, 30, 50, 14, Start::Disabled},
    {"1021", wxCLASSINFO(CListCtrl), "", 6, 108, 636, 216, Start::Disabled},
    {"1022", wxCLASSINFO(wxButton), "x", 624, 30, 12, 12, Start::Disabled},
    {"1023", wxCLASSINFO(wxButton), "x", 624, 48, 12, 12, Start::Disabled},
    {"1013", wxCLASSINFO(wxStaticBox), "Database credentials", 6, 0, 228, 49, Start::Enabled},
    {"1024", wxCLASSINFO(wxButton), "Upload new version", 246, 64, 90, 14, Start::Disabled},
    {"1016", wxCLASSINFO(wxButton), "Download last version ", 342, 64, 90, 14, Start::Disabled},
    {"static_info", wxCLASSINFO(wxStaticBox), "Info", 240, 0, 198, 104, Start::Enabled},
    {"1033", wxCLASSINFO(wxStaticText), "", 246, 18, 78, 11, Start::Enabled},
    {"1019", wxCLASSINFO(wxButton), "Change", 378, 18, 50, 14, Start::Hidden},
    {"static_local_version", wxCLASSINFO(wxStaticText), "Local Version", 246, 36, 60, 12, Start::Enabled},
    {"static_shared_version", wxCLASSINFO(wxStaticText), "Shared version", 348, 36, 60, 12, Start::Enabled},
    {"1036", wxCLASSINFO(wxStaticText), "-", 312, 36, 21, 12, Start::Enabled},
    {"1037", wxCLASSINFO(wxStaticText), "-", 408, 36, 21, 12, Start::Enabled},
    {"static_status", wxCLASSINFO(wxStaticText), "Status", 246, 50, 30, 12, Start::Enabled},
    {"1035", wxCLASSINFO(wxStaticText), "", 276, 50, 156, 9, Start::Enabled},
    {"1034", wxCLASSINFO(wxStaticText), "", 327, 18, 45, 11, Start::Enabled},
    {"1009", wxCLASSINFO(wxButton), "Share version with all users", 246, 80, 90, 13, Start::Disabled},
    {"1020", wxCLASSINFO(wxButton), "Send request", 342, 80, 90, 13, Start::Disabled},
    {"1025", wxCLASSINFO(wxButton), "Import  from FTP", 126, 78, 84, 14, Start::Hidden},
    {"1038", wxCLASSINFO(wxGauge), "", 127, 94, 82, 8, Start::Hidden},
};

/// Opens the main dialog (template, OnInitDialog) and runs @p script on it instead of a modal loop.
int OpenMainDialog(CVarnholtDlg& dlg, const std::function<void(CVarnholtDlg&)>& script)
{
    // The run object lives until DoModal returns, so the script applies to this one modal run
    // only; the cast is valid because the dialog being run is dlg.
    CScriptedModalRun run([&](CDialogEx& dialog) { script(static_cast<CVarnholtDlg&>(dialog)); });
    return dlg.DoModal();
}

class MainDialog : public testing::Test
{
protected:
    // Records the message boxes shown; a test that asserts Boxes() is empty proves that opening
    // raised none.
    CMessageBoxScript m_boxes;
    // Tests set fields such as the company name and the administrator flag here before building
    // the dialog; being declared last, it is destroyed before m_boxes.
    CVarnholtApp m_app;
};
} // namespace

TEST_F(MainDialog, OpensWithTheCaptionAndSizeOfItsTemplate)
{
    CVarnholtDlg dlg;
    bool opened = false;
    // The flag proves the script ran at all: expectations inside a lambda that never runs would
    // pass silently.
    OpenMainDialog(dlg, [&](CVarnholtDlg& d) {
        opened = true;
        EXPECT_EQ(d.GetTitle(), "Varnholt Tool");
        // The template's client area is 655 x 331 dialog units.
        EXPECT_EQ(d.GetClientSize(), d.ConvertDialogToPixels(wxSize(655, 331)));
        EXPECT_TRUE(d.HasFlag(wxCAPTION));
        EXPECT_TRUE(d.HasFlag(wxSYSTEM_MENU));
        EXPECT_TRUE(d.HasFlag(wxMINIMIZE_BOX));
        EXPECT_FALSE(d.HasFlag(wxRESIZE_BORDER));
        EXPECT_FALSE(d.HasFlag(wxMAXIMIZE_BOX));
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(MainDialog, EveryControlOfTheTemplateStartsWhereAndAsTheTemplateSays)
{
    CVarnholtDlg dlg;
    OpenMainDialog(dlg, [&](CVarnholtDlg& d) {
        for (const TemplateControl& c : kTemplate102)
        {
            // Names the control in every failure message of this pass.
            SCOPED_TRACE(c.name);
            wxWindow* control = d.FindWindow(XRCID(c.name));
            // An ASSERT inside the lambda returns from the lambda, so one missing control stops
            // the checks on every later row.
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(control->IsKindOf(c.kind)) << control->GetClassInfo()->GetClassName();
            EXPECT_EQ(control->GetLabel(), wxString::FromUTF8(c.caption));
            // IsThisEnabled looks at the control's own state, not at whether its parent is
            // enabled.
            EXPECT_EQ(control->IsThisEnabled(), c.start != Start::Disabled);
            EXPECT_EQ(control->IsShown(), c.start != Start::Hidden);
            EXPECT_EQ(control->GetPosition(), d.ConvertDialogToPixels(wxPoint(c.x, c.y)));
            // The template's size, grown only where the toolkit needs more for the text.
            wxSize size = d.ConvertDialogToPixels(wxSize(c.width, c.height));
            // A combo box's height in the template is its dropped-down height; the closed box
            // has the platform's height.
            if (control->IsKindOf(wxCLASSINFO(CDAOCombo)))
                size.y = control->GetMinSize().y;
            // IncTo only grows each dimension up to the best size and never shrinks it; a 50 x 14
            // button whose text needs a taller box gets the best height and keeps its template
            // width.
            size.IncTo(CDialogEx::BestSizeOf(control));
            EXPECT_EQ(control->GetSize(), size);
        }
    });
}

TEST_F(MainDialog, ControlsAreInTemplateOrderAndCategoryOneIsTheFirstLabelWithoutId)
{
    CVarnholtDlg dlg;
    OpenMainDialog(dlg, [&](CVarnholtDlg& d) {
        std::vector<int> expected;
        for (const TemplateControl& c : kTemplate102)
            expected.push_back(XRCID(c.name));
        std::vector<int> actual;
        // GetChildren lists the windows in the order they were created.
        for (wxWindow* child : d.GetChildren())
            actual.push_back(child->GetId());
        EXPECT_EQ(actual, expected);

        wxWindow* label = d.GetCategory1Label();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel(), "Category 1");
        for (wxWindow* child : d.GetChildren())
        {
            // Every control without a number of its own comes after it.
            if (child->GetId() < 0)
            {
                EXPECT_EQ(child, label);
                break;
            }
        }
    });
}

TEST_F(MainDialog, ControlsCarryTheStylesOfTheTemplate)
{
    CVarnholtDlg dlg;
    OpenMainDialog(dlg, [&](CVarnholtDlg& d) {
        // All three category combos must sort their items and still accept typed text.
        for (const int id : {IDC_CATEGORY1, IDC_CATEGORY2, IDC_CATEGORY3})
        {
            SCOPED_TRACE(id);
            wxWindow* combo = d.FindWindow(id);
            EXPECT_TRUE(combo->HasFlag(wxCB_SORT));
            EXPECT_FALSE(combo->HasFlag(wxCB_READONLY)); // drop-down: the text can be typed
        }
        EXPECT_TRUE(d.FindWindow(IDC_LIST)->HasFlag(wxLC_REPORT));
        for (const int id : {IDC_DATABASE_PATH, IDC_EXCEL_PATH})
        {
            EXPECT_TRUE(static_cast<wxTextCtrl*>(d.FindWindow(id))->IsSingleLine());
        }
        // A longer text that a command puts into a label wraps inside its group box, and the
        // label grows downwards.
        auto* state = static_cast<wxStaticText*>(d.FindWindow(IDC_CLOUD_STATE));
        // The size while the label still has its starting text, which the short text below must
        // restore.
        const wxSize before = state->GetSize();
        state->SetLabel("1: Brenvik uploaded a new db version, and a much longer text than fits");
        // The wrapped label's right edge must stay inside the Info group box.
        EXPECT_LT(state->GetRect().GetRight(), d.FindWindow(XRCID("static_info"))->GetRect().GetRight());
        EXPECT_GT(state->GetSize().y, before.y);
        // The qualified call skips virtual dispatch and reads the base-class label, which holds
        // the inserted line break; the plain GetLabel call on the next line must return the text
        // as it was set.
        EXPECT_TRUE(state->wxStaticText::GetLabel().Contains("\n")) << "shown wrapped";
        EXPECT_EQ(state->GetLabel(), "1: Brenvik uploaded a new db version, and a much longer text than fits");
        state->SetLabel("3: In use");
        // A short text shrinks the label back to the size it had before.
        EXPECT_EQ(state->GetSize(), before);
    });
}

TEST_F(MainDialog, SignInIsTheDefaultButton)
{
    CVarnholtDlg dlg;
    // Pressing Enter therefore acts on Sign In.
    OpenMainDialog(dlg, [&](CVarnholtDlg& d) { EXPECT_EQ(d.GetDefaultItem(), d.FindWindow(IDC_SIGN_IN)); });
}

TEST_F(MainDialog, MembersStartWithTheirValues)
{
    CVarnholtDlg dlg;
    // Checked before DoModal, so these are the constructor's values: the small icon already
    // exists, while the big one appears only after initialisation.
    EXPECT_TRUE(Inside(dlg).m_hIcon.IsOk());
    EXPECT_FALSE(Inside(dlg).m_hBigIcon.IsOk());
    EXPECT_EQ(Inside(dlg).m_nMixturePriceColumns, 45);
    EXPECT_EQ(Inside(dlg).m_nTableType, 0);
    EXPECT_EQ(Inside(dlg).m_nCategory1, -1);
    EXPECT_EQ(Inside(dlg).m_nCategory2, -1);
    EXPECT_EQ(Inside(dlg).m_nCategory3, -1);
    EXPECT_FALSE(Inside(dlg).m_costDb.IsOpen());
    EXPECT_TRUE(Inside(dlg).m_strDbPath.empty());
    EXPECT_TRUE(Inside(dlg).m_strExcelPath.empty());
    EXPECT_TRUE(Inside(dlg).m_strDbPassword.empty());
    EXPECT_EQ(Inside(dlg).m_arPrices.GetSize(), 0);
    EXPECT_EQ(Inside(dlg).m_arMixtureChambersPrices.GetSize(), 0);
    EXPECT_EQ(Inside(dlg).m_arEurovent.GetSize(), 0);
    EXPECT_EQ(Inside(dlg).m_listView.scale, 1.0f);
    EXPECT_EQ(Inside(dlg).m_listView.columnCount, 55);
    EXPECT_EQ(Inside(dlg).m_listView.currentRow, 0);
}

TEST_F(MainDialog, DataExchangeBindsTheControlsAndFillsThemFromTheMembers)
{
    // Set before the dialog exists, so the dialog picks it up only through data exchange.
    m_app.m_strCompanyName = "Aria & Clima S.r.l.";
    CVarnholtDlg dlg;
    Inside(dlg).m_strDbPath = "/data/Prezzi.mdb";
    Inside(dlg).m_strExcelPath = "/data/AHU_Costs.xlsx";
    OpenMainDialog(dlg, [&](CVarnholtDlg& d) {
        EXPECT_EQ(static_cast<wxTextCtrl*>(d.FindWindow(IDC_DATABASE_PATH))->GetValue(), "/data/Prezzi.mdb");
        EXPECT_EQ(static_cast<wxTextCtrl*>(d.FindWindow(IDC_EXCEL_PATH))->GetValue(), "/data/AHU_Costs.xlsx");
        // The company name is shown as it is: "&" is no mnemonic.
        EXPECT_EQ(static_cast<wxStaticText*>(d.FindWindow(IDC_COMPANY_NAME))->GetLabelText(), "Aria & Clima S.r.l.");

        // Each pointer member must be the very window with that id, which shows the exchange bound
        // it.
        const std::pair<wxWindow*, int> bound[] = {
            {Inside(d).m_progress, IDC_PROGRESS},
            {Inside(d).m_btnSignIn, IDC_SIGN_IN},
            {Inside(d).m_comboCategory1, IDC_CATEGORY1},
            {Inside(d).m_comboCategory2, IDC_CATEGORY2},
            {Inside(d).m_comboCategory3, IDC_CATEGORY3},
            {Inside(d).m_btnAppend, IDC_APPEND},
            {Inside(d).m_list, IDC_LIST},
            {Inside(d).m_btnSignOut, IDC_SIGN_OUT},
            {Inside(d).m_btnClearCategory2, IDC_CLEAR_CATEGORY2},
            {Inside(d).m_btnClearCategory3, IDC_CLEAR_CATEGORY3},
            {Inside(d).m_btnUpload, IDC_UPLOAD_NEW_VERSION},
        };
        for (const auto& [member, id] : bound)
        {
            SCOPED_TRACE(id);
            // A null member stops the rest of the script.
            ASSERT_NE(member, nullptr);
            EXPECT_EQ(member, d.FindWindow(id));
        }
    });
}

TEST_F(MainDialog, DataExchangeReadsTheControlsBackIntoTheMembers)
{
    m_app.m_strCompanyName = "Before";
    CVarnholtDlg dlg;
    OpenMainDialog(dlg, [&](CVarnholtDlg& d) {
        // ChangeValue sends no text-change event, so no handler copies the value early.
        static_cast<wxTextCtrl*>(d.FindWindow(IDC_DATABASE_PATH))->ChangeValue("/typed/Macchine.mdb");
        static_cast<wxTextCtrl*>(d.FindWindow(IDC_EXCEL_PATH))->ChangeValue("/typed/book.xlsx");
        // SetLabelText escapes the "&", so the exchange must read back the text with the ampersand
        // intact.
        static_cast<wxStaticText*>(d.FindWindow(IDC_COMPANY_NAME))->SetLabelText("After & Co");
        // Typing alone does not reach the members: only an exchange does.
        EXPECT_TRUE(Inside(d).m_strDbPath.empty());
        // Reads the controls back into the members; the values are checked after DoModal returns,
        // on the same dialog object.
        EXPECT_TRUE(d.UpdateData(true));
    });
    EXPECT_EQ(Inside(dlg).m_strDbPath, "/typed/Macchine.mdb");
    EXPECT_EQ(Inside(dlg).m_strExcelPath, "/typed/book.xlsx");
    EXPECT_EQ(m_app.m_strCompanyName, "After & Co");
}

TEST_F(MainDialog, ChangeIsShownOnlyInAdministrationMode)
{
    // Each mode gets a fresh dialog, with the flag set before that dialog is built.
    for (const bool admin : {false, true})
    {
        SCOPED_TRACE(admin);
        m_app.m_bAdmin = admin;
        CVarnholtDlg dlg;
        OpenMainDialog(dlg, [&](CVarnholtDlg& d) {
            EXPECT_EQ(d.FindWindow(IDC_CHANGE)->IsShown(), admin);
            // The master cost import stays hidden in either mode until a sign-in shows it.
            EXPECT_FALSE(d.FindWindow(IDC_IMPORT_FROM_FTP)->IsShown());
        });
    }
}

TEST_F(MainDialog, InitialisationSetsTheIconsAndTheListView)
{
    CVarnholtDlg dlg;
    OpenMainDialog(dlg, [&](CVarnholtDlg& d) {
        ASSERT_TRUE(Inside(d).m_hIcon.IsOk());
        ASSERT_TRUE(Inside(d).m_hBigIcon.IsOk());
        // The small and big icons must have their own pixel widths, and the window's icon bundle
        // must hold both sizes exactly.
        EXPECT_EQ(Inside(d).m_hIcon.GetWidth(), kSmallIconPx);
        EXPECT_EQ(Inside(d).m_hBigIcon.GetWidth(), kBigIconPx);
        const wxIconBundle& icons = d.GetIcons();
        EXPECT_TRUE(icons.GetIconOfExactSize(wxSize(kSmallIconPx, kSmallIconPx)).IsOk());
        EXPECT_TRUE(icons.GetIconOfExactSize(wxSize(kBigIconPx, kBigIconPx)).IsOk());

        EXPECT_EQ(Inside(d).m_listView.list, d.FindWindow(IDC_LIST));
        // The scale is the horizontal PPI divided by 96; for example, 144 PPI gives 1.5 and 96 PPI
        // gives 1.0.
        EXPECT_FLOAT_EQ(Inside(d).m_listView.scale, wxClientDC(&d).GetPPI().x / 96.0f);
        EXPECT_EQ(Inside(d).m_listView.columnCount, 55);
        EXPECT_EQ(Inside(d).m_listView.currentRow, 0);
    });
}

TEST_F(MainDialog, CloseAndEscapeEndTheDialogAsCancel)
{
    {
        CVarnholtDlg dlg;
        // Closing the window must end the modal run with IDCANCEL.
        EXPECT_EQ(OpenMainDialog(dlg, [](CVarnholtDlg& d) { d.Close(); }), IDCANCEL);
    }
    {
        CVarnholtDlg dlg;
        EXPECT_EQ(OpenMainDialog(dlg,
                                 [](CVarnholtDlg& d) {
                                     // Escape is sent as a char-hook event with the dialog as its
                                     // source, as a real key press would reach it first.
                                     wxKeyEvent escape(wxEVT_CHAR_HOOK);
                                     escape.m_keyCode = WXK_ESCAPE;
                                     escape.SetEventObject(&d);
                                     // SafelyProcessEvent keeps an exception thrown by a handler
                                     // from escaping the script.
                                     d.GetEventHandler()->SafelyProcessEvent(escape);
                                 }),
                  IDCANCEL);
    }
}

TEST_F(MainDialog, StringTableHoldsTheAboutItem)
{
    // The about item comes from the string table; an id with no entry, such as 9999, gives an
    // empty string.
    EXPECT_EQ(LoadResourceString(IDS_ABOUTBOX), "&Informazioni su Varnholt...");
    EXPECT_TRUE(LoadResourceString(9999).empty());
}
