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
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <wx/combobox.h>

#include "app/controls/daocombo.h"
#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/admindlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "cloud/cloudtestenv.h"
#include "cloud/configfilecrypt.h"
#include "costdata/workbooktesting.h"
#include "support/costfixture.h"
#include "support/ftptestserver.h"
#include "support/smtptestserver.h"
#include "support/stallproxy.h"
#include "support/storagepeek.h"
#include "support/varnholtdlgtesting.h"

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
const char* const kWaiting = "It's available a new database version";
const char* const kUploadQuestion = "Files will be uploaded. Are you sure to share files?";
const char* const kUploaded = "Export completed!";
const char* const kDownloadQuestion = "New version avaiable, download it ?";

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
        CDAOCombo* combo = Inside(m_dlg).m_comboCategory1;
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

    /// @return the prices (and weights) of the three tables of the price database, row by row
    std::vector<std::vector<std::string>> PriceTables() const
    {
        auto db = CCostFixture::OpenExisting(File(m_prezzi), kPrezziKey);
        auto rows = db.QueryRows("SELECT 'P', IdPrezzo, CODART, Prezzo FROM PREZZI ORDER BY IdPrezzo");
        for (auto& row : db.QueryRows("SELECT 'C', CODICE, PREZZO, PESO FROM [COMPONENTI STRUTTURA] ORDER BY CODICE"))
            rows.push_back(row);
        for (auto& row :
             db.QueryRows("SELECT 'M', [ID SERRANDA], [200], [1000] FROM [PREZZI CAMERA DI MISCELA] ORDER BY 2"))
            rows.push_back(row);
        return rows;
    }

    std::string Price(int id) const
    {
        return PriceDb("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = " + std::to_string(id));
    }

    std::string m_folder;
    bool m_maker;
    std::string m_prezzi = "Prezzi.mdb"; ///< the price database, relative to the folder
};

/// @return the exchange RowKey of a cloud slot of the company
std::string RowKey(int slot)
{
    char key[16];
    std::snprintf(key, sizeof key, "%s%03d", kCode.c_str(), slot);
    return key;
}

/// @return the exchange entities of the company, by RowKey, read with the independent client
std::map<std::string, nlohmann::json> Exchange()
{
    std::map<std::string, nlohmann::json> entities;
    for (const auto& entity : CStoragePeek::Query("SCAMBIODB", "PartitionKey eq '" + kCode + "'"))
        entities[entity["RowKey"].get<std::string>()] = entity;
    return entities;
}

/// @brief Checks the entities of the three price slots: their state, their version and the
///        blob each one names, which must exist.
void ExpectPriceSlots(int state, const std::string& version)
{
    static const char* const labels[] = {"", "Prezzi", "Componenti Struttura", "Camere di miscela"};
    const auto entities = Exchange();
    ASSERT_EQ(entities.size(), 3u);
    for (int slot = 1; slot <= 3; ++slot)
    {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const nlohmann::json& entity = entities.at(RowKey(slot));
        EXPECT_EQ(entity["bloccato"], state);
        EXPECT_EQ(entity["versione"], version);
        EXPECT_EQ(entity["blobname"], RowKey(slot) + version);
        EXPECT_EQ(entity["NomeDB"], "Prezzi.mdb");
        EXPECT_EQ(entity["Tabella"], labels[slot]);
        EXPECT_EQ(entity["TipoTabella"], slot);
        EXPECT_EQ(entity["nomefile"], "Download/AHU_Costs" + std::to_string(slot) + ".xlsx");
        EXPECT_TRUE(CStoragePeek::Blob("scambiodb", RowKey(slot) + version).has_value());
    }
}

/// @return the sheet row that holds the PREZZI row @p id (column 0), or -1
int RowOfId(const wbtest::SheetDump& dump, int id)
{
    for (const auto& [cell, value] : dump.cells)
        if (cell.second == 0 && cell.first >= 2 && std::holds_alternative<double>(value) &&
            std::get<double>(value) == id)
            return cell.first;
    return -1;
}

/// @return the price that a blob's workbook holds for the PREZZI row @p id, as openpyxl reads it
double BlobPrice(const std::string& folder, const std::string& blob, int id)
{
    const auto bytes = CStoragePeek::Blob("scambiodb", blob);
    if (!bytes)
    {
        ADD_FAILURE() << "no blob " << blob;
        return -1;
    }
    const std::string path = folder + "/" + blob + ".xlsx";
    WriteFileBytes(path, *bytes);
    const wbtest::SheetDump dump = wbtest::Dump(path);
    const int row = RowOfId(dump, id);
    if (row < 0 || !std::holds_alternative<double>(dump.cells.at({row, 3})))
    {
        ADD_FAILURE() << "no price of " << id << " in " << blob;
        return -1;
    }
    return std::get<double>(dump.cells.at({row, 3}));
}

/// @brief Checks a mail that the company's workstation sent to the maker.
void ExpectMail(const nlohmann::json& mail, const std::string& subject, const std::string& body)
{
    EXPECT_EQ(mail["mail_from"], kCompanyMail);
    EXPECT_EQ(mail["rcpt_tos"], nlohmann::json::array({kSupport}));
    EXPECT_EQ(mail["headers"]["subject"], nlohmann::json::array({subject}));
    EXPECT_EQ(mail["body"], body);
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
        CCostFixture makerPrices(m_maker.File(m_maker.m_prezzi), CostSchema::Prezzi, kPrezziKey);
        makerPrices.AddSampleData(kSampleRows);
        // The maker's copy is older: other component and mixing-box prices.
        makerPrices.Exec("UPDATE [COMPONENTI STRUTTURA] SET PREZZO = PREZZO + 100, PESO = PESO + 1;"
                         "UPDATE [PREZZI CAMERA DI MISCELA] SET [200] = [200] + 100, [1000] = [1000] + 100;");
    }

    /**
     * @brief Exports category 1 item 2 of PREZZI from the window, sets the price of row @p id in the
     *        workbook with openpyxl and imports it back through the window.
     */
    void ChangePrice(CWorkstation& station, CMainWindow& w, int id, double price)
    {
        // Category 1 alone: the first items of categories 2 and 3 that the choice selects are cleared.
        w.ChooseCategory1(2);
        w.Click(IDC_CLEAR_CATEGORY2);
        w.Click(IDC_CLEAR_CATEGORY3);
        w.Click(IDC_EXPORT_TO_EXCEL);
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{"AHU_Costs.xlsx succesfully exported!"});
        const std::string book = station.File("AHU_Costs.xlsx");
        const int row = RowOfId(wbtest::Dump(book), id);
        ASSERT_GE(row, 2) << id;
        wbtest::EditWithOpenpyxl(m_env.Scratch(), book, nlohmann::json::array({{row, 3, price}}));
        w.ChooseWorkbook(book);
        w.Click(IDC_IMPORT_FROM_EXCEL);
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kImported});
    }

    /// @brief Records each slot's state in the exchange (or "none") after a step.
    void RecordStates()
    {
        const auto entities = Exchange();
        for (int slot = 1; slot <= 3; ++slot)
        {
            const auto found = entities.find(RowKey(slot));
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
    const std::set<int> none;
    const std::set<int> workbooks{IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL};
    const std::string notice = std::string(kCompanyName) + " ha pubblicato una nuova versione di Prezzi.mdb";
    const std::string noticeSubject = std::string("Nuova versione db ") + kCompanyName;
    const std::string mixed = "Mixed: Prezzi 4: Shared, Componenti Struttura 3: In use, Camere di miscela 4: Shared";

    // The company's master costs wait on the FTP server; the company may apply them only while it
    // holds its database.
    fs::create_directories(m_ftp.Local("/in"));
    fs::create_directories(m_ftp.Local("/done"));
    WriteFileBytes(m_company.File("ftpserver.cfg"), "HOST=" + m_ftp.Host() + "\r\nUSER=" + m_ftp.Settings().user +
                                                        "\r\nPASSWORD=" + m_ftp.Settings().password +
                                                        "\r\nA=3\r\nA=4\r\nA=5\r\nA=6\r\nA=7\r\nA=8\r\nREMOTE=/in\r\n"
                                                        "PROCESSED=/done\r\n");
    WriteFileBytes(m_ftp.Local("/in/AHU_MAT_SAPTOBRENVIK_20261213.csv"),
                   "Plant;Material group;Unit;Price;Article\r\n0426;MG;PZ;19,90;CODART-4\r\n");
    auto startBoxes = m_company.Run([&](CMainWindow& w) {
        w.SignIn(m_company.File("Prezzi.mdb"));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        // Nothing in the exchange yet: the state is unknown and a user gets none of the commands.
        ExpectView(w, companyName, "-", "-", "-", none);
        EXPECT_TRUE(w.Shown(IDC_IMPORT_FROM_FTP));
        EXPECT_FALSE(w.Enabled(IDC_IMPORT_FROM_FTP));
    });
    EXPECT_TRUE(startBoxes.empty());
    EXPECT_TRUE(fs::exists(m_ftp.Local("/in/AHU_MAT_SAPTOBRENVIK_20261213.csv")));
    EXPECT_TRUE(Exchange().empty());
    RecordStates();

    // The company uploads its database. The display offers no upload for slots without an entity,
    // so the click goes to the command, which makes the company's first upload.
    startBoxes = m_company.Run([&](CMainWindow& w) {
        w.SignIn(m_company.File("Prezzi.mdb"));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        EXPECT_FALSE(w.Enabled(IDC_UPLOAD_NEW_VERSION));
        w.Press(IDC_UPLOAD_NEW_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kUploadQuestion, kUploaded}));
        ExpectView(w, companyName, "4: Shared", "-99", "-", none);
        EXPECT_TRUE(w.Enabled(IDC_SIGN_OUT));
    });
    EXPECT_TRUE(startBoxes.empty());
    RecordStates();
    // No entity gave the version -100, so the first stored version is -99.
    ExpectPriceSlots(4, "-99");
    EXPECT_TRUE(fs::is_empty(m_company.File("Download")));
    auto mails = m_smtp.Messages();
    ASSERT_EQ(mails.size(), 1u);
    ExpectMail(mails[0], noticeSubject, notice);

    // The maker learns of it at start and takes the company's version while another program reads
    // its database: the import cannot commit. Nothing of the version is lost: the workbooks wait,
    // the maker is told, and the upload refuses to send the maker's old tables back.
    const auto makerBefore = m_maker.PriceTables();
    ASSERT_NE(makerBefore, m_company.PriceTables());
    const std::string pending = m_maker.File("Download/Pending/" + kCode + "/AHU_Costs");
    {
        auto reader = CCostFixture::OpenExisting(m_maker.File(m_maker.m_prezzi), kPrezziKey);
        reader.Exec("BEGIN; SELECT count(*) FROM PREZZI;");
        startBoxes = m_maker.Run([&](CMainWindow& w) {
            w.SignIn(m_maker.File(m_maker.m_prezzi));
            EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
            ExpectView(w, makerName, "4: Shared", "-", "-",
                       {IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL, IDC_DOWNLOAD_LAST_VERSION});
            EXPECT_TRUE(w.Shown(IDC_IMPORT_FROM_FTP));
            EXPECT_FALSE(w.Enabled(IDC_CHANGE));

            w.Click(IDC_DOWNLOAD_LAST_VERSION);
            const auto shown = w.NewBoxes();
            ASSERT_EQ(shown.size(), 3u);
            EXPECT_EQ(shown[0], kDownloadQuestion);
            EXPECT_EQ(shown[1], "An error occurred during the committing of AHU_Costs.xlsx");
            EXPECT_TRUE(shown[2].StartsWith("The new version of Prezzi.mdb was not imported.\nTables not imported: "
                                            "Prezzi, Componenti Struttura, Camere di miscela\nWhy: the changes could "
                                            "not be committed: database is locked"))
                << shown[2];
            ExpectView(w, makerName, "2: Locked by brenvik (download pending: \"Download last version\" finishes it)", "-", "-",
                       {IDC_DOWNLOAD_LAST_VERSION});
            RecordStates();
            w.Press(IDC_UPLOAD_NEW_VERSION);
            const auto refused = w.NewBoxes();
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_TRUE(refused[0].StartsWith("Unable to complete the operation\n")) << refused[0];
        });
        reader.Exec("COMMIT;");
    }
    EXPECT_EQ(startBoxes, std::vector<wxString>{kWaiting});
    EXPECT_EQ(m_maker.PriceTables(), makerBefore);
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_TRUE(fs::exists(pending + std::to_string(slot) + ".xlsx")) << slot;
    ExpectPriceSlots(2, "-99");

    // The maker starts again: the download is still there to finish; then a price of its own and a
    // new version back.
    startBoxes = m_maker.Run([&](CMainWindow& w) {
        w.SignIn(m_maker.File(m_maker.m_prezzi));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        ExpectView(w, makerName, "2: Locked by brenvik (download pending: \"Download last version\" finishes it)", "-", "-",
                   {IDC_DOWNLOAD_LAST_VERSION});
        w.Click(IDC_DOWNLOAD_LAST_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kDownloadQuestion, kImported}));
        ExpectView(w, makerName, "2: Locked by brenvik", "-99", "-",
                   {IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL, IDC_UPLOAD_NEW_VERSION});
        // The company's three tables.
        EXPECT_EQ(m_maker.PriceTables(), m_company.PriceTables());
        EXPECT_TRUE(fs::is_empty(m_maker.File("Download")));

        ChangePrice(m_maker, w, 8, 88.5);
        ExpectView(w, makerName, "2: Locked by brenvik", "-99", "-",
                   {IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL, IDC_UPLOAD_NEW_VERSION});

        w.Click(IDC_UPLOAD_NEW_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kUploadQuestion, kUploaded}));
        ExpectView(w, makerName, "1: Brenvik uploaded a new db version", "-98", "-",
                   {IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL, IDC_SHARE_VERSION});
    });
    EXPECT_TRUE(startBoxes.empty()); // what waited is the maker's already
    RecordStates();
    ExpectPriceSlots(1, "-98");
    EXPECT_EQ(m_maker.Price(8), "88.5");
    EXPECT_EQ(BlobPrice(m_env.Scratch().Path(), RowKey(1) + "-98", 8), 88.5);
    EXPECT_FALSE(fs::is_empty(m_maker.File("Backup")));
    EXPECT_EQ(m_smtp.Messages().size(), 1u); // the maker's upload mails nobody

    // The company shares the maker's version with its users and asks for a change.
    startBoxes = m_company.Run([&](CMainWindow& w) {
        w.SignIn(m_company.File("Prezzi.mdb"));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        ExpectView(w, companyName, "1: Brenvik uploaded a new db version", "-99", "-",
                   {IDC_SEND_REQUEST, IDC_SHARE_VERSION});
        EXPECT_FALSE(w.Enabled(IDC_IMPORT_FROM_FTP));
        w.Click(IDC_SHARE_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{"At the end of the operation this version ofPrezzi.mdb will "
                                                       "be available to all users. Do you want proceed?",
                                                       kUploaded}));
        // A negative stored version is shared as 0; the database still holds its own version.
        ExpectView(w, companyName, "1: Brenvik uploaded a new db version", "-99", "0",
                   {IDC_SEND_REQUEST, IDC_SHARE_VERSION});
        w.Click(IDC_SEND_REQUEST);
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{"Request sent!"});
        EXPECT_FALSE(w.Enabled(IDC_SEND_REQUEST));
    });
    EXPECT_TRUE(startBoxes.empty()); // state 1 waits for nobody
    RecordStates();
    ExpectPriceSlots(1, "-98");
    const auto published = CStoragePeek::Query("VERSIONIDB", "PartitionKey eq '" + kCode + "'");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]["Db"], "Prezzi.mdb");
    EXPECT_EQ(published[0]["versione"], "0");
    EXPECT_EQ(published[0]["blobPrezzi"], RowKey(1) + "0");
    EXPECT_EQ(published[0]["blobCS"], RowKey(2) + "0");
    EXPECT_EQ(published[0]["blobCamereM"], RowKey(3) + "0");
    EXPECT_EQ(CCostFixture::OpenExisting(m_company.File("Prezzi.mdb"), kPrezziKey)
                  .QueryRows("SELECT VERSIONE, BLOBPREZZI, BLOBCSTRUTTURA, BLOBCAMERA FROM [VERSIONI TABELLE]"),
              (std::vector<std::vector<std::string>>{{"0", RowKey(1) + "0", RowKey(2) + "0", RowKey(3) + "0"}}));
    // The database version keeps its first parts and ends in the shared version.
    EXPECT_EQ(m_company.PriceDb("SELECT VERSIONE FROM VERSIONE"), "2.7.0");
    const auto statuses = CStoragePeek::Query("STATUSIDREMOTEOFFER", "PartitionKey eq '" + kCode + "'");
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0]["cliente"], "SCAMBIO");
    EXPECT_EQ(statuses[0]["riferimento"], "0");
    EXPECT_EQ(statuses[0]["messaggio"], " - Prezzi.mdb - vers: 0");
    EXPECT_EQ(statuses[0]["idunivoco"], 999);
    EXPECT_EQ(statuses[0]["RowKey"].get<std::string>().substr(0, 6), "010999");
    mails = m_smtp.Messages();
    ASSERT_EQ(mails.size(), 2u);
    ExpectMail(mails[1], std::string("Richiesta modifica db ") + kCompanyName,
               std::string(kCompanyName) + "Richiesta modifica db: PrezziPrezzi.mdb");

    // Another program of the maker offers the version to the company's users: state 0.
    for (int slot = 1; slot <= 3; ++slot)
        CStoragePeek::Merge(
            "SCAMBIODB",
            {{"PartitionKey", kCode}, {"RowKey", RowKey(slot)}, {"bloccato", 0}, {"bloccato@odata.type", "Edm.Int32"}});
    RecordStates();
    ExpectPriceSlots(0, "-98");

    // The company takes it with one question (its workbooks carry the maker's database version,
    // which the whole version brings), applies its master costs and changes a price of its own.
    startBoxes = m_company.Run([&](CMainWindow& w) {
        w.SignIn(m_company.File("Prezzi.mdb"));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        ExpectView(w, companyName, "0: Download available", "-99", "0", {IDC_DOWNLOAD_LAST_VERSION});
        EXPECT_FALSE(w.Enabled(IDC_IMPORT_FROM_FTP));
        w.Click(IDC_DOWNLOAD_LAST_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kDownloadQuestion, kImported}));
        ExpectView(w, companyName, "3: In use", "-98", "0",
                   {IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL, IDC_UPLOAD_NEW_VERSION});
        RecordStates();
        ExpectPriceSlots(3, "-98");
        EXPECT_EQ(m_company.PriceTables(), m_maker.PriceTables());
        EXPECT_EQ(m_company.Price(8), "88.5"); // the maker's change
        EXPECT_TRUE(fs::is_empty(m_company.File("Download")));

        w.Click(IDC_IMPORT_FROM_FTP);
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{"Costs import from SAP completed\n"
                                                      "AHU_MAT_SAPTOBRENVIK_20261213.csv: 1 of 1 prices applied."});
        ChangePrice(m_company, w, 11, 55.25);
    });
    EXPECT_EQ(startBoxes, std::vector<wxString>{kWaiting});
    EXPECT_EQ(m_company.Price(5), "19.9");
    EXPECT_EQ(m_company.Price(11), "55.25");
    EXPECT_TRUE(fs::exists(m_ftp.Local("/done/AHU_MAT_SAPTOBRENVIK_20261213.csv")));
    EXPECT_FALSE(fs::exists(m_ftp.Local("/in/AHU_MAT_SAPTOBRENVIK_20261213.csv")));

    // The company uploads on a line that stalls the component table's workbook: two tables go up,
    // the window shows the mixed state and lets the company send the rest. No notice yet.
    {
        cloudtest::CScopedEnv stall("VARNHOLT_NET_STALL_SECONDS", "1");
        CStallProxy blobs(CAzurite::BlobEndpoint(),
                          std::string("PUT /") + CAzurite::AccountName + "/scambiodb/" + RowKey(2));
        cloudtest::CHttpsFront::Options options;
        options.blobEndpoint = blobs.Host();
        fs::create_directories(m_env.Scratch().File("slow-line"));
        cloudtest::CHttpsFront slowLine(m_env.Scratch().File("slow-line"), options);
        startBoxes = m_company.Run([&](CMainWindow& w) {
            w.SignIn(m_company.File("Prezzi.mdb"));
            EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
            w.Click(IDC_UPLOAD_NEW_VERSION);
            const auto shown = w.NewBoxes();
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0], kUploadQuestion);
            EXPECT_TRUE(shown[1].StartsWith("Error!!\n\nNot uploaded:\nComponenti Struttura: the transfer stalled"))
                << shown[1];
            ExpectView(w, companyName, mixed, "-97/-98/-97", "0", {IDC_UPLOAD_NEW_VERSION});
        });
    }
    EXPECT_TRUE(startBoxes.empty());
    RecordStates();
    EXPECT_EQ(m_smtp.Messages().size(), 2u);

    // The maker is not told of a version, nor given part of one.
    const auto makerHolds = m_maker.PriceTables();
    startBoxes = m_maker.Run([&](CMainWindow& w) {
        w.SignIn(m_maker.File(m_maker.m_prezzi));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        ExpectView(w, makerName, mixed, "-98", "0", workbooks);
        w.Press(IDC_DOWNLOAD_LAST_VERSION);
        const auto shown = w.NewBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].StartsWith("You do not have the rights to download latest version of Prezzi.mdb\n"));
        EXPECT_TRUE(shown[0].EndsWith("\nComponenti Struttura 3: In use")) << shown[0];
    });
    EXPECT_TRUE(startBoxes.empty());
    RecordStates();
    EXPECT_EQ(m_maker.PriceTables(), makerHolds);

    // The company starts again and sends the rest: the whole database is shared, with one notice.
    startBoxes = m_company.Run([&](CMainWindow& w) {
        w.SignIn(m_company.File("Prezzi.mdb"));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        ExpectView(w, companyName, mixed, "-97/-98/-97", "0", {IDC_UPLOAD_NEW_VERSION});
        w.Click(IDC_UPLOAD_NEW_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kUploadQuestion, kUploaded}));
        ExpectView(w, companyName, "4: Shared", "-97", "0", none);
    });
    EXPECT_TRUE(startBoxes.empty());
    RecordStates();
    ExpectPriceSlots(4, "-97");
    EXPECT_EQ(BlobPrice(m_env.Scratch().Path(), RowKey(1) + "-97", 11), 55.25);
    EXPECT_EQ(BlobPrice(m_env.Scratch().Path(), RowKey(1) + "-97", 8), 88.5);
    EXPECT_EQ(BlobPrice(m_env.Scratch().Path(), RowKey(1) + "-97", 5), 19.9);
    mails = m_smtp.Messages();
    ASSERT_EQ(mails.size(), 3u);
    ExpectMail(mails[2], noticeSubject, notice);

    // The maker is told now, and takes the whole version.
    startBoxes = m_maker.Run([&](CMainWindow& w) {
        w.SignIn(m_maker.File(m_maker.m_prezzi));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        w.Click(IDC_DOWNLOAD_LAST_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kDownloadQuestion, kImported}));
        ExpectView(w, makerName, "2: Locked by brenvik", "-97", "0",
                   {IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL, IDC_UPLOAD_NEW_VERSION});
    });
    EXPECT_EQ(startBoxes, std::vector<wxString>{kWaiting});
    RecordStates();
    EXPECT_EQ(m_maker.PriceTables(), m_company.PriceTables());
    EXPECT_EQ(m_maker.Price(5), "19.9");
    EXPECT_EQ(m_maker.Price(8), "88.5");
    EXPECT_EQ(m_maker.Price(11), "55.25");
    EXPECT_TRUE(fs::is_empty(m_maker.File("Download")));

    // Each slot went through the whole cycle: company upload, maker's failed download and its
    // retry with an upload, the share (no change), the outside offer, company download, its
    // partial upload (the component table stays the company's), the maker's refused download,
    // the company's retry, the maker's download.
    const std::vector<std::string> cycle{"none", "4", "2", "1", "1", "0", "3", "4", "4", "4", "2"};
    const std::vector<std::string> componentCycle{"none", "4", "2", "1", "1", "0", "3", "3", "3", "4", "2"};
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(m_history[slot], slot == 2 ? componentCycle : cycle) << "slot " << slot;
}

// Two workstations of the company and the maker. The exchange knows companies, not workstations:
// each workstation's database says which version it holds, so the one that did not take the
// version (the loser of a download, a second workstation that never took part) is offered the
// download, never the upload that would send its older tables over the version taken.
TEST_F(TwoWorkstations, ASecondCompanyWorkstationTakesTheVersionBeforeItCanPublish)
{
    const wxString companyName = wxString::FromUTF8(kCompanyName);
    const std::string pendingState = "3: In use (download pending: \"Download last version\" finishes it)";

    // The second workstation: the company's settings and a database of its own, older than the
    // first one's (other component prices).
    CWorkstation second{m_env.Scratch().File("company-2"), false};
    fs::copy_file(m_company.File("config.cfg"), second.File("config.cfg"));
    {
        CCostFixture older(second.File("Prezzi.mdb"), CostSchema::Prezzi, kPrezziKey);
        older.AddSampleData(kSampleRows);
        older.Exec("UPDATE [COMPONENTI STRUTTURA] SET PREZZO = PREZZO + 300;");
    }

    // The first workstation publishes; the maker takes it, changes a price and sends it back; the
    // design program's release offers it to the company.
    m_company.Run([&](CMainWindow& w) {
        w.SignIn(m_company.File("Prezzi.mdb"));
        w.Press(IDC_UPLOAD_NEW_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kSignedIn, kUploadQuestion, kUploaded}));
    });
    m_maker.Run([&](CMainWindow& w) {
        w.SignIn(m_maker.File(m_maker.m_prezzi));
        w.Click(IDC_DOWNLOAD_LAST_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kSignedIn, kDownloadQuestion, kImported}));
        ChangePrice(m_maker, w, 8, 77.25);
        w.Click(IDC_UPLOAD_NEW_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kUploadQuestion, kUploaded}));
    });
    for (int slot = 1; slot <= 3; ++slot)
        CStoragePeek::Merge(
            "SCAMBIODB",
            {{"PartitionKey", kCode}, {"RowKey", RowKey(slot)}, {"bloccato", 0}, {"bloccato@odata.type", "Edm.Int32"}});
    ExpectPriceSlots(0, "-98");

    // Both company workstations see the offer; the first one takes it.
    m_company.Run([&](CMainWindow& w) {
        w.SignIn(m_company.File("Prezzi.mdb"));
        w.Click(IDC_DOWNLOAD_LAST_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kSignedIn, kDownloadQuestion, kImported}));
        ExpectView(w, companyName, "3: In use", "-98", "-",
                   {IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL, IDC_UPLOAD_NEW_VERSION});
    });
    ExpectPriceSlots(3, "-98");

    // The second one lost that race: it is told that the version was taken and may finish the
    // download; its upload would have sent its older tables over the maker's price.
    const auto blobBefore = CStoragePeek::Blob("scambiodb", RowKey(2) + "-98");
    second.Run([&](CMainWindow& w) {
        w.SignIn(second.File("Prezzi.mdb"));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        ExpectView(w, companyName, pendingState, "-", "-", {IDC_DOWNLOAD_LAST_VERSION});
        w.Press(IDC_UPLOAD_NEW_VERSION);
        const auto refused = w.NewBoxes();
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_TRUE(refused[0].StartsWith("Unable to complete the operation\n\nThe exchange holds a newer version of "
                                          "Prezzi.mdb than this database, so nothing is uploaded. \"Download last "
                                          "version\" brings it first:\nPrezzi: version -98 (this database holds no "
                                          "version of the exchange)"))
            << refused[0];
        ExpectPriceSlots(3, "-98");
        EXPECT_EQ(CStoragePeek::Blob("scambiodb", RowKey(2) + "-98"), blobBefore);

        w.Click(IDC_DOWNLOAD_LAST_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kDownloadQuestion, kImported}));
        ExpectView(w, companyName, "3: In use", "-98", "-",
                   {IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL, IDC_UPLOAD_NEW_VERSION});
    });
    EXPECT_EQ(second.PriceTables(), m_company.PriceTables());
    EXPECT_EQ(second.Price(8), "77.25");
    ExpectPriceSlots(3, "-98");

    // Now it holds the version and publishes a change of its own; the first workstation, whose
    // database is older than the exchange again, cannot publish over it.
    second.Run([&](CMainWindow& w) {
        w.SignIn(second.File("Prezzi.mdb"));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        ChangePrice(second, w, 11, 66.5);
        w.Click(IDC_UPLOAD_NEW_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kUploadQuestion, kUploaded}));
    });
    ExpectPriceSlots(4, "-97");
    m_company.Run([&](CMainWindow& w) {
        w.SignIn(m_company.File("Prezzi.mdb"));
        EXPECT_EQ(w.NewBoxes(), std::vector<wxString>{kSignedIn});
        ExpectView(w, companyName, "4: Shared", "-98", "-", {});
    });

    // The maker takes the second workstation's version whole.
    m_maker.Run([&](CMainWindow& w) {
        w.SignIn(m_maker.File(m_maker.m_prezzi));
        w.Click(IDC_DOWNLOAD_LAST_VERSION);
        EXPECT_EQ(w.NewBoxes(), (std::vector<wxString>{kSignedIn, kDownloadQuestion, kImported}));
    });
    EXPECT_EQ(m_maker.PriceTables(), second.PriceTables());
    EXPECT_EQ(m_maker.Price(11), "66.5");
    EXPECT_EQ(m_maker.Price(8), "77.25");
}
