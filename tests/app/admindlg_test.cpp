/*
 * Tests the company-choice dialog against a product database built in a scratch folder. Each test
 * inserts DBPASSWD rows and runs the dialog through a scripted modal run that reads the combo,
 * selects an item by its text and clicks OK. It then checks what the dialog wrote into the
 * application object. The cases are sorted listing, a repeated company number, company zero or no
 * choice, a detail query that cannot run, and no database at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/controls/daocombo.h"
#include "app/startup/admindlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"

namespace
{
/// A working folder with "Archivi/VOVODIDO.mdb" holding the given DBPASSWD rows.
class AdminDlgTest : public testing::Test
{
protected:
    // With withPasswordColumns false, DBPASSWD is recreated with only COMPANY and NOME, so a query
    // of the other columns cannot run.
    void MakeProductDb(const std::string& rows, bool withPasswordColumns = true)
    {
        std::filesystem::create_directory("Archivi");
        CCostFixture product("Archivi/VOVODIDO.mdb", CostSchema::Vovodido);
        if (!withPasswordColumns)
            product.Exec("DROP TABLE DBPASSWD; CREATE TABLE DBPASSWD (COMPANY INTEGER, NOME VARCHAR(255));");
        if (!rows.empty())
            product.Exec(rows);
    }

    /// Runs the dialog; @p choose picks the item (by its text; empty: none) before "->".
    int Run(const wxString& choose, wxArrayString* items = nullptr, int* firstSelected = nullptr)
    {
        CAdminDlg dlg;
        // The script replaces the modal loop. It records the items and the first selection, then
        // selects the item by text; FindString gives wxNOT_FOUND for an unknown text. It then
        // sends the OK click through the event handler, so DoModal returns the code the OK handler
        // ended with, or -1 if it did not end the dialog.
        CScriptedModalRun run([&](CDialogEx& d) {
            auto& admin = static_cast<CAdminDlg&>(d);
            if (items != nullptr)
                for (unsigned i = 0; i < admin.m_comboCompany->GetCount(); ++i)
                    items->Add(admin.m_comboCompany->GetString(i));
            if (firstSelected != nullptr)
                *firstSelected = admin.m_comboCompany->GetCurSel();
            admin.m_comboCompany->SetSelection(choose.empty() ? wxNOT_FOUND : admin.m_comboCompany->FindString(choose));
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(admin.FindWindow(wxID_OK));
            admin.GetEventHandler()->SafelyProcessEvent(click);
        });
        return dlg.DoModal();
    }

    // Members are built in declaration order and destroyed in reverse, so the scratch folder
    // exists before the message-box script and the application object and outlives both.
    CScratchDir m_dir{true};
    CMessageBoxScript m_boxes;
    CVarnholtApp m_app;
};
} // namespace

TEST_F(AdminDlgTest, ListsCompaniesByNameAndReadsTheChosenOne)
{
    // The rows are inserted out of name order, and one has a NULL last column. The combo must
    // still list Alpha, Mid, Zeta, and choosing "Alpha Spa" must load company 42.
    MakeProductDb("INSERT INTO DBPASSWD VALUES (7, 'Zeta Srl', 'pz7', 'mc7', 'C:\\z');"
                  "INSERT INTO DBPASSWD VALUES (42, 'Alpha Spa', 'pz42', 'mc42', 'C:\\a');"
                  "INSERT INTO DBPASSWD VALUES (9, 'Mid & Co', 'pz9', 'mc9', NULL);");
    // Only with m_bAdmin set does the loaded name get the " - Admin" suffix checked below.
    m_app.m_bAdmin = true;
    wxArrayString items;
    int first = -2;
    EXPECT_EQ(Run(wxS("Alpha Spa"), &items, &first), IDOK);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], wxS("Alpha Spa"));
    EXPECT_EQ(items[1], wxS("Mid & Co"));
    EXPECT_EQ(items[2], wxS("Zeta Srl"));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(m_app.m_nCompany, 42);
    EXPECT_EQ(m_app.m_strCompanyName, wxS("Alpha Spa - Admin"));
    EXPECT_EQ(m_app.m_strPrezziPassword, wxS("pz42"));
    EXPECT_EQ(m_app.m_strMacchinePassword, wxS("mc42"));
    // The cloud company code is the company number zero-padded to five digits: 42 gives "00042".
    EXPECT_EQ(m_app.m_cloudManager.m_strCompanyCode, wxS("00042"));
    EXPECT_FALSE(m_app.m_productDb.IsOpen());
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(AdminDlgTest, LastRowOfACompanyWinsAndNoAdminSuffixOutsideAdministration)
{
    // Both rows carry company 5, so picking the item "First" still loads the second row's name and
    // passwords: the details come from the company number, and the later row overrides the earlier
    // one.
    MakeProductDb("INSERT INTO DBPASSWD VALUES (5, 'First', 'p1', 'm1', '');"
                  "INSERT INTO DBPASSWD VALUES (5, 'Second', 'p2', 'm2', '');");
    EXPECT_EQ(Run(wxS("First")), IDOK);
    EXPECT_EQ(m_app.m_strCompanyName, wxS("Second"));
    EXPECT_EQ(m_app.m_strPrezziPassword, wxS("p2"));
    EXPECT_EQ(m_app.m_strMacchinePassword, wxS("m2"));
    EXPECT_EQ(m_app.m_cloudManager.m_strCompanyCode, wxS("00005"));
}

TEST_F(AdminDlgTest, NoChoiceOrCompanyZeroChangesNothingButEndsWithOk)
{
    // Choosing the company-0 row sets m_nCompany to 0 and no selection sets it to -1. Neither run
    // touches the names, passwords or cloud code, and both end with IDOK.
    MakeProductDb("INSERT INTO DBPASSWD VALUES (0, 'Nobody', 'p0', 'm0', '');"
                  "INSERT INTO DBPASSWD VALUES (3, 'Three', 'p3', 'm3', '');");
    m_app.m_strCompanyName = wxS("kept");
    m_app.m_strPrezziPassword = wxS("kept");
    EXPECT_EQ(Run(wxS("Nobody")), IDOK);
    EXPECT_EQ(m_app.m_nCompany, 0);
    EXPECT_EQ(Run(wxEmptyString), IDOK);
    EXPECT_EQ(m_app.m_nCompany, -1);
    EXPECT_EQ(m_app.m_strCompanyName, wxS("kept"));
    EXPECT_EQ(m_app.m_strPrezziPassword, wxS("kept"));
    EXPECT_TRUE(m_app.m_cloudManager.m_strCompanyCode.empty());
}

TEST_F(AdminDlgTest, DetailQueryThatCannotRunEndsWithMinusOne)
{
    // The detail query fails on the two-column table, so the dialog never ends and the scripted
    // run returns -1, with the application's fields unchanged.
    MakeProductDb("INSERT INTO DBPASSWD VALUES (8, 'Eight');", false);
    m_app.m_strCompanyName = wxS("kept");
    EXPECT_EQ(Run(wxS("Eight")), -1);
    EXPECT_EQ(m_app.m_strCompanyName, wxS("kept"));
    EXPECT_TRUE(m_app.m_cloudManager.m_strCompanyCode.empty());
}

TEST_F(AdminDlgTest, WithoutProductDatabaseTheListStaysEmpty)
{
    // Without the database file the combo stays empty and OK still succeeds, and the run does not
    // create the file.
    EXPECT_EQ(Run(wxEmptyString), IDOK);
    EXPECT_EQ(m_app.m_nCompany, -1);
    EXPECT_FALSE(std::filesystem::exists("Archivi/VOVODIDO.mdb"));
}
