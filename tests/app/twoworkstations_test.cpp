// A company's workstation and the maker's, each in a folder of its own, hand the price database to
// each other through one storage account (Azurite behind its TLS front), one mail server and one
// FTP server. Every step starts the program in a workstation's folder (user mode from
// "config.cfg", or administration mode with the company chosen from "Archivi/VOVODIDO.mdb") and
// works only through the main window's buttons, the company choice, scripted message boxes and
// scripted file dialogs. What the storage holds is read back with an independent client.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <wx/combobox.h>

#include "app/admindlg.h"
#include "app/daocombo.h"
#include "app/resource.h"
#include "app/varnholtapp.h"
#include "app/varnholtdlg.h"
#include "apptesting.h"
#include "cloud/cloudtestenv.h"
#include "cloud/configfilecrypt.h"
#include "costdata/workbooktesting.h"
#include "support/costfixture.h"
#include "support/ftptestserver.h"
#include "support/smtptestserver.h"
#include "support/storagepeek.h"

namespace
{
namespace fs = std::filesystem;
using cloudtest::CScopedEnv;

// The company of the master cost import, so both of its workstations show that command.
constexpr int kCompany = 426;
const std::string kCode = "00426";
const char* const kCompanyName = "Aria Nord Spa";
const char* const kPrezziKey = "pz-426-Key";
const char* const kMacchineKey = "mc-426-Key";
const char* const kSupport = "listini@varnholt.example";
const char* const kCompanyMail = "acquisti@arianord.example";
constexpr int kSampleRows = 12;

const char* const kSignedIn = "Correctly logged in";
const char* const kImported = "New version succesfully imported on the database!";

/// Import 1008, export 1002, upload 1024, download 1016, send request 1020, share 1009.
const int kCommands[] = {IDC_IMPORT_FROM_EXCEL,     IDC_EXPORT_TO_EXCEL, IDC_UPLOAD_NEW_VERSION,
                         IDC_DOWNLOAD_LAST_VERSION, IDC_SEND_REQUEST,    IDC_SHARE_VERSION};

/// Makes a folder the current directory for a scope.
class CInFolder
{
public:
    explicit CInFolder(const std::string& folder) : m_previous(fs::current_path()) { fs::current_path(folder); }
    ~CInFolder() { fs::current_path(m_previous); }
    CInFolder(const CInFolder&) = delete;
    CInFolder& operator=(const CInFolder&) = delete;

private:
    fs::path m_previous;
};

/// Records every message box of a run and answers each Yes/No question with Yes: the user of
/// this scenario always goes on.
class CAgreeingBoxes
{
public:
    CAgreeingBoxes()
        : m_previous(SetMessageBoxHandler([this](const MessageBoxRequest& request) {
              m_boxes.push_back(request);
              const unsigned buttons = request.flags & MB_TYPEMASK;
              return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
          }))
    {
    }
    ~CAgreeingBoxes() { SetMessageBoxHandler(std::move(m_previous)); }
    CAgreeingBoxes(const CAgreeingBoxes&) = delete;
    CAgreeingBoxes& operator=(const CAgreeingBoxes&) = delete;

    std::vector<MessageBoxRequest> m_boxes;

private:
    MessageBoxHandler m_previous;
};

/// What the main window shows of the signed-in database's place in the exchange.
struct WindowView
{
    wxString company;
    wxString state;
    wxString localVersion;
    wxString sharedVersion;
    std::set<int> enabled; ///< which of the six commands are enabled
};

/// The main window of a running program, as a user works with it.
class CMainWindow
{
public:
    CMainWindow(CVarnholtDlg& dlg, std::vector<MessageBoxRequest>& boxes) : m_dlg(dlg), m_boxes(boxes) {}

    /// @brief Presses an enabled button (a disabled one fails the test and is not pressed).
    void Click(int id)
    {
        ASSERT_TRUE(Enabled(id)) << "button " << id << " is disabled";
        Press(id);
    }

    /// @brief Sends a button's click whether it is enabled or not.
    void Press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_dlg.FindWindow(id));
        m_dlg.GetEventHandler()->SafelyProcessEvent(click);
    }

    /// @brief Chooses the database file in the file dialog and signs in.
    void SignIn(const std::string& path)
    {
        CScriptedFileDialog dialog(wxString::FromUTF8(path));
        Click(IDC_BROWSE_DATABASE);
        Click(IDC_SIGN_IN);
    }

    /// @brief Chooses the workbook to import in the file dialog.
    void ChooseWorkbook(const std::string& path)
    {
        CScriptedFileDialog dialog(wxString::FromUTF8(path));
        Click(IDC_BROWSE_EXCEL);
    }

    /// @brief Chooses the category 1 item of @p value, as a user's choice does.
    void ChooseCategory1(int value)
    {
        CDAOCombo* combo = m_dlg.m_comboCategory1;
        int index = wxNOT_FOUND;
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemData(static_cast<int>(i)) == value)
                index = static_cast<int>(i);
        ASSERT_NE(index, wxNOT_FOUND) << value;
        combo->SetSelection(index);
        wxCommandEvent change(wxEVT_COMBOBOX, combo->GetId());
        change.SetEventObject(combo);
        m_dlg.GetEventHandler()->SafelyProcessEvent(change);
    }

    bool Enabled(int id) const { return m_dlg.FindWindow(id)->IsThisEnabled(); }
    bool Shown(int id) const { return m_dlg.FindWindow(id)->IsShown(); }

    WindowView View() const
    {
        WindowView view{m_dlg.FindWindow(IDC_COMPANY_NAME)->GetLabel(),
                        m_dlg.FindWindow(IDC_CLOUD_STATE)->GetLabel(),
                        m_dlg.FindWindow(IDC_LOCAL_VERSION)->GetLabel(),
                        m_dlg.FindWindow(IDC_SHARED_VERSION)->GetLabel(),
                        {}};
        for (int id : kCommands)
            if (Enabled(id))
                view.enabled.insert(id);
        return view;
    }

    /// @return the texts of the boxes shown since the last call
    std::vector<wxString> NewBoxes()
    {
        std::vector<wxString> texts;
        for (size_t i = m_seen; i < m_boxes.size(); ++i)
            texts.push_back(m_boxes[i].text);
        m_seen = m_boxes.size();
        return texts;
    }

    CVarnholtDlg& m_dlg;

private:
    std::vector<MessageBoxRequest>& m_boxes;
    size_t m_seen = 0;
};

/// Checks the window against what the state allows, with the texts it shows.
void ExpectView(const CMainWindow& window, const wxString& company, const wxString& state, const wxString& local,
                const wxString& shared, const std::set<int>& enabled)
{
    const WindowView view = window.View();
    EXPECT_EQ(view.company, company);
    EXPECT_EQ(view.state, state);
    EXPECT_EQ(view.localVersion, local);
    EXPECT_EQ(view.sharedVersion, shared);
    EXPECT_EQ(view.enabled, enabled) << "state " << state;
}

/// A workstation: its folder, the files in it, and starts of the program there.
class CWorkstation
{
public:
    CWorkstation(std::string folder, bool maker) : m_folder(std::move(folder)), m_maker(maker)
    {
        fs::create_directories(m_folder + "/Excel");
        for (const auto& entry : fs::directory_iterator(std::string(VARNHOLT_SOURCE_DIR) + "/Excel"))
            fs::copy_file(entry.path(), fs::path(m_folder) / "Excel" / entry.path().filename());
        CInFolder in(m_folder);
        cloudtest::CCloudTestEnv::WriteDevAzureCfg();
    }

    std::string File(const std::string& name) const { return m_folder + "/" + name; }

    /**
     * @brief Starts the program in the folder: the maker's start chooses the company in the
     *        company choice; the main window runs @p script and is closed.
     * @return the texts of the boxes that the start-up showed before the main window
     */
    std::vector<wxString> Run(const std::function<void(CMainWindow&)>& script)
    {
        CInFolder in(m_folder);
        CAgreeingBoxes boxes;
        std::vector<wxString> startBoxes;
        int adminRuns = 0;
        int mainRuns = 0;
        CScriptedModalRun run([&](CDialogEx& d) {
            if (auto* admin = dynamic_cast<CAdminDlg*>(&d))
            {
                ++adminRuns;
                const int index = admin->m_comboCompany->FindString(wxString::FromUTF8(kCompanyName));
                ASSERT_NE(index, wxNOT_FOUND);
                admin->m_comboCompany->SetSelection(index);
                admin->OnBnClickedOk();
                return;
            }
            if (auto* main = dynamic_cast<CVarnholtDlg*>(&d))
            {
                ++mainRuns;
                for (const auto& box : boxes.m_boxes)
                    startBoxes.push_back(box.text);
                CMainWindow window(*main, boxes.m_boxes);
                window.NewBoxes();
                script(window);
                main->EndDialog(IDCANCEL);
            }
        });
        CVarnholtApp app;
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.m_bAdmin, m_maker);
        EXPECT_EQ(adminRuns, m_maker ? 1 : 0);
        EXPECT_EQ(mainRuns, 1);
        EXPECT_EQ(app.m_cloudManager.m_strCompanyCode, wxString(kCode));
        EXPECT_TRUE(app.m_cloudManager.m_table.m_bConnected);
        return startBoxes;
    }

    /// @return the text of the first column of the first row of @p sql on its price database
    std::string PriceDb(const std::string& sql) const
    {
        return CCostFixture::OpenExisting(File(m_prezzi), kPrezziKey).QueryText(sql);
    }

    std::string Price(int id) const
    {
        return PriceDb("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = " + std::to_string(id));
    }

    std::string m_folder;
    bool m_maker;
    std::string m_prezzi = "Prezzi.mdb"; ///< the price database, relative to the folder
};

/// @return the exchange entities of the company, by RowKey, read with the independent client
std::map<std::string, nlohmann::json> Exchange()
{
    std::map<std::string, nlohmann::json> entities;
    for (const auto& entity : CStoragePeek::Query("SCAMBIODB", "PartitionKey eq '" + kCode + "'"))
        entities[entity["RowKey"].get<std::string>()] = entity;
    return entities;
}

/// @brief Removes what an earlier run left in the company's partition of the shared emulator.
void ClearCompanyPartition()
{
    for (const char* table : cloudtest::kSystemTables)
        for (const auto& entity : CStoragePeek::Query(table, "PartitionKey eq '" + kCode + "'"))
            CStoragePeek::Delete(table, kCode, entity["RowKey"].get<std::string>());
}

/// The two workstations with the servers they share.
class TwoWorkstations : public testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
        ClearCompanyPartition();
        CStoragePeek::Insert("MAILCONFIG", {{"PartitionKey", kCode},
                                            {"RowKey", "00001"},
                                            {"server", m_smtp.Host()},
                                            {"from", kCompanyMail},
                                            {"reply", kCompanyMail}});

        // The company: its two databases and the encrypted settings with their passwords.
        CCostFixture(m_company.File("Prezzi.mdb"), CostSchema::Prezzi, kPrezziKey).AddSampleData(kSampleRows);
        CCostFixture(m_company.File("Macchine.mdb"), CostSchema::Macchine, kMacchineKey).AddSampleData(kSampleRows);
        {
            CInFolder in(m_company.m_folder);
            WriteFileBytes("config.txt", std::string("MACCHINE=") + kMacchineKey + "\r\nPREZZI=" + kPrezziKey +
                                             "\r\nCOMPANYNAME=" + kCompanyName +
                                             "\r\nCOMPANY=" + std::to_string(kCompany) + "\r\n");
            ASSERT_EQ(EncryptConfigFile(), 1);
            fs::remove("config.txt");
        }

        // The maker: the product database with the companies' passwords and a copy of this
        // company's price database of its own.
        fs::create_directories(m_maker.File("Archivi"));
        CCostFixture product(m_maker.File("Archivi/VOVODIDO.mdb"), CostSchema::Vovodido);
        product.Exec(std::string("INSERT INTO DBPASSWD VALUES (12, 'Alpha Spa', 'pz12', 'mc12', '');"
                                 "INSERT INTO DBPASSWD VALUES (426, '") +
                     kCompanyName + "', '" + kPrezziKey + "', '" + kMacchineKey + "', 'Aziende\\00426');");
        m_maker.m_prezzi = "Aziende/00426/Prezzi.mdb";
        fs::create_directories(m_maker.File("Aziende/00426"));
        CCostFixture(m_maker.File(m_maker.m_prezzi), CostSchema::Prezzi, kPrezziKey).AddSampleData(kSampleRows);
    }

    /// @brief Records each slot's state in the exchange (or "none") after a step.
    void RecordStates()
    {
        const auto entities = Exchange();
        for (int slot = 1; slot <= 3; ++slot)
        {
            char rowKey[16];
            std::snprintf(rowKey, sizeof rowKey, "%s%03d", kCode.c_str(), slot);
            const auto found = entities.find(rowKey);
            m_history[slot].push_back(found == entities.end() ? "none"
                                                              : std::to_string(found->second["bloccato"].get<int>()));
        }
    }

    cloudtest::CCloudTestEnv m_env; // the root folder, the current directory
    cloudtest::CHttpsFront m_front{m_env.Scratch().Path()};
    CSmtpTestServer m_smtp;
    CFtpTestServer m_ftp;
    CScopedEnv m_supportMail{"VARNHOLT_SUPPORT_MAIL", kSupport};
    CWorkstation m_company{m_env.Scratch().File("company"), false};
    CWorkstation m_maker{m_env.Scratch().File("maker"), true};
    std::map<int, std::vector<std::string>> m_history;
};
} // namespace

TEST_F(TwoWorkstations, HandThePriceDatabaseBackAndForth)
{
    const wxString companyName = wxString::FromUTF8(kCompanyName);
    const wxString makerName = companyName + " - Admin";

    // The company's master costs arrive by FTP before anything is shared.
    fs::create_directories(m_ftp.Local("/in"));
    fs::create_directories(m_ftp.Local("/done"));
    WriteFileBytes(m_company.File("ftpserver.cfg"), "HOST=" + m_ftp.Host() + "\r\nUSER=" + m_ftp.Settings().user +
                                                        "\r\nPASSWORD=" + m_ftp.Settings().password +
                                                        "\r\nA=3\r\nA=4\r\nA=5\r\nA=6\r\nA=7\r\nA=8\r\nREMOTE=/in\r\n"
                                                        "PROCESSED=/done\r\n");
    WriteFileBytes(m_ftp.Local("/in/AHU_MAT_SAPTOBRENVIK_20261213.csv"),
                   "Plant;Material group;Unit;Price;Article\r\n0426;MG;PZ;19,90;CODART-4\r\n");
    const auto companyStart = m_company.Run([&](CMainWindow& w) {
        w.SignIn(m_company.File("Prezzi.mdb"));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        // Nothing in the exchange yet: the state is unknown and a user gets none of the commands.
        ExpectView(w, companyName, "-", "-", "-", {});
        EXPECT_TRUE(w.Shown(IDC_IMPORT_FROM_FTP));
        w.Click(IDC_IMPORT_FROM_FTP);
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{"Costs import from SAP completed"});
    });
    EXPECT_TRUE(companyStart.empty());
    EXPECT_EQ(m_company.Price(5), "19.9");
    EXPECT_EQ(m_company.Price(6), "5.25");
    EXPECT_TRUE(fs::exists(m_ftp.Local("/done/AHU_MAT_SAPTOBRENVIK_20261213.csv")));
    EXPECT_FALSE(fs::exists(m_ftp.Local("/in/AHU_MAT_SAPTOBRENVIK_20261213.csv")));
    EXPECT_TRUE(Exchange().empty());
    RecordStates();

    // The maker chooses the company at start and sees its copy of the company's database; the
    // workbook commands are always the maker's.
    const auto makerStart = m_maker.Run([&](CMainWindow& w) {
        w.SignIn(m_maker.File(m_maker.m_prezzi));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        ExpectView(w, makerName, "-", "-", "-", {IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL});
        EXPECT_TRUE(w.Shown(IDC_IMPORT_FROM_FTP));
        EXPECT_FALSE(w.Enabled(IDC_CHANGE));
    });
    EXPECT_TRUE(makerStart.empty());
    EXPECT_EQ(m_maker.Price(5), "4.25");
    EXPECT_TRUE(m_smtp.Messages().empty());
}
