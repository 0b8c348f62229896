#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "cloud/cloudtestenv.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"
#include "support/storagepeek.h"
#include "support/varnholtdlgtesting.h"

namespace
{
struct DisplayCase
{
    int state; ///< -100: no exchange entity
    const char* text;
    std::set<int> admin;
    std::set<int> user;
};

// import 1008, export 1002, upload 1024, download 1016, send request 1020, share 1009; the master
// cost import 1025 follows the workbook import on the price database
const DisplayCase kDisplayCases[] = {
    {0, "0: Download available", {1008, 1002, 1025}, {1016}},
    {1, "1: Brenvik uploaded a new db version", {1008, 1002, 1009, 1025}, {1020, 1009}},
    {2, "2: Locked by brenvik", {1008, 1002, 1024, 1025}, {}},
    {3, "3: In use", {1008, 1002, 1025}, {1008, 1002, 1024, 1025}},
    {4, "4: Shared", {1008, 1002, 1016, 1025}, {}},
    {-100, "-", {1008, 1002, 1025}, {}},
};
const int kCommands[] = {1008, 1002, 1024, 1016, 1020, 1009, 1025};
} // namespace

TEST(CloudStateDisplay, EnablesWhatTheStoredStateAllowsInBothModes)
{
    cloudtest::CCloudTestEnv env;
    cloudtest::CCloudTestEnv::WriteDevAzureCfg();
    CMessageBoxScript boxes;
    CVarnholtApp app;
    app.m_cloudManager.Init();
    ASSERT_TRUE(app.m_cloudManager.m_table.m_bConnected);
    app.m_cloudManager.SetCompany(env.Company());
    app.m_strCompanyName = wxS("Brenvik & Co");
    const std::string code = app.m_cloudManager.m_strCompanyCode.utf8_string();

    CVarnholtDlg dlg;
    CScriptedModalRun run([](CDialogEx&) {});
    dlg.DoModal();
    // The commands work on a signed-in database; without one the display enables none.
    CScratchDir dir;
    { CCostFixture prezzi(dir.File("Prezzi.mdb"), CostSchema::Prezzi); }
    ASSERT_TRUE(Inside(dlg).m_costDb.Open(wxString::FromUTF8(dir.File("Prezzi.mdb")), wxEmptyString));

    const char* const labels[] = {"Prezzi", "Componenti Struttura", "Camere di miscela"};
    for (const DisplayCase& c : kDisplayCases)
    {
        // The database's three tables, judged together.
        if (c.state != -100)
            for (int slot = 1; slot <= 3; ++slot)
                CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", code},
                                                   {"RowKey", code + "00" + std::to_string(slot)},
                                                   {"NomeDB", "Prezzi.mdb"},
                                                   {"Tabella", labels[slot - 1]},
                                                   {"bloccato", c.state}});
        for (bool admin : {true, false})
        {
            app.m_bAdmin = admin;
            // Table types 1 and 2 live in the price database too.
            Inside(dlg).m_nTableType = c.state == 1 ? 2 : 1;
            dlg.RefreshCloudState();
            EXPECT_EQ(dlg.FindWindow(IDC_CLOUD_STATE)->GetLabel(), wxString::FromUTF8(c.text)) << c.state;
            EXPECT_EQ(dlg.FindWindow(IDC_COMPANY_NAME)->GetLabel(), wxS("Brenvik & Co"));
            EXPECT_EQ(dlg.FindWindow(IDC_LOCAL_VERSION)->GetLabel(), wxS("-"));
            const std::set<int>& enabled = admin ? c.admin : c.user;
            for (int id : kCommands)
                EXPECT_EQ(dlg.FindWindow(id)->IsThisEnabled(), enabled.count(id) == 1)
                    << "state " << c.state << (admin ? " admin " : " user ") << id;
        }
        // The machine database has no entity: its state is unknown, and it has no master cost import.
        app.m_bAdmin = false;
        Inside(dlg).m_nTableType = 5;
        dlg.RefreshCloudState();
        EXPECT_EQ(dlg.FindWindow(IDC_CLOUD_STATE)->GetLabel(), wxS("-"));
        app.m_bAdmin = true;
        dlg.RefreshCloudState();
        EXPECT_FALSE(dlg.FindWindow(IDC_IMPORT_FROM_FTP)->IsThisEnabled());
        if (c.state != -100)
            for (int slot = 1; slot <= 3; ++slot)
                cloudtest::RemoveEntity("SCAMBIODB", code, code + "00" + std::to_string(slot));
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Slots in different states are shown one by one; a company whose upload stopped part-way may
// upload the rest and nothing else, the maker keeps only its workbook commands; after Sign Out
// the master cost import is disabled.
TEST(CloudStateDisplay, MixedSlotsAreShownAndOnlyTheUploaderMayGoOn)
{
    cloudtest::CCloudTestEnv env;
    cloudtest::CCloudTestEnv::WriteDevAzureCfg();
    CMessageBoxScript boxes;
    CVarnholtApp app;
    app.m_cloudManager.Init();
    ASSERT_TRUE(app.m_cloudManager.m_table.m_bConnected);
    app.m_cloudManager.SetCompany(env.Company());
    const std::string code = app.m_cloudManager.m_strCompanyCode.utf8_string();
    for (int slot : {1, 3})
        CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", code},
                                           {"RowKey", code + "00" + std::to_string(slot)},
                                           {"NomeDB", "Prezzi.mdb"},
                                           {"bloccato", 4}});
    CVarnholtDlg dlg;
    CScriptedModalRun run([](CDialogEx&) {});
    dlg.DoModal();
    Inside(dlg).m_nTableType = 0;
    // The commands work on a signed-in database; without one the display enables none.
    CScratchDir dir;
    { CCostFixture prezzi(dir.File("Prezzi.mdb"), CostSchema::Prezzi); }
    ASSERT_TRUE(Inside(dlg).m_costDb.Open(wxString::FromUTF8(dir.File("Prezzi.mdb")), wxEmptyString));

    for (bool admin : {false, true})
    {
        app.m_bAdmin = admin;
        dlg.RefreshCloudState();
        EXPECT_EQ(dlg.FindWindow(IDC_CLOUD_STATE)->GetLabel(),
                  wxS("Mixed: Prezzi 4: Shared, Componenti Struttura -, Camere di miscela 4: Shared"));
        const std::set<int> enabled = admin ? std::set<int>{1008, 1002, 1025} : std::set<int>{1024};
        for (int id : kCommands)
            EXPECT_EQ(dlg.FindWindow(id)->IsThisEnabled(), enabled.count(id) == 1) << (admin ? "admin " : "user ") << id;
    }
    dlg.OnBnClickedSignOut();
    EXPECT_FALSE(dlg.FindWindow(IDC_IMPORT_FROM_FTP)->IsThisEnabled());
    EXPECT_TRUE(boxes.Boxes().empty());
}
