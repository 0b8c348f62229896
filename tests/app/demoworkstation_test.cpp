// The demo workstations of scripts/run.sh, opened as a newcomer does: the program starts in the
// folders that scripts/make-workstation.sh made, against the servers of
// scripts/workstation-servers.py, and every table the dialog offers shows rows.
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/controls/daocombo.h"
#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/admindlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "cloud/cloudtestenv.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"
#include "support/varnholtdlgtesting.h"

namespace
{
namespace fs = std::filesystem;
using cloudtest::CScopedEnv;

// These passwords reach the workstation maker through the environment; the test later opens
// Prezzi.mdb with the first and expects the app to hold the second.
const char* const kPrezziKey = "DemoPz4Kq9Lm2Xw7";
const char* const kMacchineKey = "DemoMc8Rt3Vn6Yb1";
// The admin dialog must offer this name, and the main dialog must show it as its label.
const char* const kCompanyName = "Climatech Varnholt S.r.l.";

// Changes the working directory for one scope and restores the previous one on destruction, even
// when an assertion returns early; copying is deleted so the directory cannot be restored twice.
class CInFolder
{
public:
    explicit CInFolder(const fs::path& folder) : m_previous(fs::current_path()) { fs::current_path(folder); }
    ~CInFolder() { fs::current_path(m_previous); }
    CInFolder(const CInFolder&) = delete;
    CInFolder& operator=(const CInFolder&) = delete;

private:
    fs::path m_previous;
};

// Reads key=value lines, splitting at the first '=' so values may contain '='; lines without '='
// are skipped, a repeated key keeps its last value, and a missing file gives an empty map.
std::map<std::string, std::string> ReadValues(const fs::path& file)
{
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

/// The workstations' folder with its servers running for this test process.
class CDemoWorkstations
{
public:
    // Builds the workstations, then starts their servers in the background and waits up to 1800 ×
    // 100 ms = 3 minutes for run/servers to list a PID. It then exports the endpoints and CA file
    // into the environment for as long as this object lives.
    explicit CDemoWorkstations(const fs::path& folder) : m_folder(folder)
    {
        const std::string source = VARNHOLT_SOURCE_DIR;
        const std::string build = VARNHOLT_BINARY_DIR;
        {
            CScopedEnv prezzi("VARNHOLT_WS_PREZZI_PASSWORD", kPrezziKey);
            CScopedEnv macchine("VARNHOLT_WS_MACCHINE_PASSWORD", kMacchineKey);
            CScopedEnv buildDir("BUILD_DIR", build);
            const std::string make =
                "bash '" + source + "/scripts/make-workstation.sh' '" + folder.string() + "' >/dev/null";
            if (std::system(make.c_str()) != 0)
                throw std::runtime_error("make-workstation.sh failed");
        }
        // Prefers the tool in the source tree and falls back to the build tree when that copy is
        // not executable.
        std::string azurite = source + "/tools/node/node_modules/.bin/azurite";
        if (access(azurite.c_str(), X_OK) != 0)
            azurite = build + "/tools/node/node_modules/.bin/azurite";
        // The servers live while this process does.
        fs::create_directories(folder / "run" / "clients");
        // The file is named after this process's id; the temporary stream writes one newline and
        // closes at the end of the statement.
        std::ofstream(folder / "run" / "clients" / std::to_string(getpid())).put('\n');
        // setsid puts the servers in a new session and the trailing & backgrounds them, so
        // std::system returns at once; its status only reports whether the shell started them, and
        // their output goes to servers.log.
        const std::string start = "setsid " + std::string(VARNHOLT_TEST_PYTHON) + " '" + source +
                                  "/scripts/workstation-servers.py' '" + folder.string() + "' '" + build +
                                  "/tests/support/vh_make_workstation' '" + azurite + "' </dev/null >'" +
                                  (folder / "servers.log").string() + "' 2>&1 &";
        if (std::system(start.c_str()) != 0)
            throw std::runtime_error("cannot start the servers");
        for (int i = 0; i < 1800 && !ReadValues(folder / "run" / "servers").count("PID"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_servers = ReadValues(folder / "run" / "servers");
        if (!m_servers.count("PID"))
            throw std::runtime_error("the workstation servers did not start");
        // These are heap-held so they can be set only once the server values are known and
        // restored when the object is destroyed.
        m_table = std::make_unique<CScopedEnv>("VARNHOLT_STORAGE_TABLE_ENDPOINT", m_servers["TABLE"]);
        m_blob = std::make_unique<CScopedEnv>("VARNHOLT_STORAGE_BLOB_ENDPOINT", m_servers["BLOB"]);
        m_ca = std::make_unique<CScopedEnv>("VARNHOLT_STORAGE_CA_FILE", m_servers["CA"]);
    }

    // Sends SIGTERM and waits up to 150 × 100 ms = 15 s, polling with signal 0; the pid > 0 check
    // keeps a missing PID (atoi gives 0) from signalling the whole process group.
    ~CDemoWorkstations()
    {
        const pid_t pid = static_cast<pid_t>(std::atoi(m_servers["PID"].c_str()));
        if (pid > 0 && kill(pid, SIGTERM) == 0)
            for (int i = 0; i < 150 && kill(pid, 0) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    CDemoWorkstations(const CDemoWorkstations&) = delete;
    CDemoWorkstations& operator=(const CDemoWorkstations&) = delete;

    // The side is a subfolder name, "company" or "maker" in the test below.
    fs::path Folder(const char* side) const { return m_folder / side; }

private:
    fs::path m_folder;
    std::map<std::string, std::string> m_servers;
    std::unique_ptr<CScopedEnv> m_table, m_blob, m_ca;
};

// Delivers a button event through the dialog's own handler, as a click would, with the button as
// the event object.
void Press(CVarnholtDlg& dlg, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg.FindWindow(id));
    dlg.GetEventHandler()->SafelyProcessEvent(click);
}

void SignIn(CVarnholtDlg& dlg, const fs::path& database)
{
    // The scripted dialog answers the browse with the database path, so it must outlive both
    // presses.
    CScriptedFileDialog dialog(wxString::FromUTF8(database.string()));
    Press(dlg, IDC_BROWSE_DATABASE);
    Press(dlg, IDC_SIGN_IN);
}

/// @return whether category 1 offers @p value; chooses it when it does
bool ChooseCategory1(CVarnholtDlg& dlg, int value)
{
    // Searches by item data rather than position, because the box sorts its items by text.
    CDAOCombo* combo = Inside(dlg).m_comboCategory1;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemData(static_cast<int>(i)) == value)
        {
            // SetSelection sends no event, so the test sends wxEVT_COMBOBOX itself to make the
            // dialog react to the new choice.
            combo->SetSelection(static_cast<int>(i));
            wxCommandEvent change(wxEVT_COMBOBOX, combo->GetId());
            change.SetEventObject(combo);
            dlg.GetEventHandler()->SafelyProcessEvent(change);
            return true;
        }
    return false;
}

/// Starts the program in a folder; the maker's start chooses the demo company.
void Start(const fs::path& folder, CVarnholtApp& app, const std::function<void(CVarnholtDlg&)>& script)
{
    // The whole start runs inside the folder; the previous directory is restored when Start
    // returns.
    CInFolder in(folder);
    int mainRuns = 0;
    // Each modal run is handed to this lambda instead of being shown: the admin dialog gets the
    // demo company chosen and confirmed, and the main dialog runs the script and is then
    // cancelled.
    CScriptedModalRun run([&](CDialogEx& d) {
        if (auto* admin = dynamic_cast<CAdminDlg*>(&d))
        {
            const int index = admin->m_comboCompany->FindString(wxString::FromUTF8(kCompanyName));
            // This ASSERT returns only from the lambda, not from the test.
            ASSERT_NE(index, wxNOT_FOUND);
            admin->m_comboCompany->SetSelection(index);
            admin->OnBnClickedOk();
            return;
        }
        if (auto* main = dynamic_cast<CVarnholtDlg*>(&d))
        {
            ++mainRuns;
            script(*main);
            main->EndDialog(IDCANCEL);
        }
    });
    // The test expects InitInstance to return false once the main dialog ends, and exactly one run
    // of that dialog.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(mainRuns, 1);
}
} // namespace

// The company sees its prices in every category, its components and mixing boxes, and the master
// cost import applies the sample file of the FTP server; the maker, signed in for the company,
// sees the six machine tables.
TEST(DemoWorkstation, BothWorkstationsShowDataAndTheMasterCostImportRuns)
{
    CScratchDir scratch;
    CDemoWorkstations demo(fs::path(scratch.Path()) / "ws");
    const fs::path master = fs::path(scratch.Path()) / "ws" / "ftp" / "master";
    // The master folder must hold exactly one file, the one the import is expected to consume.
    ASSERT_EQ(std::distance(fs::directory_iterator(master), fs::directory_iterator()), 1);
    const fs::path masterFile = fs::directory_iterator(master)->path();
    // Its first record: plant;group;date;price with a decimal comma;article code;
    std::vector<std::string> fields;
    int records = 0;
    {
        std::ifstream in(masterFile);
        std::string line;
        // Skips the header, then counts the records, treating an empty line or a lone "\r" from
        // CRLF endings as none.
        std::getline(in, line);
        for (std::string more; std::getline(in, more);)
            records += more.empty() || more == "\r" ? 0 : 1;
        // Reading to end of file set eofbit, so the stream is cleared before seekg can rewind it.
        in.clear();
        in.seekg(0);
        std::getline(in, line);
        std::getline(in, line);
        std::istringstream record(line);
        for (std::string field; std::getline(record, field, ';');)
            fields.push_back(field);
        ASSERT_GE(fields.size(), 5u) << line;
        // Turns the decimal comma into a dot so std::stod can parse the price.
        fields[3][fields[3].find(',')] = '.';
    }
    const std::string code = fields[4];
    const double price = std::stod(fields[3]);
    const fs::path prezzi = demo.Folder("company") / "Prezzi.mdb";
    // Reopens the database on each call, so it reads what the app wrote after its run.
    auto storedPrice = [&] {
        return std::stod(CCostFixture::OpenExisting(prezzi.string(), kPrezziKey)
                             .QueryText("SELECT Prezzo FROM PREZZI WHERE CODART = '" + code + "'"));
    };
    // The price must differ before the import, so the later match shows the import changed it.
    ASSERT_GT(std::abs(storedPrice() - price), 0.01);

    {
        CMessageBoxScript boxes;
        CVarnholtApp app;
        Start(demo.Folder("company"), app, [&](CVarnholtDlg& dlg) {
            EXPECT_EQ(dlg.FindWindow(IDC_COMPANY_NAME)->GetLabel(), wxString::FromUTF8(kCompanyName));
            SignIn(dlg, prezzi);
            // A fresh storage finds the company holding its databases: it can edit and upload.
            EXPECT_TRUE(dlg.FindWindow(IDC_UPLOAD_NEW_VERSION)->IsEnabled());
            EXPECT_TRUE(dlg.FindWindow(IDC_IMPORT_FROM_EXCEL)->IsEnabled());
            EXPECT_FALSE(dlg.FindWindow(IDC_DOWNLOAD_LAST_VERSION)->IsEnabled());
            // Categories 1 to 8 must each list prices; 101 and 102 fill the component and
            // mixing-box arrays instead.
            for (int category = 1; category <= 8; ++category)
            {
                ASSERT_TRUE(ChooseCategory1(dlg, category)) << category;
                EXPECT_GT(Inside(dlg).m_arPrices.GetSize(), 0) << category;
            }
            ASSERT_TRUE(ChooseCategory1(dlg, 101));
            EXPECT_GT(Inside(dlg).m_arComponentPrices.GetSize(), 10);
            ASSERT_TRUE(ChooseCategory1(dlg, 102));
            EXPECT_GT(Inside(dlg).m_arMixtureChambersPrices.GetSize(), 10);
            ASSERT_TRUE(dlg.FindWindow(IDC_IMPORT_FROM_FTP)->IsShown());
            // Pressed last, so its summary box comes after the login box.
            Press(dlg, IDC_IMPORT_FROM_FTP);
        });
        EXPECT_TRUE(app.m_cloudManager.m_table.m_bConnected);
        EXPECT_EQ(app.m_cloudManager.m_strCompanyCode, wxString("00426"));
        // Every code of the demo's master cost file is one of the demo database's.
        const std::string count = std::to_string(records);
        // The summary names the file and expects every record, e.g. "3 of 3", to be applied.
        EXPECT_EQ(boxes.Texts(),
                  (std::vector<wxString>{"Correctly logged in", "Costs import from SAP completed\n" +
                                                                    masterFile.filename().string() + ": " + count +
                                                                    " of " + count + " prices applied."}));
    }
    EXPECT_NEAR(storedPrice(), price, 1e-9);
    // After the import the file is no longer in master but in processed.
    EXPECT_FALSE(fs::exists(masterFile));
    EXPECT_TRUE(fs::exists(fs::path(scratch.Path()) / "ws" / "ftp" / "processed" / masterFile.filename()));

    {
        CMessageBoxScript boxes;
        CVarnholtApp app;
        Start(demo.Folder("maker"), app, [&](CVarnholtDlg& dlg) {
            SignIn(dlg, demo.Folder("maker") / "Macchine.mdb");
            // Tables 4 to 9 are the six machine tables; each must list at least one row.
            for (int table = 4; table <= 9; ++table)
            {
                ASSERT_TRUE(ChooseCategory1(dlg, table)) << table;
                EXPECT_FALSE(Inside(dlg).m_list->GetItemCount() == 0) << table;
            }
        });
        // The maker is expected to run as admin and to hold the machines password given to the
        // maker script.
        EXPECT_TRUE(app.m_bAdmin);
        EXPECT_TRUE(app.m_cloudManager.m_table.m_bConnected);
        EXPECT_EQ(app.m_cloudManager.m_strCompanyCode, wxString("00426"));
        EXPECT_EQ(app.m_strMacchinePassword, wxString(kMacchineKey));
        EXPECT_EQ(boxes.Texts(), std::vector<wxString>{"Correctly logged in"});
    }
}
