// The download, share and change-request buttons of the main dialog, on real cost databases,
// against the run's storage emulator (behind a TLS front, as the manager's own table clients
// speak HTTPS) and a local SMTP server, on the maker's and on a company's workstation. The other
// workstation's part is played by a second cloud manager or written into the storage directly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/textctrl.h>

#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "cloud/cloudtestenv.h"
#include "cloud/supportaddress.h"
#include "core/runtempdir.h"
#include "costdata/costtables.h"
#include "costdata/costworkbook.h"
#include "support/costfixture.h"
#include "support/smtptestserver.h"
#include "support/stallproxy.h"
#include "support/storagepeek.h"
#include "support/varnholtdlgtesting.h"

using namespace cloudtest;

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kPrezziKey = "pz-key";
const char* const kMacchineKey = "mc-key";
const char* const kQuestion = "New version avaiable, download it ?";
const char* const kImported = "New version succesfully imported on the database!";
const char* const kDownloadError = "An error occurred";
const char* const kRequestNotSent = "Request not sent! The mail could not be delivered; please try again later.";

/// One box as the tests compare it: its text and its flags in hex.
std::string Shown(const wxString& text, unsigned flags)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02x", flags);
    return text.utf8_string() + " [" + hex + "]";
}

/// Records every message box; answers questions with m_answer and calls m_onBox first.
class CBoxes
{
public:
    CBoxes()
        : m_previous(SetMessageBoxHandler([this](const MessageBoxRequest& request) {
              m_shown.push_back(Shown(request.text, request.flags));
              if (m_onBox)
                  m_onBox(request);
              return (request.flags & MB_TYPEMASK) == MB_YESNO ? m_answer : IDOK;
          }))
    {
    }
    ~CBoxes() { SetMessageBoxHandler(std::move(m_previous)); }
    CBoxes(const CBoxes&) = delete;
    CBoxes& operator=(const CBoxes&) = delete;

    /// @return the boxes shown since the last call
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken(m_shown.begin() + static_cast<long>(m_taken), m_shown.end());
        m_taken = m_shown.size();
        return taken;
    }

    int m_answer = IDYES;
    std::function<void(const MessageBoxRequest&)> m_onBox;

private:
    MessageBoxHandler m_previous;
    std::vector<std::string> m_shown;
    size_t m_taken = 0;
};

/// What each slot's table holds in the column that the tests change in the other workstation's copy.
const char* const kSlotQueries[] = {
    "",
    "SELECT IDPrezzo, Prezzo FROM PREZZI ORDER BY 1",
    "SELECT CODICE, PREZZO FROM [COMPONENTI STRUTTURA] ORDER BY 1",
    "SELECT [ID SERRANDA], [200] FROM [PREZZI CAMERA DI MISCELA] ORDER BY 1",
    "SELECT IDLAMIERA, EXTRA FROM LAMIERATI ORDER BY 1",
    "SELECT IDFORO, PASSO FROM [FORI PER LAMIERE] ORDER BY 1",
    "SELECT idLEN, INCREMENTO FROM [INFO LEN SEZIONI] ORDER BY 1",
};

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/**
 * A working folder (current directory) with the templates, "Backup" and "Download", this
 * workstation's price and machine databases and the other workstation's copies ("src/"), whose
 * values differ; the application's cloud manager connected to the emulator for a company of
 * the test's own, a second manager for the other workstation, and the main dialog open.
 */
class CloudCommands : public testing::Test
{
protected:
    CloudCommands()
    {
        CCloudTestEnv::WriteDevAzureCfg();
        // Made before a derived fixture reroutes the storage: the other side is not disturbed.
        m_other = m_env.ConnectedManager();
    }

    void SetUp() override
    {
        fs::create_directory(File("Backup"));
        fs::create_directory(File("Download"));
        fs::create_directory(File("Excel"));
        fs::create_directory(File("src"));
        for (const auto& entry : fs::directory_iterator(std::string(VARNHOLT_SOURCE_DIR) + "/Excel"))
            fs::copy_file(entry.path(), fs::path(File("Excel")) / entry.path().filename());
        for (const char* folder : {"", "src/"})
        {
            CCostFixture(File(std::string(folder) + "Prezzi.mdb"), CostSchema::Prezzi, kPrezziKey).AddSampleData(6);
            CCostFixture(File(std::string(folder) + "Macchine.mdb"), CostSchema::Macchine, kMacchineKey)
                .AddSampleData(5);
        }
        CCostFixture::OpenExisting(File("src/Prezzi.mdb"), kPrezziKey)
            .Exec("UPDATE PREZZI SET Prezzo = Prezzo + 100; UPDATE [COMPONENTI STRUTTURA] SET PREZZO = PREZZO + 100;"
                  "UPDATE [PREZZI CAMERA DI MISCELA] SET [200] = [200] + 100");
        CCostFixture::OpenExisting(File("src/Macchine.mdb"), kMacchineKey)
            .Exec("UPDATE LAMIERATI SET EXTRA = EXTRA + 100; UPDATE [FORI PER LAMIERE] SET PASSO = PASSO || 'x';"
                  "UPDATE [INFO LEN SEZIONI] SET INCREMENTO = INCREMENTO + 50");

        m_app.m_cloudManager.Init();
        ASSERT_TRUE(m_app.m_cloudManager.m_table.m_bConnected);
        m_app.m_cloudManager.SetCompany(m_env.Company());
        m_app.m_strPrezziPassword = wxString::FromUTF8(kPrezziKey);
        m_app.m_strMacchinePassword = wxString::FromUTF8(kMacchineKey);
        m_app.m_strCompanyName = wxString::FromUTF8("Climatizzazione Citt\xC3\xA0");
        CScriptedModalRun run([](CDialogEx&) {});
        m_dlg.DoModal();
    }

    std::string File(const std::string& name) const { return m_env.Scratch().File(name); }
    std::string Code() const { return m_env.CompanyCode(); }
    std::string RowKey(int slot) const { return wxString::Format("%05d%03d", m_env.Company(), slot).utf8_string(); }

    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_dlg.FindWindow(id));
        m_dlg.GetEventHandler()->SafelyProcessEvent(click);
    }

    /// Signs in through the dialog, as the user does, to this workstation's database.
    void SignIn(bool prices)
    {
        static_cast<wxTextCtrl*>(m_dlg.FindWindow(IDC_DATABASE_PATH))
            ->ChangeValue(wxString::FromUTF8(File(prices ? "Prezzi.mdb" : "Macchine.mdb")));
        Click(IDC_SIGN_IN);
        ASSERT_TRUE(Inside(m_dlg).m_costDb.IsOpen());
        m_boxes.Take();
    }

    /// @return the rows of a slot's checked column, here or in the other workstation's copy
    std::vector<std::vector<std::string>> Rows(int slot, bool other = false) const
    {
        const bool prices = slot <= 3;
        const std::string db = (other ? "src/" : "") + std::string(prices ? "Prezzi.mdb" : "Macchine.mdb");
        return CCostFixture::OpenExisting(File(db), prices ? kPrezziKey : kMacchineKey).QueryRows(kSlotQueries[slot]);
    }

    /// Writes a slot's workbook from the other workstation's copy, as its upload does; call
    /// before signing in (the dialog's own connection is used for the loads).
    std::string WriteSlotWorkbook(int slot)
    {
        const bool prices = slot <= 3;
        const int type = slot - 1;
        EXPECT_TRUE(Inside(m_dlg).m_costDb.Open(wxString::FromUTF8(File(prices ? "src/Prezzi.mdb" : "src/Macchine.mdb")),
                                        wxString::FromUTF8(prices ? kPrezziKey : kMacchineKey)));
        Inside(m_dlg).m_nTableType = type;
        if (slot == 1)
            m_dlg.LoadPrices(true);
        else if (slot == 2)
            m_dlg.LoadComponentPrices(true);
        else if (slot == 3)
            m_dlg.LoadMixtureChambersPrices(true);
        else
            m_dlg.LoadCurrentTable();
        if (Inside(m_dlg).m_costDb.m_session.InTransaction())
            Inside(m_dlg).m_costDb.m_session.Commit(false, XACTTC_SYNC, 0);
        const std::string path = File("out" + std::to_string(slot) + ".xlsx");
        CCostWorkbook workbook;
        workbook.m_strOutputPath = wxString::FromUTF8(path);
        EXPECT_TRUE(workbook.PrepareFile(true, type));
        workbook.LoadOutput();
        workbook.ExportTable(Inside(m_dlg).m_costDb.GetDbVersion(), type, Inside(m_dlg).m_arPrices, Inside(m_dlg).m_arComponentPrices,
                             Inside(m_dlg).m_arMixtureChambersPrices, Inside(m_dlg).m_arLamierati, Inside(m_dlg).m_arFori, Inside(m_dlg).m_arLenSezioni,
                             Inside(m_dlg).m_arPCarico, Inside(m_dlg).m_arAtt, Inside(m_dlg).m_arEurovent);
        workbook.Save(true);
        workbook.ReleaseBook();
        Inside(m_dlg).m_costDb.Close();
        return path;
    }

    /**
     * Puts a version of a slot into the exchange: the blob (a workbook of the other copy, or the
     * given bytes, or none) and the entity in @p state with @p versione.
     */
    void Offer(int slot, int state, const std::string& versione, const std::string* bytes = nullptr, bool blob = true)
    {
        if (blob)
        {
            std::string path = File("blob.bin");
            if (bytes != nullptr)
                WriteFileBytes(path, *bytes);
            else
                path = WriteSlotWorkbook(slot);
            ASSERT_TRUE(m_other->UploadBlob(wxString::FromUTF8(path), wxString::FromUTF8(RowKey(slot) + versione),
                                            wxS("scambiodb")));
        }
        const CostTableInfo& table = kCostTables[slot - 1];
        CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", Code()},
                                           {"RowKey", RowKey(slot)},
                                           {"NomeDB", table.databaseFile},
                                           {"Tabella", table.cloudLabel},
                                           {"TipoTabella", slot},
                                           {"bloccato", state},
                                           {"nomefile", "Download/AHU_Costs" + std::to_string(slot) + ".xlsx"},
                                           {"versione", versione},
                                           {"blobname", RowKey(slot) + versione}});
    }

    /// @return the slot's exchange state; -1 when it has no entity
    int State(int slot) const
    {
        const auto entity = CStoragePeek::Entity("SCAMBIODB", Code(), RowKey(slot));
        return entity ? (*entity)["bloccato"].get<int>() : -1;
    }

    bool Downloaded(int slot) const { return fs::exists(File("Download/AHU_Costs" + std::to_string(slot) + ".xlsx")); }
    bool Enabled(int id) { return m_dlg.FindWindow(id)->IsThisEnabled(); }
    wxString Label(int id) { return m_dlg.FindWindow(id)->GetLabel(); }

    CCloudTestEnv m_env;
    CHttpsFront m_front{m_env.Scratch().Path()};
    std::unique_ptr<CCloudManager> m_other;
    CBoxes m_boxes;
    CVarnholtApp m_app;
    CVarnholtDlg m_dlg;
};
} // namespace

// The company uploaded all three price tables; the maker is asked once, and the three workbooks
// are fetched, imported without their own messages, deleted, and the slots locked by the maker.
TEST_F(CloudCommands, MakerDownloadsEveryWaitingPriceTableWithOneQuestionAndOneMessage)
{
    m_app.m_bAdmin = true;
    for (int slot = 1; slot <= 3; ++slot)
    {
        const CostTableInfo& table = kCostTables[slot - 1];
        ASSERT_EQ(m_other->UploadExchange(wxString::FromUTF8(table.databaseFile), wxString::FromUTF8(table.cloudLabel),
                                          slot, wxString::FromUTF8(WriteSlotWorkbook(slot)), wxS("5"), false),
                  0);
        ASSERT_NE(Rows(slot), Rows(slot, true));
    }
    SignIn(true);
    EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("4: Shared"));
    // All three imports fall in one second: the backup must still be the database before the download.
    Inside(m_dlg).m_backupClock = [] { return wxDateTime(9, wxDateTime::Mar, 2021, 14, 5, 7); };
    // The three price tables' checked columns of a database, after its integrity check.
    const auto priceTables = [&](const std::string& path) {
        auto db = CCostFixture::OpenExisting(path, kPrezziKey);
        std::vector<std::vector<std::vector<std::string>>> tables{{{db.QueryText("PRAGMA integrity_check")}}};
        for (int slot = 1; slot <= 3; ++slot)
            tables.push_back(db.QueryRows(kSlotQueries[slot]));
        return tables;
    };
    const auto beforeDownload = priceTables(File("Prezzi.mdb"));
    // The database cannot be signed out of while its tables are being replaced.
    bool signOutDuringCommand = true;
    m_boxes.m_onBox = [&](const MessageBoxRequest&) { signOutDuringCommand = Enabled(IDC_SIGN_OUT); };

    Click(IDC_DOWNLOAD_LAST_VERSION);

    EXPECT_FALSE(signOutDuringCommand);

    EXPECT_EQ(m_boxes.Take(), (std::vector<std::string>{Shown(kQuestion, MB_YESNO | MB_ICONEXCLAMATION),
                                                        Shown(kImported, MB_ICONINFORMATION)}));
    for (int slot = 1; slot <= 3; ++slot)
    {
        EXPECT_EQ(Rows(slot), Rows(slot, true)) << slot;
        EXPECT_FALSE(Downloaded(slot)) << slot;
        EXPECT_EQ(State(slot), 2) << slot;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(File("Backup")), fs::directory_iterator()), 1);
    EXPECT_TRUE(priceTables(File("Backup/Prezzi.mdb--2021-3-9--14-5-7.mdb")) == beforeDownload)
        << "the backup is not the database as it was before the download";
    EXPECT_TRUE(Inside(m_dlg).m_strExcelPath.empty());
    EXPECT_TRUE(Enabled(IDC_SIGN_OUT));
    EXPECT_FALSE(Inside(m_dlg).m_costDb.m_session.InTransaction());
    EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("2: Locked by brenvik"));
    EXPECT_TRUE(Enabled(IDC_UPLOAD_NEW_VERSION));
}

// The upload and the download keep Sign Out disabled while they run and give it back on every way
// out, an exception included; a Sign Out that was disabled before stays so.
TEST_F(CloudCommands, SignOutIsHeldForTheCommandsLengthAndGivenBackWhenItThrows)
{
    struct Thrown
    {
    };
    const std::pair<const char*, void (CVarnholtDlg::*)()> commands[] = {
        {"download", &CVarnholtDlg::OnBnClickedDownloadLastVersion},
        {"upload", &CVarnholtDlg::OnBnClickedUploadNewVersion},
    };
    SignIn(true);
    for (const auto& [name, command] : commands)
    {
        SCOPED_TRACE(name);
        for (const bool enabledBefore : {true, false})
        {
            m_dlg.FindWindow(IDC_SIGN_OUT)->Enable(enabledBefore);
            std::vector<bool> signOutAtBoxes;
            m_boxes.m_onBox = [&](const MessageBoxRequest&) {
                signOutAtBoxes.push_back(Enabled(IDC_SIGN_OUT));
                throw Thrown{};
            };
            EXPECT_THROW((m_dlg.*command)(), Thrown);
            m_boxes.m_onBox = nullptr;
            EXPECT_EQ(signOutAtBoxes, std::vector<bool>{false}) << "the command showed no box";
            EXPECT_EQ(Enabled(IDC_SIGN_OUT), enabledBefore);
            m_boxes.Take();
        }
    }
}

// A company is never given part of a version: while one machine table is still the maker's and
// three have no entity, nothing is fetched and the message names them; once all six are offered,
// all six are fetched and imported.
TEST_F(CloudCommands, CompanyIsNeverGivenPartOfAVersion)
{
    m_app.m_bAdmin = false;
    Offer(4, 0, "12");
    Offer(5, 1, "3");
    Offer(6, 0, "8");
    SignIn(false);
    EXPECT_FALSE(Enabled(IDC_DOWNLOAD_LAST_VERSION));
    EXPECT_TRUE(Label(IDC_CLOUD_STATE).StartsWith(wxS("Mixed: Metal sheet 0: Download available, Additional cutout 1:")));
    const auto before = ReadFileBytes(File("Macchine.mdb"));

    Click(IDC_DOWNLOAD_LAST_VERSION);

    EXPECT_EQ(m_boxes.Take(),
              std::vector<std::string>{Shown("You do not have the rights to download latest version of Macchine.mdb\n\n"
                                             "Not every table of the database waits for this workstation, so nothing "
                                             "is downloaded. These tables do not wait:\n"
                                             "Additional cutout 1: Brenvik uploaded a new db version\n"
                                             "Pressure drops -\nAttenuations -\nModel box Eurovent -",
                                             MB_OK)});
    EXPECT_EQ(ReadFileBytes(File("Macchine.mdb")), before);
    EXPECT_EQ(State(4), 0);
    EXPECT_EQ(State(5), 1);
    EXPECT_EQ(State(6), 0);
    EXPECT_TRUE(fs::is_empty(File("Download")));

    // The maker releases the rest: the whole version comes.
    Click(IDC_SIGN_OUT);
    CStoragePeek::Merge("SCAMBIODB", {{"PartitionKey", Code()}, {"RowKey", RowKey(5)}, {"bloccato", 0},
                                      {"bloccato@odata.type", "Edm.Int32"}});
    for (int slot = 7; slot <= 9; ++slot)
        Offer(slot, 0, "2");
    SignIn(false);
    EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("0: Download available"));

    Click(IDC_DOWNLOAD_LAST_VERSION);

    EXPECT_EQ(m_boxes.Take(), (std::vector<std::string>{Shown(kQuestion, MB_YESNO | MB_ICONEXCLAMATION),
                                                        Shown(kImported, MB_ICONINFORMATION)}));
    for (int slot = 4; slot <= 6; ++slot)
        EXPECT_EQ(Rows(slot), Rows(slot, true)) << slot;
    for (int slot = 4; slot <= 9; ++slot)
        EXPECT_EQ(State(slot), 3) << slot;
    EXPECT_TRUE(fs::is_empty(File("Download")));
    EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("3: In use"));
    EXPECT_TRUE(Enabled(IDC_IMPORT_FROM_EXCEL));
}

// The download asks once, for the whole database; an answer of No fetches nothing. A database
// whose first slot (or any other) does not wait (a version of "0" counts as nothing) is refused
// with the message that names the tables that do not wait, and nothing is fetched.
TEST_F(CloudCommands, DownloadAsksOnceAndOnlyForAWholeVersion)
{
    struct Case
    {
        const char* name;
        bool prices;
        const char* firstVersion; ///< nullptr: no entity in the first slot
        int answer;
        std::string box;
    };
    const std::string rights = "You do not have the rights to download latest version of ";
    const std::string notWhole =
        "\n\nNot every table of the database waits for this workstation, so nothing is downloaded. These tables do "
        "not wait:\n";
    const Case cases[] = {
        {"answer No", true, "4", IDNO, Shown(kQuestion, MB_YESNO | MB_ICONEXCLAMATION)},
        {"first slot empty", true, nullptr, IDYES, Shown(rights + "Prezzi.mdb" + notWhole + "Prezzi -", MB_OK)},
        {"first slot at version 0", true, "0", IDYES,
         Shown(rights + "Prezzi.mdb" + notWhole + "Prezzi 4: Shared", MB_OK)},
        {"machine database", false, nullptr, IDYES,
         Shown(rights + "Macchine.mdb" + notWhole +
                   "Metal sheet -\nPressure drops -\nAttenuations -\nModel box Eurovent -",
               MB_OK)},
    };
    m_app.m_bAdmin = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh company for each case, on both workstations.
        const int company = CCloudTestEnv::NewCompany();
        m_app.m_cloudManager.SetCompany(company);
        m_other->SetCompany(company);
        const int first = c.prices ? 1 : 4;
        const auto key = [&](int slot) { return wxString::Format("%05d%03d", company, slot).utf8_string(); };
        for (int slot = first; slot <= first + 2; ++slot)
        {
            const char* versione = slot == first ? c.firstVersion : "6";
            if (versione == nullptr)
                continue;
            const std::string blob = key(slot) + versione;
            WriteFileBytes(File("blob.bin"), "workbook");
            ASSERT_TRUE(m_other->UploadBlob(wxS("blob.bin"), wxString::FromUTF8(blob), wxS("scambiodb")));
            CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", std::to_string(company)},
                                               {"RowKey", key(slot)},
                                               {"NomeDB", kCostTables[slot - 1].databaseFile},
                                               {"bloccato", 4},
                                               {"versione", versione},
                                               {"blobname", blob}});
        }
        SignIn(c.prices);
        const std::string before = ReadFileBytes(File(c.prices ? "Prezzi.mdb" : "Macchine.mdb"));
        m_boxes.m_answer = c.answer;

        Click(IDC_DOWNLOAD_LAST_VERSION);

        EXPECT_EQ(m_boxes.Take(), std::vector<std::string>{c.box});
        EXPECT_TRUE(fs::is_empty(File("Download")));
        EXPECT_EQ(ReadFileBytes(File(c.prices ? "Prezzi.mdb" : "Macchine.mdb")), before);
        for (int slot = first; slot <= first + 2; ++slot)
        {
            const auto entity = CStoragePeek::Entity("SCAMBIODB", std::to_string(company), key(slot));
            if (entity)
            {
                EXPECT_EQ((*entity)["bloccato"].get<int>(), 4) << slot;
            }
        }
        Click(IDC_SIGN_OUT);
    }
}

// A version whose blob is gone from the storage can never be fetched: the download says so and
// offers to hand the database back to the side that uploaded it, which can upload it again. The
// pending state comes from the storage, not from the workbooks on the disk.
TEST_F(CloudCommands, AVersionGoneFromTheStorageIsHandedBackToItsUploader)
{
    m_app.m_bAdmin = true;
    Offer(1, 4, "7");
    Offer(2, 4, "7", nullptr, false);
    Offer(3, 4, "7");
    SignIn(true);
    EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("4: Shared"));
    const std::string before = ReadFileBytes(File("Prezzi.mdb"));
    const std::string pending = "Download/Pending/" + Code() + "/AHU_Costs";
    const std::string told = "The latest version of Prezzi.mdb cannot be downloaded: the storage no longer has it "
                             "whole.\nComponenti Struttura: version 7 (the storage answered 404 BlobNotFound)\n\nHand "
                             "Prezzi.mdb back to the company, so that it uploads its version again? This database "
                             "stays as it is.";

    // Declined: the slots fetched so far stay this side's and pending, the folder may go.
    m_boxes.m_onBox = [&](const MessageBoxRequest& request) {
        m_boxes.m_answer = wxString(request.text).StartsWith(wxS("The latest version")) ? IDNO : IDYES;
    };
    Click(IDC_DOWNLOAD_LAST_VERSION);
    EXPECT_EQ(m_boxes.Take(), (std::vector<std::string>{Shown(kQuestion, MB_YESNO | MB_ICONEXCLAMATION),
                                                        Shown(told, MB_YESNO | MB_ICONEXCLAMATION)}));
    EXPECT_EQ(ReadFileBytes(File("Prezzi.mdb")), before);
    EXPECT_EQ(State(1), 2);
    EXPECT_EQ(State(2), 4);
    EXPECT_EQ(State(3), 2);
    fs::remove_all(File("Download/Pending"));
    Click(IDC_SIGN_OUT);
    SignIn(true);
    EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("Mixed: Prezzi 2: Locked by brenvik, Componenti Struttura 4: Shared, Camere "
                                          "di miscela 2: Locked by brenvik (download pending: \"Download last version\" "
                                          "finishes it)"));
    EXPECT_TRUE(Enabled(IDC_DOWNLOAD_LAST_VERSION));
    EXPECT_FALSE(Enabled(IDC_UPLOAD_NEW_VERSION));

    // Accepted: every slot goes back to the company, which holds the version and may upload it.
    m_boxes.m_onBox = nullptr;
    m_boxes.m_answer = IDYES;
    Click(IDC_DOWNLOAD_LAST_VERSION);
    EXPECT_EQ(m_boxes.Take(), (std::vector<std::string>{Shown(kQuestion, MB_YESNO | MB_ICONEXCLAMATION),
                                                        Shown(told, MB_YESNO | MB_ICONEXCLAMATION),
                                                        Shown("Prezzi.mdb was handed back to the company.",
                                                              MB_ICONINFORMATION)}));
    for (int slot = 1; slot <= 3; ++slot)
    {
        EXPECT_EQ(State(slot), 3) << slot;
        const auto entity = CStoragePeek::Entity("SCAMBIODB", Code(), RowKey(slot));
        ASSERT_TRUE(entity.has_value());
        EXPECT_EQ((*entity)["versione"], "7") << slot;
    }
    EXPECT_EQ(ReadFileBytes(File("Prezzi.mdb")), before);
    EXPECT_FALSE(fs::exists(File(pending + "1.xlsx")));
    EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("3: In use"));
    EXPECT_FALSE(Enabled(IDC_DOWNLOAD_LAST_VERSION));
    EXPECT_FALSE(Enabled(IDC_UPLOAD_NEW_VERSION));

    // The company's workstation, whose database holds version 7, sends it again.
    const std::string workbook = WriteSlotWorkbook(2);
    EXPECT_EQ(m_other->UploadExchange(wxS("Prezzi.mdb"), wxS("Componenti Struttura"), 2, wxString::FromUTF8(workbook),
                                      wxS("7"), false),
              0)
        << m_other->GetLastFailure();
    EXPECT_EQ(State(2), 4);
}

// Without the storage the download cannot tell what waits: it says so, and why.
TEST_F(CloudCommands, DownloadWithoutTheStorageSaysSo)
{
    m_app.m_bAdmin = true;
    for (int slot = 1; slot <= 3; ++slot)
        Offer(slot, 4, "7");
    SignIn(true);
    m_app.m_cloudManager.m_table.m_bConnected = false;

    Click(IDC_DOWNLOAD_LAST_VERSION);

    EXPECT_EQ(m_boxes.Take(), std::vector<std::string>{Shown("The latest version of Prezzi.mdb cannot be downloaded: "
                                                             "the exchange in the storage cannot be read.\nthe "
                                                             "storage was not reached at start",
                                                             MB_ICONEXCLAMATION)});
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(State(slot), 4) << slot;
    EXPECT_TRUE(fs::is_empty(File("Download")));
}

namespace
{
/// Another program's read transaction on a database: while it lasts, no commit can finish.
class CReaderOf
{
public:
    CReaderOf(const std::string& path, const std::string& key) : m_db(CCostFixture::OpenExisting(path, key))
    {
        m_db.Exec("BEGIN; SELECT count(*) FROM PREZZI;");
    }
    ~CReaderOf() { End(); }
    CReaderOf(const CReaderOf&) = delete;
    CReaderOf& operator=(const CReaderOf&) = delete;

    void End()
    {
        if (m_open)
            m_db.Exec("COMMIT;");
        m_open = false;
    }

private:
    CCostFixture m_db;
    bool m_open = true;
};
} // namespace

// Another program holds the database while the download imports: the import fails as a whole,
// the user is told which tables were not imported and why, the workbooks wait where no other
// command writes, the upload refuses to publish the stale tables (also after a new sign-in), and
// the download, run again once the database is free, imports the other side's version.
TEST_F(CloudCommands, ADownloadWhoseImportFailsStaysPendingUntilItIsImported)
{
    m_app.m_bAdmin = true;
    for (int slot = 1; slot <= 3; ++slot)
        Offer(slot, 4, "7");
    SignIn(true);
    const std::string code = Code();
    const std::string pending = "Download/Pending/" + code + "/AHU_Costs";
    const auto before = std::vector<std::vector<std::vector<std::string>>>{Rows(1), Rows(2), Rows(3)};
    {
        CReaderOf reader(File("Prezzi.mdb"), kPrezziKey);

        Click(IDC_DOWNLOAD_LAST_VERSION);

        const auto shown = m_boxes.Take();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0], Shown(kQuestion, MB_YESNO | MB_ICONEXCLAMATION));
        EXPECT_EQ(shown[1], Shown("An error occurred during the committing of AHU_Costs.xlsx", MB_ICONEXCLAMATION));
        EXPECT_TRUE(shown[2].rfind("The new version of Prezzi.mdb was not imported.\nTables not imported: Prezzi, "
                                   "Componenti Struttura, Camere di miscela\nWhy: the changes could not be committed: "
                                   "database is locked",
                                   0) == 0)
            << shown[2];
        EXPECT_NE(shown[2].find("Download/Pending/" + code), std::string::npos);
        for (const std::string& box : shown)
            EXPECT_EQ(box.find(kImported), std::string::npos);
        for (int slot = 1; slot <= 3; ++slot)
        {
            EXPECT_EQ(State(slot), 2) << slot;
            EXPECT_TRUE(fs::exists(File(pending + std::to_string(slot) + ".xlsx"))) << slot;
        }
        EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("2: Locked by brenvik (download pending: \"Download last version\" finishes it)"));
        EXPECT_TRUE(Enabled(IDC_DOWNLOAD_LAST_VERSION));
        EXPECT_FALSE(Enabled(IDC_UPLOAD_NEW_VERSION));
        // Nothing may change the tables that the pending version will overwrite.
        EXPECT_FALSE(Enabled(IDC_IMPORT_FROM_EXCEL));
        EXPECT_FALSE(Enabled(IDC_EXPORT_TO_EXCEL));
        EXPECT_FALSE(Enabled(IDC_IMPORT_FROM_FTP));
        reader.End();
    }
    EXPECT_EQ((std::vector<std::vector<std::vector<std::string>>>{Rows(1), Rows(2), Rows(3)}), before);
    EXPECT_FALSE(Inside(m_dlg).m_costDb.m_session.InTransaction());

    // A new sign-in still shows it; the upload refuses to publish the database as it is.
    Click(IDC_SIGN_OUT);
    SignIn(true);
    EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("2: Locked by brenvik (download pending: \"Download last version\" finishes it)"));
    EXPECT_FALSE(Enabled(IDC_UPLOAD_NEW_VERSION));
    const std::string pendingBook = ReadFileBytes(File(pending + "1.xlsx"));
    Click(IDC_UPLOAD_NEW_VERSION);
    EXPECT_EQ(m_boxes.Take(),
              std::vector<std::string>{Shown("Unable to complete the operation\n\nThe exchange holds a newer version of "
                                             "Prezzi.mdb than this database, so nothing is uploaded. \"Download last "
                                             "version\" brings it first:\nPrezzi: version 7 (this database holds no "
                                             "version of the exchange)\nComponenti Struttura: version 7 (this database "
                                             "holds no version of the exchange)\nCamere di miscela: version 7 (this "
                                             "database holds no version of the exchange)",
                                             MB_ICONEXCLAMATION)});
    for (int slot = 1; slot <= 3; ++slot)
    {
        EXPECT_EQ(State(slot), 2) << slot;
        EXPECT_FALSE(fs::exists(File("Download/AHU_Costs" + std::to_string(slot) + ".xlsx"))) << slot;
    }
    EXPECT_EQ(ReadFileBytes(File(pending + "1.xlsx")), pendingBook);

    // What waits on the disk is damaged meanwhile: one workbook cut short, one replaced by another
    // table's workbook, one gone. Each is fetched again, since the slots are still this side's.
    WriteFileBytes(File(pending + "1.xlsx"), pendingBook.substr(0, pendingBook.size() / 2));
    fs::copy_file(File(pending + "3.xlsx"), File(pending + "2.xlsx"), fs::copy_options::overwrite_existing);
    fs::remove(File(pending + "3.xlsx"));

    // The database is free again: the download fetches what is not as fetched and imports.
    Click(IDC_DOWNLOAD_LAST_VERSION);

    EXPECT_EQ(m_boxes.Take(), (std::vector<std::string>{Shown(kQuestion, MB_YESNO | MB_ICONEXCLAMATION),
                                                        Shown(kImported, MB_ICONINFORMATION)}));
    for (int slot = 1; slot <= 3; ++slot)
    {
        EXPECT_EQ(Rows(slot), Rows(slot, true)) << slot;
        EXPECT_EQ(State(slot), 2) << slot;
    }
    EXPECT_TRUE(fs::is_empty(File("Download")));
    EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("2: Locked by brenvik"));
    EXPECT_TRUE(Enabled(IDC_UPLOAD_NEW_VERSION));
}

// A fetched workbook that cannot be read (cut in half on its way) is named with its table, its
// file and why, below the open message and in the download's own message; nothing is imported
// and the version waits to be imported.
TEST_F(CloudCommands, ADownloadedWorkbookThatCannotBeReadIsNamedWithItsTableAndWhy)
{
    m_app.m_bAdmin = true;
    const std::string whole = ReadFileBytes(WriteSlotWorkbook(2));
    const std::string half = whole.substr(0, whole.size() / 2);
    Offer(1, 4, "7");
    Offer(2, 4, "7", &half);
    Offer(3, 4, "7");
    SignIn(true);
    const std::string code = Code();
    const auto before = std::vector<std::vector<std::vector<std::string>>>{Rows(1), Rows(2), Rows(3)};

    // The storage's copy itself is damaged: the download offers to hand the database back; no.
    m_boxes.m_onBox = [&](const MessageBoxRequest& request) {
        m_boxes.m_answer = wxString(request.text).StartsWith(wxS("The latest version")) ? IDNO : IDYES;
    };
    Click(IDC_DOWNLOAD_LAST_VERSION);

    const std::string why = "Componenti Struttura (Download/Pending/" + code +
                            "/AHU_Costs2.xlsx) could not be read: the file is not an xlsx workbook (not a valid zip "
                            "archive)";
    const auto shown = m_boxes.Take();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], Shown(kQuestion, MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_TRUE(shown[1].rfind("An error occured while opening the file \"AHU_Costs.xlsx\", make sure that the path to "
                               "the file is correct!\n" +
                                   why,
                               0) == 0)
        << shown[1];
    EXPECT_TRUE(shown[2].rfind("The latest version of Prezzi.mdb cannot be downloaded: the storage no longer has "
                               "it whole.\nComponenti Struttura: version 7 cannot be read (" +
                                   why,
                               0) == 0)
        << shown[2];
    EXPECT_EQ((std::vector<std::vector<std::vector<std::string>>>{Rows(1), Rows(2), Rows(3)}), before);
    EXPECT_FALSE(Inside(m_dlg).m_costDb.m_session.InTransaction());
    EXPECT_EQ(Label(IDC_CLOUD_STATE),
              wxS("2: Locked by brenvik (download pending: \"Download last version\" finishes it)"));
    EXPECT_FALSE(Enabled(IDC_UPLOAD_NEW_VERSION));
}

// Sharing publishes the version of the database's first exchange entity (0 when there is none)
// under the blob names of the three price slots, records it in the database's version tables
// and leaves one status message keyed by the version.
TEST_F(CloudCommands, ShareRecordsTheVersionInTheCloudTheDatabaseAndTheStatusTable)
{
    struct Case
    {
        bool prices;
        bool admin;
        const char* versione; ///< of the database's exchange entity; nullptr: none
        std::string expected;
    };
    const Case cases[] = {
        {true, true, "7", "7"},
        {false, false, nullptr, "0"},
    };
    for (const Case& c : cases)
    {
        const std::string db = c.prices ? "Prezzi.mdb" : "Macchine.mdb";
        SCOPED_TRACE(db);
        const int company = CCloudTestEnv::NewCompany();
        const std::string code = std::to_string(company);
        m_app.m_cloudManager.SetCompany(company);
        m_app.m_bAdmin = c.admin;
        if (c.versione != nullptr)
            CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", code},
                                               {"RowKey", code + (c.prices ? "002" : "005")},
                                               {"NomeDB", db},
                                               {"bloccato", 1},
                                               {"versione", c.versione}});
        SignIn(c.prices);

        Click(IDC_SHARE_VERSION);

        EXPECT_EQ(m_boxes.Take(),
                  (std::vector<std::string>{Shown("At the end of the operation this version of" + db +
                                                      " will be available to all users. Do you want proceed?",
                                                  MB_YESNO | MB_ICONEXCLAMATION),
                                            Shown("Export completed!", MB_ICONINFORMATION)}));
        const std::string v = c.expected;
        const auto published = CStoragePeek::Query("VERSIONIDB", "PartitionKey eq '" + code + "'");
        ASSERT_EQ(published.size(), 1u);
        EXPECT_EQ(published[0]["Db"], db);
        EXPECT_EQ(published[0]["versione"], v);
        EXPECT_EQ(published[0]["blobPrezzi"], code + "001" + v);
        EXPECT_EQ(published[0]["blobCS"], code + "002" + v);
        EXPECT_EQ(published[0]["blobCamereM"], code + "003" + v);

        auto local = CCostFixture::OpenExisting(File(db), c.prices ? kPrezziKey : kMacchineKey);
        EXPECT_EQ(local.QueryRows("SELECT VERSIONE, BLOBPREZZI, BLOBCSTRUTTURA, BLOBCAMERA FROM [VERSIONI TABELLE]"),
                  (std::vector<std::vector<std::string>>{{v, code + "001" + v, code + "002" + v, code + "003" + v}}));
        EXPECT_EQ(local.QueryText("SELECT VERSIONE FROM VERSIONE"), "2.7." + v);

        const auto status = CStoragePeek::Entity("STATUSIDREMOTEOFFER", code, "010999" + std::string(3, ' ') + v);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ((*status)["cliente"], "SCAMBIO");
        EXPECT_EQ((*status)["riferimento"], v);
        EXPECT_EQ((*status)["messaggio"], " - Prezzi.mdb - vers: " + v);
        EXPECT_EQ((*status)["idunivoco"], 999);
        EXPECT_FALSE(status->contains("nomeutente"));
        EXPECT_EQ(CStoragePeek::Query("STATUSIDREMOTEOFFER", "PartitionKey eq '" + code + "'").size(), 1u);

        EXPECT_EQ(Label(IDC_SHARED_VERSION), wxString::FromUTF8(v));
        EXPECT_EQ(Label(IDC_LOCAL_VERSION), wxString::FromUTF8(v));
        Click(IDC_SIGN_OUT);
    }
}

// A share the user declines or the storage does not take writes nothing, locally or in the cloud.
TEST_F(CloudCommands, ShareThatIsDeclinedOrNotPublishedWritesNothing)
{
    struct Case
    {
        const char* name;
        int answer;
        bool connected;
        std::string box;
    };
    const Case cases[] = {
        {"declined", IDNO, true, Shown("Operation cancelled", MB_ICONINFORMATION)},
        {"not connected", IDYES, false, Shown("Unable to complete the operation!", MB_ICONERROR)},
    };
    SignIn(true);
    const std::string before = ReadFileBytes(File("Prezzi.mdb"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_boxes.m_answer = c.answer;
        m_app.m_cloudManager.m_table.m_bConnected = c.connected;
        Click(IDC_SHARE_VERSION);
        const auto shown = m_boxes.Take();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], c.box);
        EXPECT_EQ(ReadFileBytes(File("Prezzi.mdb")), before);
        EXPECT_TRUE(CStoragePeek::Query("VERSIONIDB", "PartitionKey eq '" + Code() + "'").empty());
        EXPECT_TRUE(CStoragePeek::Query("STATUSIDREMOTEOFFER", "PartitionKey eq '" + Code() + "'").empty());
    }
}

// A database without its version-history table cannot record the version: the user is told,
// while the published version and the status message stay written.
TEST_F(CloudCommands, ShareWhoseLocalRecordFailsKeepsThePublication)
{
    CCostFixture::OpenExisting(File("Prezzi.mdb"), kPrezziKey).Exec("DROP TABLE [VERSIONI TABELLE]");
    SignIn(true);

    Click(IDC_SHARE_VERSION);

    const auto shown = m_boxes.Take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], Shown("Unable to update local version !", MB_ICONEXCLAMATION));
    EXPECT_EQ(CCostFixture::OpenExisting(File("Prezzi.mdb"), kPrezziKey).QueryText("SELECT VERSIONE FROM VERSIONE"),
              "2.7.11");
    EXPECT_EQ(CStoragePeek::Query("VERSIONIDB", "PartitionKey eq '" + Code() + "'").size(), 1u);
    EXPECT_TRUE(CStoragePeek::Entity("STATUSIDREMOTEOFFER", Code(), "010999   0").has_value());
}

namespace
{
/// The company's mail settings pointing at @p server, without a login.
void StoreMailSettings(const std::string& code, const std::string& server)
{
    CStoragePeek::Insert(
        "MAILCONFIG",
        {{"PartitionKey", code}, {"RowKey", "00001"}, {"server", server}, {"from", "listini@company.example"}});
}
} // namespace

// A company's request names the database it is signed in to; the maker's workstation sends none.
TEST_F(CloudCommands, RequestMailsTheMakerFromACompanyOnly)
{
    CSmtpTestServer smtp;
    StoreMailSettings(Code(), smtp.Host());
    const wxString company = m_app.m_strCompanyName;
    size_t sent = 0;
    for (const bool prices : {true, false})
    {
        const std::string db = prices ? "Prezzi.mdb" : "Macchine.mdb";
        SCOPED_TRACE(db);
        m_app.m_bAdmin = false;
        SignIn(prices);
        m_dlg.FindWindow(IDC_SEND_REQUEST)->Enable(true);

        Click(IDC_SEND_REQUEST);

        EXPECT_EQ(m_boxes.Take(), std::vector<std::string>{Shown("Request sent!", MB_ICONINFORMATION)});
        EXPECT_FALSE(Enabled(IDC_SEND_REQUEST));
        const auto messages = smtp.Messages();
        ASSERT_EQ(messages.size(), ++sent);
        const auto& m = messages.back();
        EXPECT_EQ(m["rcpt_tos"].get<std::vector<std::string>>(),
                  std::vector<std::string>{GetSupportMailAddress().utf8_string()});
        EXPECT_EQ(m["headers"]["subject"].get<std::vector<std::string>>(),
                  std::vector<std::string>{("Richiesta modifica db " + company).utf8_string()});
        EXPECT_EQ(m["body"].get<std::string>(), (company + "Richiesta modifica db: Prezzi").utf8_string() + db);

        // The maker's workstation: the button only disables itself.
        m_app.m_bAdmin = true;
        m_dlg.FindWindow(IDC_SEND_REQUEST)->Enable(true);
        Click(IDC_SEND_REQUEST);
        EXPECT_TRUE(m_boxes.Take().empty());
        EXPECT_FALSE(Enabled(IDC_SEND_REQUEST));
        EXPECT_EQ(smtp.Messages().size(), sent);
        Click(IDC_SIGN_OUT);
    }
}

// A request that does not go out is not reported as sent, and the button stays for another try;
// a stopped mail server gives up within the network limits.
TEST_F(CloudCommands, RequestThatIsNotSentSaysSo)
{
    CScopedEnv stall("VARNHOLT_NET_STALL_SECONDS", "2");
    CScopedEnv response("VARNHOLT_NET_RESPONSE_SECONDS", "2");
    CScopedEnv operation("VARNHOLT_NET_OPERATION_SECONDS", "3");
    CSmtpTestServer stopped;
    stopped.Pause();
    struct Case
    {
        const char* name;
        std::string server; ///< empty: no mail settings
    };
    const Case cases[] = {
        {"no mail settings", ""},
        {"server stopped", stopped.Host()},
        {"nothing listening", "127.0.0.1:" + std::to_string(UnusedLoopbackPort())},
    };
    m_app.m_bAdmin = false;
    SignIn(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int company = CCloudTestEnv::NewCompany();
        m_app.m_cloudManager.SetCompany(company);
        if (!c.server.empty())
            StoreMailSettings(std::to_string(company), c.server);
        m_dlg.FindWindow(IDC_SEND_REQUEST)->Enable(true);
        const auto start = Clock::now();

        Click(IDC_SEND_REQUEST);

        EXPECT_LT(SecondsSince(start), 10.0);
        EXPECT_EQ(m_boxes.Take(), std::vector<std::string>{Shown(kRequestNotSent, MB_ICONEXCLAMATION)});
        EXPECT_TRUE(Enabled(IDC_SEND_REQUEST));
    }
}

namespace
{
/// Where in a command the storage stops.
enum class Stop
{
    Hang, ///< forwards nothing more, as a stopped (SIGSTOP) server
    Drop, ///< goes away, as a killed server: connections close, new ones are refused
};

/**
 * The commands' storage goes through proxies in front of the TLS front, with the network limits
 * lowered: a stall is noticed after 1 s, an operation may take 2 s in all.
 */
class CloudCommandsWithFaults : public CloudCommands
{
protected:
    static std::string Env(const char* name) { return std::getenv(name) != nullptr ? std::getenv(name) : ""; }

    void StopStorage(Stop stop)
    {
        if (stop == Stop::Hang)
        {
            m_tables.Stall();
            m_blobs.Stall();
        }
        else
        {
            m_tables.Kill();
            m_blobs.Kill();
        }
    }

    CStallProxy m_tables{Env("VARNHOLT_STORAGE_TABLE_ENDPOINT")};
    CStallProxy m_blobs{Env("VARNHOLT_STORAGE_BLOB_ENDPOINT")};
    CScopedEnv m_tableEndpoint{"VARNHOLT_STORAGE_TABLE_ENDPOINT", m_tables.Host()};
    CScopedEnv m_blobEndpoint{"VARNHOLT_STORAGE_BLOB_ENDPOINT", m_blobs.Host()};
    CScopedEnv m_connect{"VARNHOLT_NET_CONNECT_SECONDS", "2"};
    CScopedEnv m_stall{"VARNHOLT_NET_STALL_SECONDS", "1"};
    CScopedEnv m_operation{"VARNHOLT_NET_OPERATION_SECONDS", "2"};
};
} // namespace

// The storage stops once the maker has said Yes: every fetch fails, the download's message names
// the tables and the cause, and the command returns within its requests' limits. No local file is
// lost or left half-written, every slot is still offered with its blob in place; while the
// storage stays away the download says that the exchange cannot be read (not that the user lacks
// the rights); after a hang the same dialog downloads everything once the storage answers again.
TEST_F(CloudCommandsWithFaults, DownloadWhenTheStorageStopsMidway)
{
    for (const Stop stop : {Stop::Hang, Stop::Drop})
    {
        SCOPED_TRACE(stop == Stop::Hang ? "hang" : "drop");
        const int company = CCloudTestEnv::NewCompany();
        m_app.m_cloudManager.SetCompany(company);
        m_app.m_bAdmin = true;
        const auto key = [&](int slot) { return wxString::Format("%05d%03d", company, slot).utf8_string(); };
        for (int slot = 1; slot <= 3; ++slot)
        {
            const std::string blob = key(slot) + "6";
            ASSERT_TRUE(m_other->UploadBlob(wxString::FromUTF8(WriteSlotWorkbook(slot)), wxString::FromUTF8(blob),
                                            wxS("scambiodb")));
            CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", std::to_string(company)},
                                               {"RowKey", key(slot)},
                                               {"NomeDB", "Prezzi.mdb"},
                                               {"bloccato", 4},
                                               {"versione", "6"},
                                               {"blobname", blob}});
        }
        SignIn(true);
        const std::string before = ReadFileBytes(File("Prezzi.mdb"));
        m_boxes.m_onBox = [&](const MessageBoxRequest& box) {
            if (box.text == kQuestion)
                StopStorage(stop);
        };
        const auto start = Clock::now();

        Click(IDC_DOWNLOAD_LAST_VERSION);

        // Six requests at most 2 s each: three fetches, the state and the shared version.
        EXPECT_LT(SecondsSince(start), 20.0);
        m_boxes.m_onBox = nullptr;
        const auto shown = m_boxes.Take();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], Shown(kQuestion, MB_YESNO | MB_ICONEXCLAMATION));
        // A stopped storage does not answer; a gone one refuses the connection.
        const std::string cause =
            stop == Stop::Hang ? "the storage did not answer" : "the storage could not be reached";
        EXPECT_TRUE(shown[1].rfind(std::string(kDownloadError) +
                                       "\n\nThe new version was not downloaded; nothing was imported. Not fetched:\n"
                                       "Prezzi: " +
                                       cause,
                                   0) == 0)
            << shown[1];
        EXPECT_EQ(ReadFileBytes(File("Prezzi.mdb")), before);
        EXPECT_TRUE(fs::is_empty(File("Download")));
        // No partial download is left in the run's folder (the other side's upload staging is).
        for (const auto& entry : fs::directory_iterator(GetRunTempDir().utf8_string()))
            EXPECT_EQ(entry.path().filename(), "request.cfg");
        EXPECT_TRUE(Enabled(IDC_SIGN_OUT));
        EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("-"));
        for (int slot = 1; slot <= 3; ++slot)
        {
            const auto entity = CStoragePeek::Entity("SCAMBIODB", std::to_string(company), key(slot));
            ASSERT_TRUE(entity.has_value());
            EXPECT_EQ((*entity)["bloccato"].get<int>(), 4);
            EXPECT_TRUE(CStoragePeek::Blob("scambiodb", (*entity)["blobname"].get<std::string>()).has_value());
        }

        // Asked again while the storage is away, the download says so.
        Click(IDC_DOWNLOAD_LAST_VERSION);
        const auto again = m_boxes.Take();
        ASSERT_EQ(again.size(), 1u);
        EXPECT_TRUE(again[0].rfind("The latest version of Prezzi.mdb cannot be downloaded: the exchange in the "
                                   "storage cannot be read.\n" +
                                       cause,
                                   0) == 0)
            << again[0];

        if (stop == Stop::Hang)
        {
            m_tables.Pass();
            m_blobs.Pass();
            Click(IDC_DOWNLOAD_LAST_VERSION);
            EXPECT_EQ(m_boxes.Take(), (std::vector<std::string>{Shown(kQuestion, MB_YESNO | MB_ICONEXCLAMATION),
                                                                Shown(kImported, MB_ICONINFORMATION)}));
            for (int slot = 1; slot <= 3; ++slot)
                EXPECT_EQ(Rows(slot), Rows(slot, true)) << slot;
            EXPECT_TRUE(fs::is_empty(File("Download")));
        }
        Click(IDC_SIGN_OUT);
    }
}

// The storage stops at the share's question (nothing is published, nothing recorded locally) or
// after the local record (the status message is lost, not reported); the command returns in
// bounded time either way, and no published version names a version the database lacks.
TEST_F(CloudCommandsWithFaults, ShareWhenTheStorageStopsMidway)
{
    struct Case
    {
        const char* name;
        Stop stop;
        const char* stopAt; ///< the box at which the storage stops
        const char* outcome;
        unsigned flags;
        bool published;
    };
    const Case cases[] = {
        {"hang at the question", Stop::Hang, "At the end", "Unable to complete the operation!", MB_ICONERROR, false},
        {"hang after the record", Stop::Hang, "Export completed!", "Export completed!", MB_ICONINFORMATION, true},
        {"drop at the question", Stop::Drop, "At the end", "Unable to complete the operation!", MB_ICONERROR, false},
    };
    SignIn(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.stop == Stop::Hang)
        {
            m_tables.Pass();
            m_blobs.Pass();
        }
        const int company = CCloudTestEnv::NewCompany();
        const std::string code = std::to_string(company);
        m_app.m_cloudManager.SetCompany(company);
        const std::string before =
            CCostFixture::OpenExisting(File("Prezzi.mdb"), kPrezziKey).QueryText("SELECT VERSIONE FROM VERSIONE");
        m_boxes.m_onBox = [&](const MessageBoxRequest& box) {
            if (box.text.StartsWith(c.stopAt))
                StopStorage(c.stop);
        };
        const auto start = Clock::now();

        Click(IDC_SHARE_VERSION);

        EXPECT_LT(SecondsSince(start), 15.0);
        m_boxes.m_onBox = nullptr;
        const auto shown = m_boxes.Take();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], Shown(c.outcome, c.flags));
        const auto published = CStoragePeek::Query("VERSIONIDB", "PartitionKey eq '" + code + "'");
        const std::string after =
            CCostFixture::OpenExisting(File("Prezzi.mdb"), kPrezziKey).QueryText("SELECT VERSIONE FROM VERSIONE");
        if (c.published)
        {
            ASSERT_EQ(published.size(), 1u);
            EXPECT_EQ(published[0]["versione"], "0");
            EXPECT_EQ(after, "2.7.0");
        }
        else
        {
            // Nothing the other side reads as a shared version, and the database unchanged.
            for (const auto& entity : published)
                EXPECT_FALSE(entity.contains("Db"));
            EXPECT_EQ(after, before);
        }
        EXPECT_TRUE(CStoragePeek::Query("STATUSIDREMOTEOFFER", "PartitionKey eq '" + code + "'").empty());
        EXPECT_EQ(Label(IDC_CLOUD_STATE), wxS("-"));
        EXPECT_TRUE(Enabled(IDC_SIGN_OUT));
        // Put the database back for the next case.
        CCostFixture::OpenExisting(File("Prezzi.mdb"), kPrezziKey).Exec("UPDATE VERSIONE SET VERSIONE = '2.7.11'");
        if (c.stop == Stop::Drop)
            break; // a killed proxy does not come back
    }
}
