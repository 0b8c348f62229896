#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/admindlg.h"
#include "app/daocombo.h"
#include "app/varnholtapp.h"
#include "app/varnholtdlg.h"
#include "apptesting.h"
#include "cloud/cloudtestenv.h"
#include "cloud/configfilecrypt.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"
#include "support/storagepeek.h"

namespace
{
const char* const kPlainConfig = "MACCHINE=mc-pass\r\nPREZZI=pz-pass\r\nCOMPANYNAME=Brenvik & Co\r\nCOMPANY=%d\r\n";

/// Writes "config.cfg" in the current folder from its plain text, as a workstation holds it.
void WriteConfigCfg(int company)
{
    char plain[256];
    std::snprintf(plain, sizeof plain, kPlainConfig, company);
    WriteFileBytes("config.txt", plain);
    ASSERT_EQ(EncryptConfigFile(), 1);
    std::filesystem::remove("config.txt");
}

void MakeProductDb()
{
    std::filesystem::create_directory("Archivi");
    CCostFixture product("Archivi/VOVODIDO.mdb", CostSchema::Vovodido);
    product.Exec("INSERT INTO DBPASSWD VALUES (12, 'Alpha Spa', 'pz12', 'mc12', '');"
                 "INSERT INTO DBPASSWD VALUES (34, 'Beta Srl', 'pz34', 'mc34', '');");
}

/// Runs the start-up with scripted modal runs: the company choice picks @p company (empty:
/// cancels), the main dialog records what it shows and closes.
class StartUp
{
public:
    explicit StartUp(wxString company = wxEmptyString)
        : m_run([this, company](CDialogEx& d) {
              if (auto* admin = dynamic_cast<CAdminDlg*>(&d))
              {
                  ++m_adminRuns;
                  if (company.empty())
                  {
                      admin->EndDialog(IDCANCEL);
                      return;
                  }
                  admin->m_comboCompany->SetSelection(admin->m_comboCompany->FindString(company));
                  admin->OnBnClickedOk();
                  return;
              }
              if (auto* main = dynamic_cast<CVarnholtDlg*>(&d))
              {
                  ++m_mainRuns;
                  m_companyLabel = main->FindWindow(1033)->GetLabel();
                  m_changeShown = main->FindWindow(1019)->IsShown();
                  main->EndDialog(IDCANCEL);
              }
          })
    {
    }

    int m_adminRuns = 0;
    int m_mainRuns = 0;
    wxString m_companyLabel;
    bool m_changeShown = false;

private:
    CScriptedModalRun m_run;
};

class StartUpTest : public testing::Test
{
protected:
    void SetUp() override { unsetenv("VARNHOLT_CONFIG_PASSPHRASE"); }

    CScratchDir m_dir{true};
    CMessageBoxScript m_boxes;
    CVarnholtApp m_app;
};
} // namespace

TEST_F(StartUpTest, AdministrationModeChoosesTheCompanyAndLeavesTheSettingsFilesAlone)
{
    MakeProductDb();
    WriteFileBytes("config.cfg", "not touched");
    StartUp run(wxS("Beta Srl"));
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(run.m_adminRuns, 1);
    EXPECT_EQ(run.m_mainRuns, 1);
    EXPECT_TRUE(m_app.m_bAdmin);
    EXPECT_EQ(m_app.m_nCompany, 34);
    EXPECT_EQ(m_app.m_strCompanyName, wxS("Beta Srl - Admin"));
    EXPECT_EQ(run.m_companyLabel, wxS("Beta Srl - Admin"));
    EXPECT_TRUE(run.m_changeShown);
    EXPECT_EQ(m_app.m_strPrezziPassword, wxS("pz34"));
    EXPECT_EQ(m_app.m_cloudManager.m_strCompanyCode, wxS("00034"));
    EXPECT_FALSE(m_app.m_productDb.IsOpen());
    EXPECT_EQ(ReadFileBytes("config.cfg"), "not touched");
    EXPECT_FALSE(std::filesystem::exists("config.txt"));
    EXPECT_TRUE(std::filesystem::is_directory("Backup"));
    EXPECT_TRUE(std::filesystem::is_directory("Download"));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(StartUpTest, CancelledCompanyChoiceStopsTheProgram)
{
    MakeProductDb();
    StartUp run;
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(run.m_mainRuns, 0);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, wxS("Errore durante l'accesso"));
    EXPECT_EQ(m_boxes.Boxes()[0].flags, static_cast<unsigned>(MB_OK));
}

TEST_F(StartUpTest, UserModeReadsTheEncryptedSettings)
{
    WriteConfigCfg(42);
    const std::string encrypted = ReadFileBytes("config.cfg");
    StartUp run;
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(run.m_adminRuns, 0);
    EXPECT_EQ(run.m_mainRuns, 1);
    EXPECT_FALSE(m_app.m_bAdmin);
    EXPECT_FALSE(run.m_changeShown);
    EXPECT_EQ(m_app.m_strMacchinePassword, wxS("mc-pass"));
    EXPECT_EQ(m_app.m_strPrezziPassword, wxS("pz-pass"));
    EXPECT_EQ(m_app.m_strCompanyName, wxS("Brenvik & Co"));
    EXPECT_EQ(m_app.m_cloudManager.m_strCompanyCode, wxS("00042"));
    EXPECT_EQ(ReadFileBytes("config.cfg"), encrypted);
    EXPECT_FALSE(std::filesystem::exists("config.txt"));
    EXPECT_FALSE(std::filesystem::exists("Archivi"));
    // Without storage credentials there is no connection and so no notice.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(StartUpTest, FirstStartEncryptsThePlainSettingsAndRunsWithoutThem)
{
    WriteFileBytes("config.txt", "PREZZI=pz\r\nCOMPANY=7\r\n");
    StartUp run;
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(run.m_mainRuns, 1);
    EXPECT_TRUE(m_app.m_strPrezziPassword.empty());
    EXPECT_TRUE(m_app.m_cloudManager.m_strCompanyCode.empty());
    EXPECT_FALSE(std::filesystem::exists("config.txt"));
    std::string plain;
    ASSERT_EQ(DecryptFileToMemory("config.cfg", GetConfigFilePassPhrase().c_str(), plain), 1);
    EXPECT_EQ(plain, "PREZZI=pz\r\nCOMPANY=7\r\n");
}

TEST_F(StartUpTest, MissingOrUnreadableSettingsStopTheProgram)
{
    for (bool unreadable : {false, true})
    {
        CMessageBoxScript boxes;
        if (unreadable)
            std::filesystem::create_directory("config.cfg");
        StartUp run;
        EXPECT_FALSE(m_app.InitInstance());
        EXPECT_EQ(run.m_mainRuns, 0);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, wxS("Configuration file not found or not valid.\nProgram stops now."));
        EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<unsigned>(MB_OK));
    }
}

// A version is announced only when a whole database waits for this workstation.
TEST(StartUpCloud, WaitingVersionIsAnnounced)
{
    unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
    cloudtest::CCloudTestEnv env; // the current folder, with the emulator and a company of its own
    cloudtest::CCloudTestEnv::WriteDevAzureCfg();
    WriteConfigCfg(env.Company());
    char code[16];
    std::snprintf(code, sizeof code, "%05d", env.Company());
    {
        CMessageBoxScript boxes;
        CVarnholtApp app;
        StartUp run;
        app.InitInstance();
        EXPECT_EQ(run.m_mainRuns, 1);
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    // Part of a version waiting is no version: two of the price tables are offered, one is not.
    const auto offer = [&](int slot, int state) {
        CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", code},
                                           {"RowKey", std::string(code) + "00" + std::to_string(slot)},
                                           {"NomeDB", "Prezzi.mdb"},
                                           {"bloccato", state},
                                           {"versione", "3"}});
    };
    offer(1, 0);
    offer(2, 0);
    offer(3, 4);
    {
        CMessageBoxScript boxes;
        CVarnholtApp app;
        StartUp run;
        app.InitInstance();
        EXPECT_EQ(run.m_mainRuns, 1);
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    // The whole database waits for this workstation: every slot in state 0.
    CStoragePeek::Merge("SCAMBIODB", {{"PartitionKey", code},
                                      {"RowKey", std::string(code) + "003"},
                                      {"bloccato", 0},
                                      {"bloccato@odata.type", "Edm.Int32"}});
    CMessageBoxScript boxes;
    CVarnholtApp app;
    StartUp run;
    app.InitInstance();
    EXPECT_EQ(run.m_mainRuns, 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, wxS("It's available a new database version"));
    EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<unsigned>(MB_OK));
}
