/*
 * Tests the start-up of CVarnholtApp: each test lays out the settings files and databases in a
 * scratch working folder, builds a StartUp that scripts every modal dialog, and then calls
 * InitInstance. StartUp answers the company choice and closes the main dialog, recording what it
 * showed. Message boxes are captured by a CMessageBoxScript and compared by their text and flags.
 * Every InitInstance result checked here is false, also when the main dialog ran. The StartUpCloud
 * tests run against the storage emulator of a CCloudTestEnv, and some replace the storage endpoint
 * to make it fail in a chosen way.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/control.h>
#include <wx/textctrl.h>

#include "app/controls/daocombo.h"
#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/admindlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "cloud/cloudtestenv.h"
#include "cloud/configfilecrypt.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"
#include "support/smalldisk.h"
#include "support/stallproxy.h"
#include "support/storagepeek.h"
#include "support/varnholtdlgtesting.h"

// Texts in failure messages as text, not as a list of code units.
static void PrintTo(const wxString& text, std::ostream* os)
{
    *os << '"' << text.utf8_string() << '"';
}

namespace
{
// Settings as CR LF separated KEY=value lines; only COMPANY is filled in by snprintf, so company
// 42 gives "COMPANY=42\r\n", and the start-up turns it into the five-digit code "00042".
const char* const kPlainConfig = "MACCHINE=mc-pass\r\nPREZZI=pz-pass\r\nCOMPANYNAME=Brenvik & Co\r\nCOMPANY=%d\r\n";

/// Writes "config.cfg" in the current folder from its plain text, as a workstation holds it.
void WriteConfigCfg(int company)
{
    // 256 bytes hold the template with any int company, so snprintf never cuts the text.
    char plain[256];
    std::snprintf(plain, sizeof plain, kPlainConfig, company);
    WriteFileBytes("config.txt", plain);
    // EncryptConfigFile reports success as 1; on failure the ASSERT leaves only this helper, and
    // the calling test goes on.
    ASSERT_EQ(EncryptConfigFile(), 1);
    // Removed so that only the encrypted form is left, as on a workstation that has already
    // started once.
    std::filesystem::remove("config.txt");
}

// Builds Archivi/VOVODIDO.mdb with two DBPASSWD rows, companies 12 and 34, which administration
// mode offers by name; choosing "Beta Srl" must give company 34 and the prices password "pz34".
void MakeProductDb()
{
    std::filesystem::create_directory("Archivi");
    CCostFixture product("Archivi/VOVODIDO.mdb", CostSchema::Vovodido);
    product.Exec("INSERT INTO DBPASSWD VALUES (12, 'Alpha Spa', 'pz12', 'mc12', '');"
                 "INSERT INTO DBPASSWD VALUES (34, 'Beta Srl', 'pz34', 'mc34', '');");
}

/// Runs the start-up with scripted modal runs: the company choice picks @p company (empty:
/// cancels), the main dialog records what it shows (after signing in to @p database when one is
/// given) and closes.
class StartUp
{
public:
    // The lambda copies company and database, and it runs for each modal dialog for as long as
    // m_run lives. A StartUp therefore has to exist before InitInstance is called, and each loop
    // iteration makes its own.
    explicit StartUp(wxString company = wxEmptyString, std::string database = std::string())
        : m_run([this, company, database](CDialogEx& d) {
              if (auto* admin = dynamic_cast<CAdminDlg*>(&d))
              {
                  ++m_adminRuns;
                  // An empty company cancels the choice, which leads to the "Errore durante
                  // l'accesso" stop.
                  if (company.empty())
                  {
                      admin->EndDialog(IDCANCEL);
                      return;
                  }
                  // The selection is looked up by the shown text, so the name has to match a
                  // DBPASSWD company name exactly. OnBnClickedOk is then called directly, as the
                  // OK button would.
                  admin->m_comboCompany->SetSelection(admin->m_comboCompany->FindString(company));
                  admin->OnBnClickedOk();
                  return;
              }
              if (auto* main = dynamic_cast<CVarnholtDlg*>(&d))
              {
                  ++m_mainRuns;
                  // Read before any sign-in, so the values are those the dialog shows straight
                  // after start-up.
                  m_companyLabel = static_cast<wxControl*>(main->FindWindow(1033))->GetLabelText();
                  m_changeShown = main->FindWindow(1019)->IsShown();
                  if (!database.empty())
                  {
                      // ChangeValue sets the text without sending a text-changed event; the
                      // sign-in then reads the path from the control.
                      static_cast<wxTextCtrl*>(main->FindWindow(IDC_DATABASE_PATH))
                          ->ChangeValue(wxString::FromUTF8(database));
                      // The click is built as the button sends it, with the button as the event
                      // object. SafelyProcessEvent keeps an exception in a handler from ending the
                      // scripted run.
                      wxCommandEvent click(wxEVT_BUTTON, IDC_SIGN_IN);
                      click.SetEventObject(main->FindWindow(IDC_SIGN_IN));
                      main->GetEventHandler()->SafelyProcessEvent(click);
                      // True only when the sign-in opened the cost database with the password the
                      // start-up read. The state label is read after the sign-in, so that it shows
                      // the cloud state it produced.
                      m_signedIn = Inside(*main).m_costDb.IsOpen();
                      m_stateLabel = main->FindWindow(IDC_CLOUD_STATE)->GetLabel();
                  }
                  // Closing the dialog lets its modal run return, so InitInstance can go on and
                  // finish.
                  main->EndDialog(IDCANCEL);
              }
          })
    {
    }

    // Count how often each dialog ran; 0 means that the start-up never reached it.
    int m_adminRuns = 0;
    int m_mainRuns = 0;
    wxString m_companyLabel;
    bool m_changeShown = false;
    bool m_signedIn = false;
    wxString m_stateLabel;

private:
    // Declared last, so the recorded fields are set up before the script can run and are destroyed
    // only after it has stopped.
    CScriptedModalRun m_run;
};

class StartUpTest : public testing::Test
{
protected:
    // A pass phrase left in the environment could change how config.cfg is written and read, so
    // each test starts without one.
    void SetUp() override { unsetenv("VARNHOLT_CONFIG_PASSPHRASE"); }

    // The scratch folder is the tests' working folder: the files are named relative to it, and the
    // tests that change folder go back to m_dir.Path().
    CScratchDir m_dir{true};
    CMessageBoxScript m_boxes;
    // Built after the box script and destroyed before it, so boxes shown while the application
    // ends are still captured.
    CVarnholtApp m_app;
};
} // namespace

TEST_F(StartUpTest, AdministrationModeChoosesTheCompanyAndLeavesTheSettingsFilesAlone)
{
    MakeProductDb();
    WriteFileBytes("config.cfg", "not touched");
    StartUp run(wxS("Beta Srl"));
    // False although the main dialog ran: the program ends when the dialog closes.
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(run.m_adminRuns, 1);
    EXPECT_EQ(run.m_mainRuns, 1);
    EXPECT_TRUE(m_app.m_bAdmin);
    // "Beta Srl" is company 34 in DBPASSWD, and its code is padded to five digits, "00034".
    EXPECT_EQ(m_app.m_nCompany, 34);
    EXPECT_EQ(m_app.m_strCompanyName, wxS("Beta Srl - Admin"));
    EXPECT_EQ(run.m_companyLabel, wxS("Beta Srl - Admin"));
    EXPECT_TRUE(run.m_changeShown);
    EXPECT_EQ(m_app.m_strPrezziPassword, wxS("pz34"));
    EXPECT_EQ(m_app.m_cloudManager.m_strCompanyCode, wxS("00034"));
    // The product database is read for the company choice and is closed again before the main
    // dialog runs.
    EXPECT_FALSE(m_app.m_productDb.IsOpen());
    // Administration mode takes its settings from the product database, so config.cfg keeps its
    // bytes and no config.txt appears.
    EXPECT_EQ(ReadFileBytes("config.cfg"), "not touched");
    EXPECT_FALSE(std::filesystem::exists("config.txt"));
    EXPECT_TRUE(std::filesystem::is_directory("Backup"));
    EXPECT_TRUE(std::filesystem::is_directory("Download"));
    // The one thing told: this folder has no storage credentials.
    EXPECT_EQ(m_boxes.Texts(), std::vector<wxString>{wxS("Some settings could not be read:\n\nazure.cfg was not found: "
                                                         "the cloud commands are not available.")});
}

TEST_F(StartUpTest, CancelledCompanyChoiceStopsTheProgram)
{
    MakeProductDb();
    // With no company given, the script cancels the choice.
    StartUp run;
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(run.m_mainRuns, 0);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, wxS("Errore durante l'accesso"));
    // A plain MB_OK box with no icon, unlike the warning box of the settings problems.
    EXPECT_EQ(m_boxes.Boxes()[0].flags, static_cast<unsigned>(MB_OK));
}

TEST_F(StartUpTest, UserModeReadsTheEncryptedSettings)
{
    WriteConfigCfg(42);
    // Kept so the test can check that reading config.cfg does not rewrite it.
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
    // User mode never makes the product database folder.
    EXPECT_FALSE(std::filesystem::exists("Archivi"));
    // Without storage credentials there is no connection, and the user is told why.
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, wxS("Some settings could not be read:\n\nazure.cfg was not found: the cloud "
                                           "commands are not available."));
    EXPECT_EQ(m_boxes.Boxes()[0].flags, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(StartUpTest, FirstStartRunsWithTheSettingsItHasJustRead)
{
    char plain[256];
    // Only config.txt exists: this is a first start, which stores the settings encrypted and
    // removes the plain file.
    std::snprintf(plain, sizeof plain, kPlainConfig, 7);
    WriteFileBytes("config.txt", plain);
    // The database password "pz-pass" is the PREZZI value of kPlainConfig, so the sign-in succeeds
    // only when the start-up uses the settings it has just read.
    CCostFixture prezzi("Prezzi.mdb", CostSchema::Prezzi, "pz-pass");
    prezzi.AddSampleData(5);
    StartUp run(wxEmptyString, "Prezzi.mdb");
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(run.m_mainRuns, 1);
    EXPECT_EQ(run.m_companyLabel, wxS("Brenvik & Co"));
    EXPECT_TRUE(run.m_signedIn) << "Sign In uses the password just read";
    EXPECT_EQ(m_app.m_strPrezziPassword, wxS("pz-pass"));
    EXPECT_EQ(m_app.m_cloudManager.m_strCompanyCode, wxS("00007"));
    EXPECT_FALSE(std::filesystem::exists("config.txt"));
    std::string stored;
    // DecryptFileToMemory reports success as 1; the decrypted text must equal the plain file byte
    // for byte.
    ASSERT_EQ(DecryptFileToMemory("config.cfg", GetConfigFilePassPhrase().c_str(), stored), 1);
    EXPECT_EQ(stored, plain);
}

TEST_F(StartUpTest, AFreshPlainFileBesideADamagedOneIsReadNotDeleted)
{
    // Two forms of a useless config.cfg: an empty file, and 64 bytes that are not a valid
    // encrypted file.
    for (const std::string& damaged : {std::string(), std::string(64, '\x01')})
    {
        SCOPED_TRACE(damaged.empty() ? "empty config.cfg" : "damaged config.cfg");
        // A box script, an application and a StartUp for each case, so the boxes and the recorded
        // values of one case do not mix with the other's.
        CMessageBoxScript boxes;
        WriteFileBytes("config.cfg", damaged);
        char plain[256];
        std::snprintf(plain, sizeof plain, kPlainConfig, 31);
        // Written again in each case, since the previous case's start-up has removed it.
        WriteFileBytes("config.txt", plain);
        CVarnholtApp app;
        StartUp run;
        app.InitInstance();
        EXPECT_EQ(run.m_mainRuns, 1);
        EXPECT_EQ(run.m_companyLabel, wxS("Brenvik & Co"));
        EXPECT_EQ(app.m_cloudManager.m_strCompanyCode, wxS("00031"));
        EXPECT_FALSE(std::filesystem::exists("config.txt"));
        std::string stored;
        ASSERT_EQ(DecryptFileToMemory("config.cfg", GetConfigFilePassPhrase().c_str(), stored), 1);
        EXPECT_EQ(stored, plain);
    }
}

// The first start on a disk without room: "config.txt", the only copy of the passwords, stays,
// and the user is told why the program cannot start.
TEST_F(StartUpTest, AFullDiskKeepsThePlainSettingsAndSaysWhy)
{
    // A file system of 64 KiB mounted on a subfolder. Where it cannot be mounted, the test is
    // skipped with the reason.
    const std::string folder = m_dir.File("small");
    std::filesystem::create_directory(folder);
    CSmallDisk disk(folder, 64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    // Working inside the small disk, so config.cfg has to be written there.
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    char plain[256];
    std::snprintf(plain, sizeof plain, kPlainConfig, 7);
    WriteFileBytes("config.txt", plain);
    // Fills the disk after config.txt is written, so reading it works and writing config.cfg finds
    // no room.
    disk.Fill();
    StartUp run;
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(run.m_mainRuns, 0);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(
        m_boxes.Boxes()[0].text,
        wxS("Configuration file not found or not valid.\nProgram stops now.\n\nThe settings of \"config.txt\" "
            "could not be stored: \"config.cfg\" cannot be written: the disk is full.\n\"config.txt\" was kept."));
    EXPECT_EQ(m_boxes.Boxes()[0].flags, static_cast<unsigned>(MB_OK));
    EXPECT_EQ(ReadFileBytes("config.txt"), plain);
    // Only config.txt, the filler and folders may remain, so a partly written config.cfg left
    // behind fails here.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_TRUE(entry.path().filename() == "config.txt" || entry.path().filename() == "filler" ||
                    entry.is_directory())
            << entry.path();
    // Goes back to the scratch folder, so it can be cleaned up with the small disk no longer in
    // use.
    ASSERT_EQ(::chdir(m_dir.Path().c_str()), 0);
}

TEST_F(StartUpTest, MissingOrUnreadableSettingsStopTheProgram)
{
    // First case: neither settings file exists. Second case: config.cfg is a folder, which exists
    // but cannot be read as a file.
    for (bool unreadable : {false, true})
    {
        // A fresh box script for each case, so each case sees exactly its own single box.
        CMessageBoxScript boxes;
        if (unreadable)
            std::filesystem::create_directory("config.cfg");
        StartUp run;
        EXPECT_FALSE(m_app.InitInstance());
        EXPECT_EQ(run.m_mainRuns, 0);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  wxString(wxS("Configuration file not found or not valid.\nProgram stops now.\n\n")) +
                      (unreadable ? wxS("\"config.cfg\" cannot be read: it is a folder.")
                                  : wxS("Neither \"config.cfg\" nor \"config.txt\" is in the working folder.")));
        EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<unsigned>(MB_OK));
    }
}

// A version is announced only when a whole database waits for this workstation.
TEST(StartUpCloud, WaitingVersionIsAnnounced)
{
    // Not a fixture test, so the pass phrase is cleared here.
    unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
    cloudtest::CCloudTestEnv env; // the current folder, with the emulator and a company of its own
    cloudtest::CCloudTestEnv::WriteDevAzureCfg();
    WriteConfigCfg(env.Company());
    char code[16];
    // The company's five-digit code, the PartitionKey of its exchange entities; company 42 gives
    // "00042".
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
        // The RowKey is the code followed by the slot padded to three digits, so slot 1 of company
        // 42 is "00042001".
        CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", code},
                                           {"RowKey", std::string(code) + "00" + std::to_string(slot)},
                                           {"NomeDB", "Prezzi.mdb"},
                                           {"bloccato", state},
                                           {"versione", "3"}});
    };
    // Slots 1 and 2 are in state 0 and slot 3 in state 4, so the database waits only in part and
    // no box may appear.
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

namespace
{
/// A chain of folders below the current one whose path is at least @p length characters long,
/// entered for the object's life and removed level by level (a path that long is beyond what
/// the file functions take whole).
class CDeepFolder
{
public:
    // Climbs down one 200-character level at a time, using only relative names, so no call is
    // given the whole long path. Each level adds 201 characters: from a working folder of 60
    // characters, a length of 1100 needs 6 levels, since 60 + 5 × 201 = 1065 is still short of
    // 1100.
    explicit CDeepFolder(std::size_t length)
    {
        const std::string name(200, 'd');
        std::size_t reached = std::filesystem::current_path().string().size();
        while (reached < length)
        {
            if (::mkdir(name.c_str(), 0700) != 0 || ::chdir(name.c_str()) != 0)
                throw std::runtime_error("cannot make the deep folder");
            ++m_levels;
            reached += 1 + name.size();
        }
    }
    // Works upward from the deepest level: it empties each level except for the next level down,
    // then leaves it and removes it by its relative name. It stops at the first failure.
    ~CDeepFolder()
    {
        const std::string name(200, 'd');
        for (; m_levels > 0; --m_levels)
        {
            for (const auto& entry : std::filesystem::directory_iterator("."))
                if (entry.path().filename() != name)
                    std::filesystem::remove_all(entry.path().filename());
            if (::chdir("..") != 0 || ::rmdir(name.c_str()) != 0)
                return;
        }
    }
    // Copying is deleted: two copies would both try to remove the same levels.
    CDeepFolder(const CDeepFolder&) = delete;
    CDeepFolder& operator=(const CDeepFolder&) = delete;

private:
    // The number of levels entered, which is also how many the destructor climbs back.
    int m_levels = 0;
};
} // namespace

// A working folder longer than wxGetCwd takes (1,024 characters), and one longer than a path may
// be (4,096): the start-up still finds it, and makes its folders inside it, never at the root.
TEST_F(StartUpTest, AWorkingFolderOfAnyLengthKeepsItsFoldersInside)
{
    // Recorded first, so the test only fails on /Backup or /Download folders that the start-up
    // makes.
    const bool backupAtRoot = std::filesystem::exists("/Backup");
    const bool downloadAtRoot = std::filesystem::exists("/Download");
    // 1100 is over the 1,024 characters wxGetCwd takes, and 5000 is over the 4,096 a path may
    // have.
    for (std::size_t length : {1100u, 5000u})
    {
        SCOPED_TRACE(length);
        CDeepFolder deep(length);
        // Written into the deepest level, which is then the working folder of the start-up.
        WriteConfigCfg(42);
        CMessageBoxScript boxes;
        CVarnholtApp app;
        StartUp run;
        app.InitInstance();
        EXPECT_EQ(run.m_mainRuns, 1);
        EXPECT_EQ(app.m_cloudManager.m_strCompanyCode, wxS("00042"));
        EXPECT_TRUE(std::filesystem::is_directory("Backup"));
        EXPECT_TRUE(std::filesystem::is_directory("Download"));
        EXPECT_EQ(std::filesystem::exists("/Backup"), backupAtRoot);
        EXPECT_EQ(std::filesystem::exists("/Download"), downloadAtRoot);
    }
}

TEST_F(StartUpTest, AWorkingFolderThatIsGoneStopsTheProgram)
{
    const std::string gone = m_dir.File("gone");
    std::filesystem::create_directory(gone);
    // Entering the folder and then removing it leaves a working folder that no longer exists.
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    std::filesystem::remove(gone);
    StartUp run;
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(run.m_mainRuns, 0);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text,
              wxS("The working folder cannot be found: No such file or directory\nProgram stops now."));
    EXPECT_EQ(m_boxes.Boxes()[0].flags, static_cast<unsigned>(MB_OK | MB_ICONSTOP));
    // Goes back to an existing folder, so that the fixture can clean up.
    ASSERT_EQ(::chdir(m_dir.Path().c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(gone));
}

namespace
{
/// @return "config.cfg" as the settings tool writes it from @p plain
std::string EncryptedConfig(const std::string& plain)
{
    // Works in a scratch folder of its own, so the test's working folder is not changed. It
    // returns the bytes that DecryptFile writes to "cfg" from the plain text with the settings
    // pass phrase.
    CScratchDir elsewhere;
    WriteFileBytes(elsewhere.File("plain"), plain);
    EXPECT_EQ(
        DecryptFile(elsewhere.File("plain").c_str(), elsewhere.File("cfg").c_str(), GetConfigFilePassPhrase().c_str()),
        1);
    return ReadFileBytes(elsewhere.File("cfg"));
}
} // namespace

// Each settings file that is wrong is named in one box at start; the window still opens, with
// every command that the files it could read allow (here: the sign-in when the passwords came).
TEST(StartUpCloud, EveryWrongSettingsFileIsNamedAndTheToolStillOpens)
{
    unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
    char good[256];
    std::snprintf(good, sizeof good, kPlainConfig, 42);
    // A byte-order mark followed by a PREZZI line in which each character is followed by a zero
    // byte. The lengths 2 and 20 are given so that the embedded zero bytes are kept.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("P\0R\0E\0Z\0Z\0I\0=\0x\0\r\0\n\0", 20);
    const std::string anotherKey =
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==";
    struct Case
    {
        const char* name;
        std::function<void()> prepare; ///< after a good config.cfg and azure.cfg are written
        const char* told;              ///< the problem line of the box
        bool signsIn;
    };
    // Each case starts from good files and damages one of them. The sign-in works only where the
    // passwords could still be read: the first 40 bytes of a valid config.cfg still give them,
    // while a damaged or empty config.cfg gives none.
    const Case cases[] = {
        {"damaged config.cfg", [] { WriteFileBytes("config.cfg", std::string(60, '\x02')); },
         "\"config.cfg\" is damaged or was written with another pass phrase: no settings were read from it.", false},
        {"empty config.cfg", [] { WriteFileBytes("config.cfg", ""); },
         "\"config.cfg\" is empty: no settings were read from it.", false},
        {"truncated config.cfg", [&] { WriteFileBytes("config.cfg", EncryptedConfig(good).substr(0, 40)); },
         "\"config.cfg\" lacks the settings COMPANYNAME,COMPANY.", true},
        {"UTF-16 config.txt", [&] { WriteFileBytes("config.txt", utf16); },
         "\"config.txt\" is written in UTF-16 (Unicode): save it as ANSI or UTF-8 text. It was not used and stays "
         "in the folder.",
         true},
        {"missing azure.cfg", [] { std::filesystem::remove("azure.cfg"); },
         "azure.cfg was not found: the cloud commands are not available.", true},
        {"azure.cfg of another pass phrase",
         [] {
             cloudtest::CCloudTestEnv::WriteAzureCfg(std::string(CAzurite::AccountName) + "\n" + CAzurite::AccountKey,
                                                     "another pass phrase");
         },
         "azure.cfg is damaged or has another pass phrase: the cloud commands are not available.", true},
        {"azure.cfg without a key",
         [] { cloudtest::CCloudTestEnv::WriteAzureCfg(std::string(CAzurite::AccountName) + "\n"); },
         "azure.cfg holds no access key: the cloud commands are not available.", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own emulator environment, good config.cfg, azure.cfg and Prezzi.mdb,
        // and only then does prepare break one of them.
        cloudtest::CCloudTestEnv env;
        cloudtest::CCloudTestEnv::WriteDevAzureCfg();
        WriteFileBytes("config.cfg", EncryptedConfig(good));
        CCostFixture prezzi("Prezzi.mdb", CostSchema::Prezzi, "pz-pass");
        prezzi.AddSampleData(5);
        c.prepare();
        CMessageBoxScript boxes;
        CVarnholtApp app;
        StartUp run(wxEmptyString, "Prezzi.mdb");
        app.InitInstance();
        EXPECT_EQ(run.m_mainRuns, 1);
        ASSERT_FALSE(boxes.Boxes().empty());
        // Only the first box is checked: it must name the problem under the common heading.
        EXPECT_EQ(boxes.Boxes()[0].text, wxS("Some settings could not be read:\n\n") + wxString::FromUTF8(c.told));
        EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(run.m_signedIn, c.signsIn);
    }
}

// The storage cannot be reached at start: the window opens, and its state says why instead of a
// bare "-".
TEST(StartUpCloud, AStorageThatCannotBeReachedSaysWhyInTheWindowsState)
{
    unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
    using Holder = std::vector<std::shared_ptr<void>>;
    struct Case
    {
        const char* name;
        std::function<Holder(const cloudtest::CCloudTestEnv&)> prepare;
        const char* state;
    };
    const Case cases[] = {
        {"storage down",
         [](const cloudtest::CCloudTestEnv&) {
             // An unused loopback port, so the connection is refused.
             return Holder{std::make_shared<cloudtest::CScopedEnv>(
                 "VARNHOLT_STORAGE_TABLE_ENDPOINT", "127.0.0.1:" + std::to_string(cloudtest::UnusedLoopbackPort()))};
         },
         "Not connected: the storage could not be reached"},
        {"storage silent",
         [](const cloudtest::CCloudTestEnv&) {
             // A proxy that accepts connections but passes nothing on, with a connect limit of 2
             // s, so the start-up has to give up rather than wait.
             auto proxy = std::make_shared<CStallProxy>(CAzurite::TableEndpoint());
             proxy->Stall();
             // Over HTTPS, as a workstation speaks: the handshake gets no answer within the connect limit.
             return Holder{proxy,
                           std::make_shared<cloudtest::CScopedEnv>("VARNHOLT_STORAGE_TABLE_ENDPOINT", proxy->Host()),
                           std::make_shared<cloudtest::CScopedEnv>("VARNHOLT_STORAGE_USE_HTTPS", ""),
                           std::make_shared<cloudtest::CScopedEnv>("VARNHOLT_NET_CONNECT_SECONDS", "2")};
         },
         "Not connected: the storage did not answer"},
        {"wrong key",
         [](const cloudtest::CCloudTestEnv&) {
             // Account name with a key the emulator does not hold, so its requests are refused.
             cloudtest::CCloudTestEnv::WriteAzureCfg(
                 std::string(CAzurite::AccountName) +
                 "\nAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\n");
             return Holder{};
         },
         "Not connected: the storage refused the account key (403 AuthorizationFailure)"},
        {"certificate refused",
         [](const cloudtest::CCloudTestEnv& env) {
             cloudtest::CHttpsFront::Options options;
             // The front's certificate is not trusted, so the TLS handshake is refused.
             options.trusted = false;
             return Holder{std::make_shared<cloudtest::CHttpsFront>(env.Scratch().Path(), options)};
         },
         "Not connected: the storage's certificate was refused"},
        {"clock an hour ahead of the storage's",
         [](const cloudtest::CCloudTestEnv& env) {
             // The script takes the table port and an offset of -3600 seconds, which gives the 60
             // minutes of the expected state.
             auto clock = std::make_shared<cloudtest::CLoopbackScript>(
                 env.Scratch().Path(), "clock_front.py",
                 std::vector<std::string>{std::to_string(cloudtest::PortOf(CAzurite::TableEndpoint())), "-3600"});
             cloudtest::CHttpsFront::Options options;
             options.tableEndpoint = clock->Host();
             return Holder{clock, std::make_shared<cloudtest::CHttpsFront>(env.Scratch().Path(), options)};
         },
         "Not connected: this computer's clock is 60 minutes off the storage's time"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cloudtest::CCloudTestEnv env;
        cloudtest::CCloudTestEnv::WriteDevAzureCfg();
        WriteConfigCfg(env.Company());
        CCostFixture prezzi("Prezzi.mdb", CostSchema::Prezzi, "pz-pass");
        prezzi.AddSampleData(5);
        // Kept until the end of the iteration, so the failure lasts through the whole start-up.
        const Holder servers = c.prepare(env);
        CMessageBoxScript boxes;
        CVarnholtApp app;
        StartUp run(wxEmptyString, "Prezzi.mdb");
        const auto start = std::chrono::steady_clock::now();
        app.InitInstance();
        // Even a storage that does not answer may not hold up the start-up for more than 15 s.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 15.0);
        EXPECT_EQ(run.m_mainRuns, 1);
        // Signing in needs only the local database, so it works in every case, and its message is
        // the only box shown.
        EXPECT_TRUE(run.m_signedIn);
        EXPECT_EQ(run.m_stateLabel, wxString::FromUTF8(c.state));
        EXPECT_EQ(boxes.Texts(), std::vector<wxString>{wxS("Correctly logged in")});
    }
}
