// The export and import buttons of the main dialog, on real databases and workbooks read back and
// written by openpyxl.
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <wx/checkbox.h>

#include "app/daocombo.h"
#include "app/resource.h"
#include "app/tablequeries.h"
#include "app/varnholtapp.h"
#include "app/varnholtdlg.h"
#include "apptesting.h"
#include "costdata/costtables.h"
#include "costdata/workbooktesting.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"

using namespace wbtest;

namespace
{
namespace fs = std::filesystem;

const char* const kPassword = "k3y";
const char* const kOpenFailure =
    "An error occured while opening the file \"AHU_Costs.xlsx\", make sure that the path to the file is correct!";
const char* const kBackupFailure =
    "An error occured while generating the backup file for the database, the importing of the data has stopped.";
const char* const kCommitFailure = "An error occurred during the committing of AHU_Costs.xlsx";
const char* const kImported = "New version succesfully imported on the database!";

void Click(CVarnholtDlg& dlg, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg.FindWindow(id));
    dlg.GetEventHandler()->SafelyProcessEvent(click);
}

wxDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

/// A price database with sample rows in a scratch folder (current directory) with the templates
/// and a "Backup" folder; the dialog runs its script signed in to it, as after a reload of
/// category 1 with the price rows of that category loaded.
class WorkbookCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_dir.File("Backup"));
        CCostFixture fixture(m_dbPath, CostSchema::Prezzi, m_password);
        fixture.AddSampleData(12);
    }

    /// Runs @p script inside the shown dialog, signed in, category 1 loaded.
    void Run(const std::function<void(CVarnholtDlg&)>& script)
    {
        CVarnholtDlg dlg;
        dlg.m_backupClock = [this] { return m_now; };
        CScriptedModalRun run([&](CDialogEx& d) {
            auto& main = static_cast<CVarnholtDlg&>(d);
            ASSERT_TRUE(main.m_costDb.Open(wxString::FromUTF8(m_dbPath), wxString::FromUTF8(m_password)));
            main.m_strDbPath = wxString::FromUTF8(m_dbPath);
            // As a sign-in does: the category boxes query the signed-in database.
            for (CDAOCombo* combo : {main.m_comboCategory1, main.m_comboCategory2, main.m_comboCategory3})
                combo->OpenSession(main.m_costDb.m_dataSource);
            main.m_nTableType = ctPrezzi;
            main.m_nCategory1 = 1;
            LoadPrices(main, 1);
            script(main);
        });
        dlg.DoModal();
    }

    static void LoadPrices(CVarnholtDlg& dlg, int category1)
    {
        CCommand<CAccessor<CPriceAccessor>> command;
        ASSERT_EQ(command.Open(dlg.m_costDb.m_session, BuildPricesQueryText(false, category1, -1, -1)), S_OK);
        CopyPriceRows(command, dlg.m_arPrices);
    }

    /// Exports the loaded prices to "AHU_Costs.xlsx" and answers its message.
    void Export(CVarnholtDlg& dlg, bool append)
    {
        dlg.m_btnAppend->SetValue(append);
        Click(dlg, IDC_EXPORT_TO_EXCEL);
    }

    CWorkbookDir m_dir;
    std::string m_password = kPassword;
    std::string m_dbPath = m_dir.File("Prezzi.mdb");
    wxDateTime m_now = At(2021, 3, 9, 14, 5, 7);
    CMessageBoxScript m_boxes;
    CVarnholtApp m_app;
};

std::string Text(const CellValue& value)
{
    return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "";
}

} // namespace

TEST_F(WorkbookCommands, ExportWritesTheLoadedRowsBelowTheStamp)
{
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });

    ASSERT_EQ(m_boxes.Texts(), std::vector<wxString>{"AHU_Costs.xlsx succesfully exported!"});
    const SheetDump dump = Dump(m_dir.File("AHU_Costs.xlsx"));
    EXPECT_EQ(Text(dump.cells.at({0, 3})), "2.7.11");
    EXPECT_EQ(Text(dump.cells.at({0, 5})), "PREZZI");
    EXPECT_EQ(Text(dump.cells.at({1, 0})), "IDTable");
    // Category 1 holds rows 0, 3, 6 and 9 of the sample (ids 1, 4, 7, 10), in the list's order.
    EXPECT_EQ(dump.maxRow, 2 + 4);
    std::set<int> ids;
    for (int k = 0; k < 4; ++k)
    {
        const int id = static_cast<int>(std::get<double>(dump.cells.at({2 + k, 0})));
        ids.insert(id);
        EXPECT_EQ(Text(dump.cells.at({2 + k, 4})), "CODART-" + std::to_string(id - 1));
        EXPECT_EQ(std::get<double>(dump.cells.at({2 + k, 3})), (id - 1) + 0.25);
    }
    EXPECT_EQ(ids, (std::set<int>{1, 4, 7, 10}));
}

TEST_F(WorkbookCommands, UnchangedExportImportsWithoutChangeWhenCodesFillTheirColumns)
{
    {
        auto db = CCostFixture::OpenExisting(m_dbPath, kPassword);
        db.Exec("UPDATE PREZZI SET CODART = '" + std::string(50, 'L') + "' WHERE IdPrezzo = 4");
    }
    const auto dumpPrices = [&] {
        return CCostFixture::OpenExisting(m_dbPath, kPassword).QueryRows("SELECT * FROM PREZZI ORDER BY IdPrezzo");
    };
    const auto before = dumpPrices();
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });

    CMessageBoxScript boxes;
    Run([&](CVarnholtDlg& dlg) {
        dlg.m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
        Click(dlg, IDC_IMPORT_FROM_EXCEL);
    });

    ASSERT_EQ(boxes.Texts(), std::vector<wxString>{kImported});
    EXPECT_EQ(dumpPrices(), before);
}

// The price tables need a category; the machine tables do not.
TEST_F(WorkbookCommands, ExportWithoutCategoryOnlyForMachineTables)
{
    struct Case
    {
        int type;
        bool refused;
    };
    for (const Case c : {Case{ctPrezzi, true}, Case{ctComponentiStruttura, true}, Case{ctPrezziCameraDiMiscela, true},
                         Case{ctLamierati, false}, Case{ctCaratteristicheStrutturali, false}})
    {
        SCOPED_TRACE(c.type);
        fs::remove(m_dir.File("AHU_Costs.xlsx"));
        CMessageBoxScript boxes;
        Run([&](CVarnholtDlg& dlg) {
            dlg.m_nTableType = c.type;
            dlg.m_nCategory1 = -1;
            Export(dlg, false);
        });
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        if (c.refused)
        {
            EXPECT_EQ(boxes.Texts()[0], "Select a category to export.");
            EXPECT_EQ(boxes.Boxes()[0].flags, MB_OK);
            EXPECT_FALSE(fs::exists(m_dir.File("AHU_Costs.xlsx")));
        }
        else
        {
            EXPECT_EQ(boxes.Texts()[0], "AHU_Costs.xlsx succesfully exported!");
            EXPECT_EQ(Text(Dump(m_dir.File("AHU_Costs.xlsx")).cells.at({0, 5})), kCostTables[c.type].tableName);
        }
    }
}

TEST_F(WorkbookCommands, AppendToTheSameTypeAddsRowsBelowTheUsedOnes)
{
    Run([&](CVarnholtDlg& dlg) {
        Export(dlg, false);
        dlg.m_arPrices.RemoveAll();
        LoadPrices(dlg, 2);
        Export(dlg, true);
    });

    const SheetDump dump = Dump(m_dir.File("AHU_Costs.xlsx"));
    ASSERT_EQ(dump.maxRow, 2 + 4 + 4);
    EXPECT_EQ(std::get<double>(dump.cells.at({2, 0})), 1);
    EXPECT_EQ(std::get<double>(dump.cells.at({6, 0})), 2); // first row of category 2
    EXPECT_EQ(std::get<double>(dump.cells.at({9, 0})), 11);
}

TEST_F(WorkbookCommands, AppendToAnotherTypeSavesTheFileBackUnchanged)
{
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    const SheetDump before = Dump(m_dir.File("AHU_Costs.xlsx"));

    CMessageBoxScript boxes;
    Run([&](CVarnholtDlg& dlg) {
        dlg.m_nTableType = ctLamierati;
        Export(dlg, true);
    });

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "An error occured while generating the file");
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONEXCLAMATION);
    const SheetDump after = Dump(m_dir.File("AHU_Costs.xlsx"));
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_EQ(after.maxRow, before.maxRow);
}

// An exported, edited workbook goes back into the database; the database as it was is backed up
// under the file's name and the local time; the list is reloaded from an empty price array.
TEST_F(WorkbookCommands, ImportWritesTheEditedPricesAfterABackup)
{
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    EditWithOpenpyxl(m_dir, m_dir.File("AHU_Costs.xlsx"), nlohmann::json::array({{3, 3, 42.5}}));
    const SheetDump edited = Dump(m_dir.File("AHU_Costs.xlsx"));
    const int editedId = static_cast<int>(std::get<double>(edited.cells.at({3, 0})));
    const int keptId = static_cast<int>(std::get<double>(edited.cells.at({2, 0})));
    const std::string before = ReadFileBytes(m_dbPath);

    CMessageBoxScript boxes;
    Run([&](CVarnholtDlg& dlg) {
        dlg.m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
        Click(dlg, IDC_IMPORT_FROM_EXCEL);
        EXPECT_EQ(dlg.m_arPrices.GetSize(), 0);
        EXPECT_FALSE(dlg.m_costDb.m_session.InTransaction());
    });

    ASSERT_EQ(boxes.Texts(), std::vector<wxString>{kImported});
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONINFORMATION);
    const std::string backup = m_dir.File("Backup/Prezzi.mdb--2021-3-9--14-5-7.mdb");
    EXPECT_EQ(ReadFileBytes(backup), before);
    EXPECT_EQ(fs::directory_iterator(m_dir.File("Backup"))->path().filename(), "Prezzi.mdb--2021-3-9--14-5-7.mdb");
    auto db = CCostFixture::OpenExisting(m_dbPath, kPassword);
    EXPECT_EQ(db.QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = " + std::to_string(editedId)), "42.5");
    EXPECT_EQ(db.QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = " + std::to_string(keptId)),
              std::to_string(keptId - 1) + ".25");
}

TEST_F(WorkbookCommands, ImportsInTheSameSecondReplaceTheBackup)
{
    const std::string book = m_dir.File("AHU_Costs.xlsx");
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    EditWithOpenpyxl(m_dir, book, nlohmann::json::array({{2, 3, 7.0}}));
    Run([&](CVarnholtDlg& dlg) {
        dlg.m_strExcelPath = wxString::FromUTF8(book);
        ASSERT_TRUE(dlg.ImportFromExcel(true));
    });
    const std::string afterFirst = ReadFileBytes(m_dbPath);
    EditWithOpenpyxl(m_dir, book, nlohmann::json::array({{2, 3, 8.0}}));
    Run([&](CVarnholtDlg& dlg) {
        dlg.m_strExcelPath = wxString::FromUTF8(book);
        ASSERT_TRUE(dlg.ImportFromExcel(true));
    });

    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(m_dir.File("Backup")))
        backups.push_back(entry.path().filename());
    EXPECT_EQ(backups, std::vector<fs::path>{"Prezzi.mdb--2021-3-9--14-5-7.mdb"});
    EXPECT_EQ(ReadFileBytes(m_dir.File("Backup/Prezzi.mdb--2021-3-9--14-5-7.mdb")), afterFirst);
    EXPECT_EQ(CCostFixture::OpenExisting(m_dbPath, kPassword).QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = 1"),
              "8");
}

// A silent import leaves out the success message only.
TEST_F(WorkbookCommands, SilentImportStillShowsFailures)
{
    Run([&](CVarnholtDlg& dlg) {
        Export(dlg, false);
        dlg.m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
        const size_t shown = m_boxes.Boxes().size();
        EXPECT_TRUE(dlg.ImportFromExcel(true));
        EXPECT_EQ(m_boxes.Boxes().size(), shown);
        dlg.m_strExcelPath = wxString::FromUTF8(m_dir.File("missing.xlsx"));
        EXPECT_FALSE(dlg.ImportFromExcel(true));
        ASSERT_EQ(m_boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(m_boxes.Texts().back(), kOpenFailure);
    });
}

// Failures before the transaction: the message of each, and the database left as it was.
TEST_F(WorkbookCommands, ImportFailuresLeaveTheDatabaseUnchanged)
{
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    const std::string good = m_dir.File("AHU_Costs.xlsx");
    const std::string badPrice = m_dir.File("bad.xlsx");
    fs::copy_file(good, badPrice);
    EditWithOpenpyxl(m_dir, badPrice, nlohmann::json::array({{2, 3, 99.0}, {3, 3, "twelve"}}));
    const std::string notABook = m_dir.File("notes.xlsx");
    WriteFileBytes(notABook, "not a zip");

    struct Case
    {
        const char* name;
        std::string excelPath;
        bool removeBackupFolder;
        const char* message;
        unsigned flags;
        bool backupMade;
    };
    const Case cases[] = {
        {"no path", "", false, "Path not found.", MB_ICONEXCLAMATION, false},
        {"not a workbook", notABook, false, kOpenFailure, MB_ICONERROR, false},
        {"no backup folder", good, true, kBackupFailure, MB_ICONERROR, false},
        {"price refused", badPrice, false, nullptr, 0, true},
    };
    const std::string before = ReadFileBytes(m_dbPath);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir.File("Backup"));
        if (!c.removeBackupFolder)
            fs::create_directory(m_dir.File("Backup"));
        CMessageBoxScript boxes;
        bool result = true;
        Run([&](CVarnholtDlg& dlg) {
            dlg.m_strExcelPath = wxString::FromUTF8(c.excelPath);
            result = dlg.ImportFromExcel(false);
            EXPECT_FALSE(dlg.m_costDb.m_session.InTransaction());
        });
        EXPECT_FALSE(result);
        ASSERT_FALSE(boxes.Boxes().empty());
        if (c.message != nullptr)
        {
            EXPECT_EQ(boxes.Texts(), std::vector<wxString>{c.message});
            EXPECT_EQ(boxes.Boxes()[0].flags, c.flags);
        }
        EXPECT_EQ(ReadFileBytes(m_dbPath), before);
        // The backup is made before the checks, so a refused workbook leaves one.
        EXPECT_EQ(fs::exists(m_dir.File("Backup/Prezzi.mdb--2021-3-9--14-5-7.mdb")), c.backupMade);
    }
}

namespace
{
/// A second process that holds a lock on a plain database file until destroyed.
class CLockHolder
{
public:
    CLockHolder(const std::string& dbPath, const std::string& readyPath, bool write)
    {
        const std::string script = "import sqlite3,sys\n"
                                   "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                                   "c.execute('BEGIN IMMEDIATE' if sys.argv[3]=='w' else 'BEGIN')\n"
                                   "c.execute('SELECT count(*) FROM PREZZI').fetchall()\n"
                                   "open(sys.argv[2],'w').close()\n"
                                   "sys.stdin.read()\n";
        WriteFileBytes(readyPath + ".py", script);
        const std::string command =
            "/usr/bin/python3 '" + readyPath + ".py' '" + dbPath + "' '" + readyPath + "' " + (write ? "w" : "r");
        m_pipe = popen(command.c_str(), "w");
        for (int i = 0; i < 200 && !fs::exists(readyPath); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_ready = fs::exists(readyPath);
    }
    ~CLockHolder()
    {
        if (m_pipe != nullptr)
            pclose(m_pipe);
    }
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;
    bool m_ready = false;

private:
    FILE* m_pipe = nullptr;
};
} // namespace

// Another process keeps the file locked: a reader lets the updates run but not the commit, a
// writer stops the first update. Either way nothing is written and the price arrays are emptied.
TEST_F(WorkbookCommands, LockedDatabaseAbortsTheImport)
{
    m_password.clear();
    SetUp(); // the plain file another program can open
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    EditWithOpenpyxl(m_dir, m_dir.File("AHU_Costs.xlsx"), nlohmann::json::array({{2, 3, 77.0}}));
    const std::string before = ReadFileBytes(m_dbPath);

    for (const bool write : {false, true})
    {
        SCOPED_TRACE(write ? "write lock" : "read lock");
        const std::string ready = m_dir.File(write ? "ready-w" : "ready-r");
        CLockHolder holder(m_dbPath, ready, write);
        ASSERT_TRUE(holder.m_ready);
        CMessageBoxScript boxes;
        bool result = true;
        Run([&](CVarnholtDlg& dlg) {
            dlg.m_arComponentPrices.SetSize(2);
            dlg.m_arMixtureChambersPrices.SetSize(3);
            dlg.m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
            result = dlg.ImportFromExcel(false);
            EXPECT_EQ(dlg.m_arPrices.GetSize(), 0);
            EXPECT_EQ(dlg.m_arComponentPrices.GetSize(), 0);
            EXPECT_EQ(dlg.m_arMixtureChambersPrices.GetSize(), 0);
            EXPECT_FALSE(dlg.m_costDb.m_session.InTransaction());
        });
        EXPECT_FALSE(result);
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Texts().back(), kCommitFailure);
        EXPECT_EQ(boxes.Boxes().back().flags, MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(ReadFileBytes(m_dbPath), before);
    auto db = CCostFixture::OpenExisting(m_dbPath);
    EXPECT_EQ(db.QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = 1"), "0.25");
}
