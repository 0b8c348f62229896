// "Upload new version" on a company's workstation whose mail server has stopped (SIGSTOP): the
// notice mail fails within the mail limits, the command ends in bounded time with its own
// outcome (the upload went through; nobody is told how the notice went), and the window goes on.
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "cloud/cloudtestenv.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/smtptestserver.h"
#include "support/storagepeek.h"
#include "support/varnholtdlgtesting.h"

using namespace cloudtest;

namespace
{
namespace fs = std::filesystem;

const char* const kPrezziKey = "pr3zzi";

void Click(CVarnholtDlg& dlg, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg.FindWindow(id));
    dlg.GetEventHandler()->SafelyProcessEvent(click);
}
} // namespace

TEST(UploadNoticeToAStoppedMailServer, TheUploadEndsInTimeWithItsOwnOutcome)
{
    CCloudTestEnv env;
    CHttpsFront front(env.Scratch().Path());
    // Lowered limits: a silent mail server is given up after 2 s; storage requests are quick.
    CScopedEnv connect("VARNHOLT_NET_CONNECT_SECONDS", "2");
    CScopedEnv stall("VARNHOLT_NET_STALL_SECONDS", "2");
    CScopedEnv response("VARNHOLT_NET_RESPONSE_SECONDS", "2");
    CScopedEnv operation("VARNHOLT_NET_OPERATION_SECONDS", "6");
    CSmtpTestServer smtp(CSmtpTestServer::Options{true, "mailer", "Mail-Pw-31"});
    CScopedEnv mailCa("VARNHOLT_MAIL_CA_FILE", smtp.Certificate());

    fs::create_directory("Excel");
    for (const auto& entry : fs::directory_iterator(std::string(VARNHOLT_SOURCE_DIR) + "/Excel"))
        fs::copy_file(entry.path(), fs::path("Excel") / entry.path().filename());
    fs::create_directory("Download");
    CCostFixture(env.Scratch().File("Prezzi.mdb"), CostSchema::Prezzi, kPrezziKey).AddSampleData(6);
    const char* const tables = "SELECT IdPrezzo, Prezzo FROM PREZZI UNION ALL SELECT CODICE, PREZZO FROM "
                               "[COMPONENTI STRUTTURA] UNION ALL SELECT [ID SERRANDA], [200] FROM [PREZZI CAMERA DI "
                               "MISCELA]";
    const auto tablesBefore = CCostFixture::OpenExisting(env.Scratch().File("Prezzi.mdb"), kPrezziKey).QueryRows(tables);
    CStoragePeek::Insert("MAILCONFIG", {{"PartitionKey", env.CompanyCode()},
                                        {"RowKey", "00001"},
                                        {"server", smtp.Host()},
                                        {"user", "mailer"},
                                        {"password", "Mail-Pw-31"},
                                        {"from", "listini@company.example"}});
    CCloudTestEnv::WriteDevAzureCfg();
    CVarnholtApp app;
    app.m_cloudManager.Init();
    ASSERT_TRUE(app.m_cloudManager.m_table.m_bConnected);
    app.m_cloudManager.SetCompany(env.Company());
    app.m_strCompanyName = wxS("Brenvik & Co");
    app.m_strPrezziPassword = kPrezziKey;

    CMessageBoxScript boxes;
    double took = 0;
    CVarnholtDlg dlg;
    CScriptedModalRun run([&](CDialogEx& d) {
        auto& main = static_cast<CVarnholtDlg&>(d);
        static_cast<wxTextCtrl*>(main.FindWindow(IDC_DATABASE_PATH))
            ->ChangeValue(wxString::FromUTF8(env.Scratch().File("Prezzi.mdb")));
        Click(main, IDC_SIGN_IN);
        ASSERT_FALSE(main.FindWindow(IDC_SIGN_IN)->IsEnabled());
        smtp.Pause();
        boxes.Answer(IDYES); // "Files will be uploaded. Are you sure to share files?"
        const auto start = std::chrono::steady_clock::now();
        Click(main, IDC_UPLOAD_NEW_VERSION);
        took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The window is in working order: Sign Out is back and no transaction is left open.
        EXPECT_TRUE(main.FindWindow(IDC_SIGN_OUT)->IsEnabled());
        EXPECT_FALSE(Inside(main).m_costDb.m_session.InTransaction());
    });
    dlg.DoModal();

    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), wxS("Export completed!"));
    // The storage part (three slots, each a few requests) and one mail limit, with room for a
    // loaded machine; a mail waiting for the default 15 s response limit would exceed it.
    EXPECT_LT(took, 14.0);
    // ...and the notice was tried: it waited for the stopped server's greeting.
    EXPECT_GT(took, 2.0);
    // Each price table's slot went up for the maker: state 4 with its blob.
    const auto entities = CStoragePeek::Query("SCAMBIODB", "PartitionKey eq '" + env.CompanyCode() + "'");
    ASSERT_EQ(entities.size(), 3u);
    for (const auto& entity : entities)
    {
        EXPECT_EQ(entity["bloccato"], 4) << entity.dump();
        EXPECT_TRUE(CStoragePeek::Blob("scambiodb", entity["blobname"].get<std::string>()).has_value())
            << entity.dump();
    }
    // The tables are as they were; the database notes the version it sent.
    auto database = CCostFixture::OpenExisting(env.Scratch().File("Prezzi.mdb"), kPrezziKey);
    EXPECT_EQ(database.QueryRows(tables), tablesBefore);
    EXPECT_EQ(database.QueryRows("SELECT TipoTabella, Versione FROM [VERSIONI SCAMBIO] ORDER BY 1"),
              (std::vector<std::vector<std::string>>{{"1", "-99"}, {"2", "-99"}, {"3", "-99"}}));
}
