// The "Upload new version" button of the main dialog: real databases signed in through the dialog,
// the run's Azurite behind a TLS front, an SMTP server for the notice, workbooks read by openpyxl.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "app/controls/daocombo.h"
#include "app/controls/listctrl.h"
#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "cloud/cloudtestenv.h"
#include "costdata/costtables.h"
#include "costdata/workbooktesting.h"
#include "support/costfixture.h"
#include "support/privateazurite.h"
#include "support/smtptestserver.h"
#include "support/stallproxy.h"
#include "support/storagepeek.h"
#include "support/varnholtdlgtesting.h"

using namespace cloudtest;

namespace
{
namespace fs = std::filesystem;

const char* const kSupport = "support@maker.example";
const char* const kPrezziKey = "pr3zzi";
const char* const kMacchineKey = "m4cchine";
const wxString kCompanyName = wxString::FromUTF8("Climatizzazione Citt\xC3\xA0");
constexpr int kSampleRows = 12;

void Click(CVarnholtDlg& dlg, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg.FindWindow(id));
    dlg.GetEventHandler()->SafelyProcessEvent(click);
}

/// A workstation folder as the start-up leaves it: templates in "Excel", an empty "Download".
void PrepareWorkspace(const CScratchDir& dir)
{
    fs::create_directory(dir.File("Excel"));
    for (const auto& entry : fs::directory_iterator(std::string(VARNHOLT_SOURCE_DIR) + "/Excel"))
        fs::copy_file(entry.path(), fs::path(dir.File("Excel")) / entry.path().filename());
    fs::create_directory(dir.File("Download"));
}

/// Signs in through the dialog, as the user does: the typed path, then "Sign In".
void SignIn(CVarnholtDlg& dlg, const std::string& path)
{
    static_cast<wxTextCtrl*>(dlg.FindWindow(IDC_DATABASE_PATH))->ChangeValue(wxString::FromUTF8(path));
    Click(dlg, IDC_SIGN_IN);
    ASSERT_FALSE(dlg.FindWindow(IDC_SIGN_IN)->IsEnabled()) << "signed in to " << path;
}

/// Selects the item of combo 1 whose value is @p value and lets the dialog load it.
void Show(CVarnholtDlg& dlg, int value)
{
    CDAOCombo* combo = Inside(dlg).m_comboCategory1;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        if (static_cast<int>(combo->GetItemData(static_cast<int>(i))) == value)
            combo->SetSelection(static_cast<int>(i));
    ASSERT_NE(combo->GetSelection(), wxNOT_FOUND) << value;
    dlg.OnCbnSelchangeCategory1();
}

/// Records every message box with the state of "Sign Out" at that moment; a Yes/No box is
/// answered by @ref answerYes, every other box with OK. @ref onBox runs before the answer.
class CRecordedBoxes
{
public:
    CRecordedBoxes()
        : m_previous(SetMessageBoxHandler([this](const MessageBoxRequest& request) {
              m_requests.push_back(request);
              const wxWindow* signOut = wxWindow::FindWindowById(IDC_SIGN_OUT);
              m_signOutEnabled.push_back(signOut != nullptr && signOut->IsEnabled());
              if (onBox)
                  onBox(request);
              if ((request.flags & 0xF) == MB_YESNO)
                  return answerYes ? IDYES : IDNO;
              return IDOK;
          }))
    {
    }
    ~CRecordedBoxes() { SetMessageBoxHandler(std::move(m_previous)); }
    CRecordedBoxes(const CRecordedBoxes&) = delete;
    CRecordedBoxes& operator=(const CRecordedBoxes&) = delete;

    void Clear()
    {
        m_requests.clear();
        m_signOutEnabled.clear();
    }
    const std::vector<MessageBoxRequest>& Requests() const { return m_requests; }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& request : m_requests)
            texts.push_back(request.text.utf8_string());
        return texts;
    }
    bool SignOutEnabledAt(std::size_t box) const { return m_signOutEnabled.at(box); }

    bool answerYes = true;
    std::function<void(const MessageBoxRequest&)> onBox;

private:
    MessageBoxHandler m_previous;
    std::vector<MessageBoxRequest> m_requests;
    std::vector<bool> m_signOutEnabled;
};

/// One company's workspace on the run's Azurite: both databases, the templates, the mail settings.
class UploadCommand : public testing::Test
{
protected:
    void SetUp() override
    {
        PrepareWorkspace(m_env.Scratch());
        CCostFixture(m_env.Scratch().File("Prezzi.mdb"), CostSchema::Prezzi, kPrezziKey).AddSampleData(kSampleRows);
        CCostFixture(m_env.Scratch().File("Macchine.mdb"), CostSchema::Macchine, kMacchineKey)
            .AddSampleData(kSampleRows);
        CStoragePeek::Insert("MAILCONFIG", {{"PartitionKey", m_env.CompanyCode()},
                                            {"RowKey", "00001"},
                                            {"server", m_smtp.Host()},
                                            {"user", "mailer"},
                                            {"password", "Mail-Pw-31"},
                                            {"from", "listini@company.example"}});
        CCloudTestEnv::WriteDevAzureCfg();
        m_app.m_cloudManager.Init();
        ASSERT_TRUE(m_app.m_cloudManager.m_table.m_bConnected);
        m_app.m_cloudManager.SetCompany(m_env.Company());
        m_app.m_strCompanyName = kCompanyName;
        m_app.m_strPrezziPassword = wxString::FromUTF8(kPrezziKey);
        m_app.m_strMacchinePassword = wxString::FromUTF8(kMacchineKey);
    }

    std::string Code() const { return m_app.m_cloudManager.m_strCompanyCode.utf8_string(); }
    std::string RowKey(int slot) const { return Code() + (slot < 10 ? "00" : "0") + std::to_string(slot); }

    /// The company's exchange entities by RowKey.
    std::map<std::string, nlohmann::json> Entities() const
    {
        std::map<std::string, nlohmann::json> byKey;
        for (const auto& entity : CStoragePeek::Query("SCAMBIODB", "PartitionKey eq '" + Code() + "'"))
            byKey[entity["RowKey"].get<std::string>()] = entity;
        return byKey;
    }

    /// Seeds the exchange entity of a slot; in a lock state (2, 3) this workstation's database
    /// holds that version, as after its own download.
    void Seed(int slot, int state, const std::string& version)
    {
        if (state == 2 || state == 3)
            CCostFixture::OpenExisting(m_env.Scratch().File(slot <= 3 ? "Prezzi.mdb" : "Macchine.mdb"),
                                       slot <= 3 ? kPrezziKey : kMacchineKey)
                .Exec("CREATE TABLE IF NOT EXISTS [VERSIONI SCAMBIO] (TipoTabella INTEGER PRIMARY KEY, Versione TEXT "
                      "NOT NULL); INSERT OR REPLACE INTO [VERSIONI SCAMBIO] VALUES (" +
                      std::to_string(slot) + ", '" + version + "');");
        const CostTableInfo& table = kCostTables[static_cast<std::size_t>(slot - 1)];
        CStoragePeek::Insert("SCAMBIODB", {{"PartitionKey", Code()},
                                           {"RowKey", RowKey(slot)},
                                           {"NomeDB", table.databaseFile},
                                           {"Tabella", table.cloudLabel},
                                           {"TipoTabella", slot},
                                           {"TipoTabella@odata.type", "Edm.Int32"},
                                           {"bloccato", state},
                                           {"bloccato@odata.type", "Edm.Int32"},
                                           {"versione", version},
                                           {"blobname", RowKey(slot) + version}});
    }

    /**
     * Opens the dialog, signs in to @p database, shows what @p show selects, clicks "Upload new
     * version" and then runs @p check inside the dialog.
     */
    void Run(const char* database, const std::function<void(CVarnholtDlg&)>& show,
             const std::function<void(CVarnholtDlg&)>& check)
    {
        CVarnholtDlg dlg;
        CScriptedModalRun run([&](CDialogEx& d) {
            auto& main = static_cast<CVarnholtDlg&>(d);
            SignIn(main, m_env.Scratch().File(database));
            show(main);
            m_listRowsBefore = Inside(main).m_list->GetItemCount();
            m_boxes.Clear();
            Click(main, IDC_UPLOAD_NEW_VERSION);
            check(main);
        });
        dlg.DoModal();
    }

    CCloudTestEnv m_env;
    CHttpsFront m_front{m_env.Scratch().Path()};
    CSmtpTestServer m_smtp{CSmtpTestServer::Options{true, "mailer", "Mail-Pw-31"}};
    CScopedEnv m_mailCa{"VARNHOLT_MAIL_CA_FILE", m_smtp.Certificate()};
    CScopedEnv m_support{"VARNHOLT_SUPPORT_MAIL", kSupport};
    CRecordedBoxes m_boxes;
    CVarnholtApp m_app;
    int m_listRowsBefore = -1; ///< rows the list showed when the button was clicked
};

/// The rows of a stored workbook blob, as openpyxl reads them.
wbtest::SheetDump BlobSheet(const CScratchDir& dir, const std::string& blobName)
{
    const auto bytes = CStoragePeek::Blob("scambiodb", blobName);
    EXPECT_TRUE(bytes.has_value()) << blobName;
    const std::string path = dir.File("peek-" + blobName + ".xlsx");
    WriteFileBytes(path, bytes.value_or(std::string()));
    return wbtest::Dump(path);
}

std::string CellText(const wbtest::SheetDump& dump, int row, int column)
{
    const auto it = dump.cells.find({row, column});
    return it != dump.cells.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second)
                                                                                     : std::string();
}
} // namespace

// Whatever table is shown, and however it is filtered, the command sends every table of its
// database whole; the list comes back to the user's choice and no read transaction stays open.
TEST_F(UploadCommand, SendsEveryTableOfTheShownDatabaseWhole)
{
    struct Case
    {
        const char* database;
        int shownValue; ///< category 1 (price database) or machine table item (type + 1)
        int shownType;
        bool admin;
        int firstSlot, lastSlot;
    };
    const Case cases[] = {
        {"Prezzi.mdb", kMixtureCategory, ctPrezziCameraDiMiscela, false, 1, 3},
        {"Prezzi.mdb", 1, ctPrezzi, true, 1, 3},
        {"Macchine.mdb", ctAttenuazioniSez + 1, ctAttenuazioniSez, false, 4, 9},
        {"Macchine.mdb", ctLamierati + 1, ctLamierati, true, 4, 9},
    };
    std::size_t mails = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.database) + (c.admin ? " maker" : " company"));
        m_app.m_bAdmin = c.admin;
        int shownRows = -1;
        Run(
            c.database, [&](CVarnholtDlg& dlg) { Show(dlg, c.shownValue); },
            [&](CVarnholtDlg& dlg) {
                EXPECT_EQ(Inside(dlg).m_nTableType, c.shownType);
                EXPECT_FALSE(Inside(dlg).m_costDb.m_session.InTransaction());
                EXPECT_TRUE(Inside(dlg).m_btnSignOut->IsEnabled());
                shownRows = Inside(dlg).m_list->GetItemCount();
            });
        ASSERT_EQ(m_boxes.Texts().size(), 2u);
        EXPECT_EQ(m_boxes.Texts()[0],
                  c.lastSlot == 3 ? "Files will be uploaded. Are you sure to share files?" : "Files will be uploaded");
        EXPECT_EQ(m_boxes.Requests()[0].flags, static_cast<unsigned>(MB_YESNO | MB_ICONEXCLAMATION));
        EXPECT_FALSE(m_boxes.SignOutEnabledAt(0)) << "Sign Out stays disabled while the command runs";
        EXPECT_EQ(m_boxes.Texts()[1], "Export completed!");
        // The reload shows the selection again, not the whole tables the upload read.
        EXPECT_EQ(shownRows, m_listRowsBefore);
        if (c.lastSlot == 3)
        {
            EXPECT_LT(shownRows, kSampleRows);
        }

        const auto entities = Entities();
        for (int slot = 1; slot <= 9; ++slot)
        {
            const bool ours = slot >= c.firstSlot && slot <= c.lastSlot;
            ASSERT_EQ(entities.count(RowKey(slot)), ours ? 1u : 0u) << slot;
            if (!ours)
                continue;
            const nlohmann::json& entity = entities.at(RowKey(slot));
            const CostTableInfo& table = kCostTables[static_cast<std::size_t>(slot - 1)];
            EXPECT_EQ(entity["bloccato"], c.admin ? 1 : 4) << slot;
            EXPECT_EQ(entity["NomeDB"], c.database);
            EXPECT_EQ(entity["Tabella"], table.cloudLabel);
            EXPECT_EQ(entity["versione"], "-99") << "a first upload counts on from -100";
            EXPECT_EQ(entity["blobname"], RowKey(slot) + "-99");
            const wbtest::SheetDump sheet = BlobSheet(m_env.Scratch(), RowKey(slot) + "-99");
            EXPECT_EQ(CellText(sheet, 0, 5), table.tableName) << slot;
            EXPECT_EQ(CellText(sheet, 0, 3), "2.7.11");
            EXPECT_EQ(sheet.maxRow, 2 + kSampleRows) << "every row of " << table.tableName;
            EXPECT_FALSE(fs::exists(m_env.Scratch().File("Download/AHU_Costs" + std::to_string(slot) + ".xlsx")));
        }
        // The read transactions of the machine loads are over: another program can write.
        auto other =
            CCostFixture::OpenExisting(m_env.Scratch().File(c.database), c.lastSlot == 3 ? kPrezziKey : kMacchineKey);
        EXPECT_NO_THROW(other.Exec(c.lastSlot == 3 ? "UPDATE PREZZI SET DESCR = 'x' WHERE IDPREZZO = 1"
                                                   : "UPDATE LAMIERATI SET EXTRA = 1 WHERE IDLAMIERA = 1"));
        other.Close();

        // One notice for the whole database, on a company's workstation only.
        const auto messages = m_smtp.Messages();
        if (!c.admin)
        {
            ASSERT_EQ(messages.size(), ++mails);
            const auto& m = messages.back();
            EXPECT_EQ(m["rcpt_tos"], nlohmann::json::array({kSupport}));
            EXPECT_EQ(m["headers"]["subject"][0], ("Nuova versione db " + kCompanyName).utf8_string());
            EXPECT_EQ(m["body"], (kCompanyName + " ha pubblicato una nuova versione di ").utf8_string() + c.database);
        }
        EXPECT_EQ(messages.size(), mails);
        for (int slot = c.firstSlot; slot <= c.lastSlot; ++slot)
            RemoveEntity("SCAMBIODB", Code(), RowKey(slot));
    }
}

// A slot the lock refuses is named with its cause below the command's message, and no notice goes out.
// A table whose workbook could not be made stops the whole upload before the question: the other
// side never gets part of a version, nor an older file left at a workbook's path.
TEST_F(UploadCommand, FailuresNameTheirTablesAndAnUnwrittenTableSendsNothing)
{
    struct Case
    {
        const char* name;
        int refusedSlot;      ///< seeded in the maker's state 1, which a company may not overwrite (0: none)
        int unwrittenSlot;    ///< its template broken (0: none)
        bool templateMissing; ///< else the template is not a workbook
        std::string message;
        unsigned flags;
    };
    const std::string notWritten = "Error!!\n\nNothing was uploaded: these tables could not be written:\n";
    const Case cases[] = {
        {"first refused, rest done", 1, 0, false,
         "Unable to complete the operation\n\nNot uploaded:\nPrezzi: the table is not held by this workstation "
         "(state 1)\n\nThe other tables went up; \"Upload new version\" sends the rest.",
         MB_OK},
        {"template missing", 0, 2, true,
         notWritten + "Componenti Struttura: its template could not be copied to Download/AHU_Costs2.xlsx",
         MB_ICONEXCLAMATION},
        {"refused, and a template that is no workbook", 2, 3, false,
         notWritten + "Camere di miscela: the copy of its template could not be loaded", MB_ICONEXCLAMATION},
    };
    m_app.m_bAdmin = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_app.m_cloudManager.SetCompany(CCloudTestEnv::NewCompany()); // a clean slate in the cloud
        const std::string stalePath =
            m_env.Scratch().File("Download/AHU_Costs" + std::to_string(c.unwrittenSlot) + ".xlsx");
        std::string templatePath, templateBytes;
        if (c.unwrittenSlot != 0)
        {
            templatePath =
                m_env.Scratch().File(kCostTables[static_cast<std::size_t>(c.unwrittenSlot - 1)].templatePath);
            templateBytes = ReadFileBytes(templatePath);
            if (c.templateMissing)
                fs::remove(templatePath);
            else
                WriteFileBytes(templatePath, "not a workbook");
            // A workbook of an earlier upload still lies there.
            fs::copy_file(m_env.Scratch().File("Excel/AHU_Costs_Template.xlsx"), stalePath,
                          fs::copy_options::overwrite_existing);
        }
        if (c.refusedSlot != 0)
            Seed(c.refusedSlot, 1, "5");

        Run(
            "Prezzi.mdb", [](CVarnholtDlg& dlg) { Show(dlg, 1); }, [](CVarnholtDlg&) {});

        ASSERT_FALSE(m_boxes.Requests().empty());
        EXPECT_EQ(m_boxes.Texts().back(), c.message);
        EXPECT_EQ(m_boxes.Requests().back().flags, c.flags);
        const auto entities = Entities();
        for (int slot = 1; slot <= 3; ++slot)
        {
            if (slot == c.refusedSlot)
            {
                ASSERT_EQ(entities.count(RowKey(slot)), 1u) << slot;
                EXPECT_EQ(entities.at(RowKey(slot))["bloccato"], 1) << slot;
                EXPECT_EQ(entities.at(RowKey(slot))["versione"], "5") << slot;
            }
            else if (c.unwrittenSlot != 0)
            {
                EXPECT_EQ(entities.count(RowKey(slot)), 0u) << "nothing goes up: " << slot;
                EXPECT_FALSE(CStoragePeek::Blob("scambiodb", RowKey(slot) + "-99").has_value());
            }
            else
            {
                ASSERT_EQ(entities.count(RowKey(slot)), 1u) << slot;
                EXPECT_EQ(entities.at(RowKey(slot))["bloccato"], 4) << slot;
                EXPECT_EQ(entities.at(RowKey(slot))["versione"], "-99") << slot;
            }
        }
        if (c.templateMissing)
        {
            EXPECT_TRUE(fs::exists(stalePath)) << "the older file stays where it was";
        }
        EXPECT_TRUE(m_smtp.Messages().empty());

        if (c.unwrittenSlot != 0)
        {
            WriteFileBytes(templatePath, templateBytes);
            fs::remove(stalePath);
        }
    }
}

// A table that cannot be read is not uploaded from the rows read before, nor from a file left at
// its path, and the other tables wait with it: every slot keeps its cloud state, and the command
// names the table without a notice.
TEST_F(UploadCommand, ATableThatDoesNotLoadKeepsItsSlotAsItWas)
{
    m_app.m_bAdmin = false;
    Seed(2, 3, "7"); // the company holds the component prices: an upload would be allowed
    const std::string stalePath = m_env.Scratch().File("Download/AHU_Costs2.xlsx");
    WriteFileBytes(stalePath, "an older workbook");
    Run(
        "Prezzi.mdb",
        [&](CVarnholtDlg& dlg) {
            Show(dlg, kComponentCategory); // the component rows are in their array now
            ASSERT_GT(Inside(dlg).m_arComponentPrices.GetSize(), 0);
            Show(dlg, 1);
            auto other = CCostFixture::OpenExisting(m_env.Scratch().File("Prezzi.mdb"), kPrezziKey);
            other.Exec("ALTER TABLE [COMPONENTI STRUTTURA] RENAME TO [COMPONENTI GONE]");
            other.Close();
        },
        [](CVarnholtDlg& dlg) { EXPECT_FALSE(Inside(dlg).m_costDb.m_session.InTransaction()); });

    const auto texts = m_boxes.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "An error occured while the opening of the database"), texts.end());
    EXPECT_EQ(texts.back(), "Error!!\n\nNothing was uploaded: these tables could not be written:\nComponenti "
                            "Struttura: the table could not be read from the database");
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    ASSERT_EQ(entities.count(RowKey(2)), 1u);
    EXPECT_EQ(entities.at(RowKey(2))["bloccato"], 3);
    EXPECT_EQ(entities.at(RowKey(2))["versione"], "7");
    EXPECT_FALSE(CStoragePeek::Blob("scambiodb", RowKey(2) + "8").has_value());
    EXPECT_EQ(ReadFileBytes(stalePath), "an older workbook");
    EXPECT_TRUE(m_smtp.Messages().empty());
}

// The storage stalls the component table's workbook on its way up: the other two tables are
// shared, the component table stays the company's. The window shows the mixed state and offers
// the upload alone; the maker is offered nothing and its download refuses, naming the table. The
// retry sends the component table only (the shared ones stay as they are), and the database is
// shared whole, with one notice.
TEST_F(UploadCommand, APartialUploadIsShownMixedAndTheUploaderFinishesIt)
{
    m_app.m_bAdmin = false;
    for (int slot = 1; slot <= 3; ++slot)
        Seed(slot, 3, "5");
    const std::string mixed = "Mixed: Prezzi 4: Shared, Componenti Struttura 3: In use, Camere di miscela 4: Shared";
    {
        // The second table's blob stalls: the proxy sits between a TLS front of its own and the emulator.
        CScopedEnv stall("VARNHOLT_NET_STALL_SECONDS", "1");
        CStallProxy blobs(CAzurite::BlobEndpoint(), "scambiodb/" + RowKey(2));
        CHttpsFront::Options options;
        options.blobEndpoint = blobs.Host();
        fs::create_directory(m_env.Scratch().File("stalling"));
        CHttpsFront front(m_env.Scratch().File("stalling"), options);
        m_app.m_cloudManager.Init();
        ASSERT_TRUE(m_app.m_cloudManager.m_table.m_bConnected);

        Run(
            "Prezzi.mdb", [](CVarnholtDlg& dlg) { Show(dlg, 1); },
            [&](CVarnholtDlg& dlg) {
                EXPECT_EQ(dlg.FindWindow(IDC_CLOUD_STATE)->GetLabel(), wxString::FromUTF8(mixed));
                EXPECT_TRUE(dlg.FindWindow(IDC_UPLOAD_NEW_VERSION)->IsEnabled());
                for (int id : {IDC_IMPORT_FROM_EXCEL, IDC_EXPORT_TO_EXCEL, IDC_DOWNLOAD_LAST_VERSION, IDC_SEND_REQUEST,
                               IDC_SHARE_VERSION})
                    EXPECT_FALSE(dlg.FindWindow(id)->IsEnabled()) << id;
            });
    }
    ASSERT_EQ(m_boxes.Texts().size(), 2u);
    EXPECT_EQ(m_boxes.Texts()[0], "Files will be uploaded. Are you sure to share files?");
    EXPECT_EQ(m_boxes.Texts()[1].rfind("Error!!\n\nNot uploaded:\nComponenti Struttura: the transfer stalled\n", 0), 0u)
        << m_boxes.Texts()[1];
    EXPECT_NE(m_boxes.Texts()[1].find("\n\nThe other tables went up; \"Upload new version\" sends the rest."),
              std::string::npos);
    auto entities = Entities();
    EXPECT_EQ(entities.at(RowKey(1))["bloccato"], 4);
    EXPECT_EQ(entities.at(RowKey(2))["bloccato"], 3);
    EXPECT_EQ(entities.at(RowKey(2))["versione"], "5");
    EXPECT_EQ(entities.at(RowKey(3))["bloccato"], 4);
    EXPECT_FALSE(CStoragePeek::Blob("scambiodb", RowKey(2) + "6").has_value());
    EXPECT_TRUE(m_smtp.Messages().empty());
    const nlohmann::json firstShared = entities.at(RowKey(1));

    // The maker, meanwhile: nothing offered, and the download takes nothing.
    m_app.m_cloudManager.Init();
    m_app.m_bAdmin = true;
    const std::string database = ReadFileBytes(m_env.Scratch().File("Prezzi.mdb"));
    {
        CVarnholtDlg dlg;
        CScriptedModalRun run([&](CDialogEx& d) {
            auto& main = static_cast<CVarnholtDlg&>(d);
            SignIn(main, m_env.Scratch().File("Prezzi.mdb"));
            EXPECT_EQ(main.FindWindow(IDC_CLOUD_STATE)->GetLabel(), wxString::FromUTF8(mixed));
            EXPECT_FALSE(main.FindWindow(IDC_DOWNLOAD_LAST_VERSION)->IsEnabled());
            m_boxes.Clear();
            Click(main, IDC_DOWNLOAD_LAST_VERSION);
        });
        dlg.DoModal();
    }
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"You do not have the rights to download latest version of Prezzi.mdb\n\nNot "
                                       "every table of the database waits for this workstation, so nothing is "
                                       "downloaded. These tables do not wait:\nComponenti Struttura 3: In use"});
    EXPECT_EQ(ReadFileBytes(m_env.Scratch().File("Prezzi.mdb")), database);
    EXPECT_EQ(Entities(), entities);
    m_app.m_bAdmin = false;

    // The company finishes its upload.
    Run(
        "Prezzi.mdb",
        [&](CVarnholtDlg& dlg) {
            Show(dlg, 1);
            EXPECT_EQ(dlg.FindWindow(IDC_CLOUD_STATE)->GetLabel(), wxString::FromUTF8(mixed));
            EXPECT_TRUE(dlg.FindWindow(IDC_UPLOAD_NEW_VERSION)->IsEnabled());
        },
        [&](CVarnholtDlg& dlg) {
            EXPECT_EQ(dlg.FindWindow(IDC_CLOUD_STATE)->GetLabel(), wxS("4: Shared"));
            EXPECT_FALSE(dlg.FindWindow(IDC_UPLOAD_NEW_VERSION)->IsEnabled());
        });
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{"Files will be uploaded. Are you sure to share files?", "Export completed!"}));
    entities = Entities();
    for (int slot = 1; slot <= 3; ++slot)
    {
        EXPECT_EQ(entities.at(RowKey(slot))["bloccato"], 4) << slot;
        EXPECT_EQ(entities.at(RowKey(slot))["versione"], "6") << slot;
        EXPECT_TRUE(CStoragePeek::Blob("scambiodb", RowKey(slot) + "6").has_value()) << slot;
    }
    EXPECT_EQ(entities.at(RowKey(1)), firstShared) << "a table that went up before is not sent again";
    EXPECT_FALSE(fs::exists(m_env.Scratch().File("Download/AHU_Costs1.xlsx")));
    ASSERT_EQ(m_smtp.Messages().size(), 1u);
}

// "No" sends nothing: the price database says so, the machine database says nothing; the
// workbooks stay in "Download".
TEST_F(UploadCommand, NoLeavesTheWorkbooksAndTheCloudAlone)
{
    struct Case
    {
        const char* database;
        int shownValue;
        std::vector<std::string> texts;
        int firstSlot, lastSlot;
    };
    const Case cases[] = {
        {"Prezzi.mdb", 1, {"Files will be uploaded. Are you sure to share files?", "Operation cancelled"}, 1, 3},
        {"Macchine.mdb", ctForiPerLamiere + 1, {"Files will be uploaded"}, 4, 9},
    };
    m_app.m_bAdmin = false;
    m_boxes.answerYes = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.database);
        Run(
            c.database, [&](CVarnholtDlg& dlg) { Show(dlg, c.shownValue); },
            [](CVarnholtDlg& dlg) { EXPECT_TRUE(Inside(dlg).m_btnSignOut->IsEnabled()); });
        EXPECT_EQ(m_boxes.Texts(), c.texts);
        if (c.texts.size() > 1)
        {
            EXPECT_EQ(m_boxes.Requests()[1].flags, static_cast<unsigned>(MB_ICONINFORMATION));
        }
        EXPECT_TRUE(Entities().empty());
        for (int slot = c.firstSlot; slot <= c.lastSlot; ++slot)
        {
            const std::string path = m_env.Scratch().File("Download/AHU_Costs" + std::to_string(slot) + ".xlsx");
            ASSERT_TRUE(fs::exists(path)) << slot;
            EXPECT_EQ(wbtest::Dump(path).maxRow, 2 + kSampleRows) << slot;
        }
    }
    EXPECT_TRUE(m_smtp.Messages().empty());
}

namespace
{
/// How the storage goes away in the middle of an upload.
enum class StorageStop
{
    Hang, ///< SIGSTOP: connections are taken, nothing answers
    Drop, ///< SIGKILL: connections are refused or cut
};

/// A company's workstation whose storage is an Azurite of the test's own, behind a TLS front,
/// with network limits of a second or so.
class UploadWhileStorageStops : public testing::TestWithParam<StorageStop>
{
protected:
    void SetUp() override
    {
        PrepareWorkspace(m_scratch);
        CCostFixture(m_scratch.File("Prezzi.mdb"), CostSchema::Prezzi, kPrezziKey).AddSampleData(kSampleRows);
        auto credential = std::make_shared<CStorageSharedKeyCredential>(CAzurite::AccountName, CAzurite::AccountKey);
        CStorageClientOptions options;
        options.UseHttps = false;
        options.Endpoint = m_azurite.TableEndpoint();
        CTableServiceClient tables(credential, options);
        for (const char* table : kSystemTables)
            ASSERT_TRUE(tables.CreateTable(table).Ok) << table;
        options.Endpoint = m_azurite.BlobEndpoint();
        ASSERT_TRUE(CBlobServiceClient(credential, options).CreateContainer(kExchangeContainer).Ok);

        CCloudTestEnv::WriteDevAzureCfg();
        m_app.m_cloudManager.Init();
        ASSERT_TRUE(m_app.m_cloudManager.m_table.m_bConnected);
        m_app.m_cloudManager.SetCompany(CCloudTestEnv::NewCompany());
        CStoragePeek::Insert("MAILCONFIG", {{"PartitionKey", Code()},
                                            {"RowKey", "00001"},
                                            {"server", m_smtp.Host()},
                                            {"user", "mailer"},
                                            {"password", "Mail-Pw-31"},
                                            {"from", "listini@company.example"}});
        m_app.m_strCompanyName = kCompanyName;
        m_app.m_strPrezziPassword = wxString::FromUTF8(kPrezziKey);
        m_app.m_bAdmin = false;
    }

    std::string Code() const { return m_app.m_cloudManager.m_strCompanyCode.utf8_string(); }

    CScratchDir m_scratch{true};
    CPrivateAzurite m_azurite{m_scratch.Path()};
    CStoragePeek::CRedirect m_peek{m_azurite.TableEndpoint(), m_azurite.BlobEndpoint()};
    CHttpsFront m_front{m_scratch.Path(), [this] {
                            CHttpsFront::Options options;
                            options.tableEndpoint = m_azurite.TableEndpoint();
                            options.blobEndpoint = m_azurite.BlobEndpoint();
                            return options;
                        }()};
    CScopedEnv m_connect{"VARNHOLT_NET_CONNECT_SECONDS", "1"};
    CScopedEnv m_stall{"VARNHOLT_NET_STALL_SECONDS", "1"};
    CScopedEnv m_response{"VARNHOLT_NET_RESPONSE_SECONDS", "1"};
    CScopedEnv m_operation{"VARNHOLT_NET_OPERATION_SECONDS", "3"};
    CSmtpTestServer m_smtp{CSmtpTestServer::Options{true, "mailer", "Mail-Pw-31"}};
    CScopedEnv m_mailCa{"VARNHOLT_MAIL_CA_FILE", m_smtp.Certificate()};
    CScopedEnv m_support{"VARNHOLT_SUPPORT_MAIL", kSupport};
    CRecordedBoxes m_boxes;
    CVarnholtApp m_app;
};

/// Longest the command may take once the storage is gone: a few operations of three seconds.
constexpr auto kCommandBound = std::chrono::seconds(40);
} // namespace

// The storage stops once the first slot is up and the second slot's workbook has been taken for
// its upload: the command ends in bounded time with its failure message, the dialog goes on
// working, the databases are untouched, and no slot offers the maker a workbook that is not there.
TEST_P(UploadWhileStorageStops, TheCommandEndsInTimeAndLeavesNoSlotWithoutItsBlob)
{
    const std::string database = m_scratch.File("Prezzi.mdb");
    const char* const tables = "SELECT IdPrezzo, Prezzo FROM PREZZI UNION ALL SELECT CODICE, PREZZO FROM "
                               "[COMPONENTI STRUTTURA] UNION ALL SELECT [ID SERRANDA], [200] FROM [PREZZI CAMERA DI "
                               "MISCELA]";
    const auto tablesBefore = CCostFixture::OpenExisting(database, kPrezziKey).QueryRows(tables);
    const std::string secondWorkbook = m_scratch.File("Download/AHU_Costs2.xlsx");
    std::atomic<bool> stopped{false};
    std::thread watcher;
    m_boxes.onBox = [&](const MessageBoxRequest& request) {
        if ((request.flags & 0xF) != MB_YESNO)
            return;
        watcher = std::thread([&] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (fs::exists(secondWorkbook) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (GetParam() == StorageStop::Hang)
                m_azurite.Pause();
            else
                m_azurite.Kill();
            stopped = true;
        });
    };

    std::chrono::steady_clock::duration took{};
    CVarnholtDlg dlg;
    CScriptedModalRun run([&](CDialogEx& d) {
        auto& main = static_cast<CVarnholtDlg&>(d);
        SignIn(main, database);
        Show(main, 1);
        m_boxes.Clear();
        const auto start = std::chrono::steady_clock::now();
        Click(main, IDC_UPLOAD_NEW_VERSION);
        took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(watcher.joinable());
        watcher.join();
        ASSERT_FALSE(m_boxes.Texts().empty());
        EXPECT_EQ(m_boxes.Texts().back().rfind("Error!!\n\nNot uploaded:\n", 0), 0u) << m_boxes.Texts().back();

        // The dialog is still in working order: Sign Out is back and a category change reloads.
        EXPECT_TRUE(Inside(main).m_btnSignOut->IsEnabled());
        EXPECT_FALSE(Inside(main).m_costDb.m_session.InTransaction());
        m_boxes.Clear();
        Show(main, 2);
        EXPECT_GT(Inside(main).m_list->GetItemCount(), 0);
        EXPECT_TRUE(m_boxes.Texts().empty());
    });
    dlg.DoModal();

    ASSERT_TRUE(stopped);
    EXPECT_LT(took, kCommandBound) << std::chrono::duration_cast<std::chrono::seconds>(took).count() << " s";
    // The upload changes no table (the database notes only the versions it sent).
    EXPECT_EQ(CCostFixture::OpenExisting(database, kPrezziKey).QueryRows(tables), tablesBefore);
    EXPECT_TRUE(m_smtp.Messages().empty());

    if (GetParam() == StorageStop::Drop)
        return; // the emulator's memory went with it
    m_azurite.Resume();
    // Whatever the frozen emulator still had to read, it has handled once it answers this query.
    const nlohmann::json entities = CStoragePeek::Query("SCAMBIODB", "PartitionKey eq '" + Code() + "'");
    bool firstSlotUp = false;
    for (const auto& entity : entities)
    {
        if (entity.value("bloccato", -1) != 4)
            continue;
        const std::string blobName = entity.value("blobname", std::string());
        EXPECT_TRUE(CStoragePeek::Blob("scambiodb", blobName).has_value())
            << entity["RowKey"] << " offers " << blobName << ", which is not stored";
        firstSlotUp = firstSlotUp || entity["RowKey"] == Code() + "001";
    }
    EXPECT_TRUE(firstSlotUp) << "the slot uploaded before the stop stays in the cloud";
}

INSTANTIATE_TEST_SUITE_P(, UploadWhileStorageStops, testing::Values(StorageStop::Hang, StorageStop::Drop),
                         [](const testing::TestParamInfo<StorageStop>& info) {
                             return info.param == StorageStop::Hang ? "Hang" : "Drop";
                         });
