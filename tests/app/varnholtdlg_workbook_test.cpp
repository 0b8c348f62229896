// The export and import buttons of the main dialog, on real databases and workbooks read back and
// written by openpyxl.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "app/controls/daocombo.h"
#include "app/gui/resource.h"
#include "app/maindlg/tablequeries.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "costdata/costtables.h"
#include "costdata/costworkbook.h"
#include "costdata/workbooktesting.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/readonlyfile.h"
#include "support/smalldisk.h"
#include "support/varnholtdlgtesting.h"
#include "xlsx/sheet.h"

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
const char* const kBackupName = "Prezzi.mdb--2021-3-9--14-5-7.mdb";
const char* const kWorkbookBackupName = "AHU_Costs.xlsx--2021-3-9--14-5-7.xlsx";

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
        Inside(dlg).m_backupClock = [this] { return m_now; };
        CScriptedModalRun run([&](CDialogEx& d) {
            auto& main = static_cast<CVarnholtDlg&>(d);
            ASSERT_TRUE(Inside(main).m_costDb.Open(wxString::FromUTF8(m_dbPath), wxString::FromUTF8(m_password)));
            Inside(main).m_strDbPath = wxString::FromUTF8(m_dbPath);
            // As a sign-in does: the category boxes query the signed-in database.
            for (CDAOCombo* combo : {Inside(main).m_comboCategory1, Inside(main).m_comboCategory2, Inside(main).m_comboCategory3})
                combo->OpenSession(Inside(main).m_costDb.m_dataSource);
            Inside(main).m_nTableType = ctPrezzi;
            ASSERT_TRUE(Inside(main).m_comboCategory1->OpenQuery("SELECT IDCAT, DESCRIZIONE from [CATEGORIA1]"));
            ASSERT_TRUE(Inside(main).m_comboCategory1->FillList());
            // Category 1 alone, reloaded as its choice does.
            SelectItem(Inside(main).m_comboCategory1, 1);
            main.ReloadList();
            ASSERT_EQ(Inside(main).m_nCategory1, 1);
            script(main);
        });
        dlg.DoModal();
    }

    /// Types a workbook path into the Excel path box, as the user does.
    static void TypeExcelPath(CVarnholtDlg& dlg, const std::string& path)
    {
        static_cast<wxTextCtrl*>(dlg.FindWindow(IDC_EXCEL_PATH))->ChangeValue(wxString::FromUTF8(path));
    }

    static void SelectItem(CDAOCombo* combo, int itemData)
    {
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemData(static_cast<int>(i)) == itemData)
                combo->SetSelection(static_cast<int>(i));
    }

    static void LoadPrices(CVarnholtDlg& dlg, int category1)
    {
        CCommand<CAccessor<CPriceAccessor>> command;
        ASSERT_EQ(command.Open(Inside(dlg).m_costDb.m_session, BuildPricesQueryText(false, category1, -1, -1)), S_OK);
        CopyRows(command, Inside(dlg).m_arPrices);
    }

    /// Exports the loaded prices to "AHU_Costs.xlsx" and answers its message.
    void Export(CVarnholtDlg& dlg, bool append)
    {
        Inside(dlg).m_btnAppend->SetValue(append);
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

/// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Every row of every table of a database that opens with @p key, after its integrity check.
std::vector<std::vector<std::string>> Contents(const std::string& path, const std::string& key)
{
    auto db = CCostFixture::OpenExisting(path, key);
    std::vector<std::vector<std::string>> rows{{db.QueryText("PRAGMA integrity_check")}};
    for (const auto& table : db.QueryRows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
    {
        rows.push_back({table[0]});
        for (auto& row : db.QueryRows("SELECT * FROM [" + table[0] + "] ORDER BY 1"))
            rows.push_back(std::move(row));
    }
    return rows;
}

/// @return true when the file does not open without a key (it is encrypted)
bool NeedsAKey(const std::string& path)
{
    try
    {
        CCostFixture::OpenExisting(path).QueryText("SELECT count(*) FROM sqlite_master");
        return false;
    }
    catch (const std::exception&)
    {
        return true;
    }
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
        TypeExcelPath(dlg, m_dir.File("AHU_Costs.xlsx"));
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
            Inside(dlg).m_nTableType = c.type;
            Inside(dlg).m_nCategory1 = -1;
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

// A table with more records than a worksheet holds below the stamp and header rows is refused
// before the template replaces the last export; the records are generated in the array (a
// million mixing-box records take a few tens of megabytes), not read from a database.
TEST_F(WorkbookCommands, ExportOfMoreRecordsThanASheetHoldsIsRefusedAndKeepsTheLastExport)
{
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    const std::string before = ReadFileBytes(m_dir.File("AHU_Costs.xlsx"));

    CMessageBoxScript boxes;
    Run([&](CVarnholtDlg& dlg) {
        Inside(dlg).m_nTableType = ctPrezziCameraDiMiscela;
        Inside(dlg).m_nCategory1 = 102;
        Inside(dlg).m_arMixtureChambersPrices.SetSize(kMaxRows - CCostWorkbook::kFirstDataRow + 1);
        Export(dlg, false);
        Inside(dlg).m_arMixtureChambersPrices.RemoveAll();
    });

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.Texts()[0], "The table was not exported: its 1048575 records do not fit in a worksheet, which "
                                "holds at most 1048576 rows.\nBelow the 2 rows above them there is room for 1048574 "
                                "records. Nothing was written.");
    EXPECT_EQ(ReadFileBytes(m_dir.File("AHU_Costs.xlsx")), before);
}

TEST_F(WorkbookCommands, AppendToTheSameTypeAddsRowsBelowTheUsedOnes)
{
    Run([&](CVarnholtDlg& dlg) {
        Export(dlg, false);
        Inside(dlg).m_arPrices.RemoveAll();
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
        Inside(dlg).m_nTableType = ctLamierati;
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
// under the file's name and the local time; the list is reloaded.
TEST_F(WorkbookCommands, ImportWritesTheEditedPricesAfterABackup)
{
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    EditWithOpenpyxl(m_dir, m_dir.File("AHU_Costs.xlsx"), nlohmann::json::array({{3, 3, 42.5}}));
    const SheetDump edited = Dump(m_dir.File("AHU_Costs.xlsx"));
    const int editedId = static_cast<int>(std::get<double>(edited.cells.at({3, 0})));
    const int keptId = static_cast<int>(std::get<double>(edited.cells.at({2, 0})));
    const auto before = Contents(m_dbPath, kPassword);

    CMessageBoxScript boxes;
    Run([&](CVarnholtDlg& dlg) {
        TypeExcelPath(dlg, m_dir.File("AHU_Costs.xlsx"));
        Click(dlg, IDC_IMPORT_FROM_EXCEL);
        // The category-1 handler reloaded the list from the database.
        EXPECT_EQ(Inside(dlg).m_listHolds, dlg.GetChosenSelection());
        EXPECT_EQ(Inside(dlg).m_list->GetItemCount(), Inside(dlg).m_arPrices.GetSize());
        EXPECT_FALSE(Inside(dlg).m_costDb.m_session.InTransaction());
    });

    ASSERT_EQ(boxes.Texts(), std::vector<wxString>{kImported});
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONINFORMATION);
    // The backup is the database as it was, with the database's key.
    const std::string backup = m_dir.File("Backup/") + kBackupName;
    EXPECT_EQ(Names(m_dir.File("Backup")), std::vector<std::string>{kBackupName});
    EXPECT_EQ(Contents(backup, kPassword), before);
    EXPECT_EQ(before[0][0], "ok");
    EXPECT_TRUE(NeedsAKey(backup));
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
        Inside(dlg).m_strExcelPath = wxString::FromUTF8(book);
        ASSERT_TRUE(dlg.ImportFromExcel(true));
    });
    const auto afterFirst = Contents(m_dbPath, kPassword);
    EditWithOpenpyxl(m_dir, book, nlohmann::json::array({{2, 3, 8.0}}));
    Run([&](CVarnholtDlg& dlg) {
        Inside(dlg).m_strExcelPath = wxString::FromUTF8(book);
        ASSERT_TRUE(dlg.ImportFromExcel(true));
    });

    EXPECT_EQ(Names(m_dir.File("Backup")), std::vector<std::string>{kBackupName});
    EXPECT_EQ(Contents(m_dir.File("Backup/") + kBackupName, kPassword), afterFirst);
    EXPECT_EQ(CCostFixture::OpenExisting(m_dbPath, kPassword).QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = 1"),
              "8");
}

// A silent import leaves out the success message only.
TEST_F(WorkbookCommands, SilentImportStillShowsFailures)
{
    Run([&](CVarnholtDlg& dlg) {
        Export(dlg, false);
        Inside(dlg).m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
        const size_t shown = m_boxes.Boxes().size();
        EXPECT_TRUE(dlg.ImportFromExcel(true));
        EXPECT_EQ(m_boxes.Boxes().size(), shown);
        Inside(dlg).m_strExcelPath = wxString::FromUTF8(m_dir.File("missing.xlsx"));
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
        wxString message;
        unsigned flags;
        bool backupMade;
    };
    const Case cases[] = {
        {"no path", "", false, "Path not found.", MB_ICONEXCLAMATION, false},
        {"not a workbook", notABook, false, kOpenFailure, MB_ICONERROR, false},
        {"no backup folder", good, true,
         wxString(kBackupFailure) + "\n./Backup/" + kBackupName + " cannot be written: No such file or directory.",
         MB_ICONERROR, false},
        {"price refused", badPrice, false, wxString(), 0, true},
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
            Inside(dlg).m_strExcelPath = wxString::FromUTF8(c.excelPath);
            result = dlg.ImportFromExcel(false);
            EXPECT_FALSE(Inside(dlg).m_costDb.m_session.InTransaction());
        });
        EXPECT_FALSE(result);
        ASSERT_FALSE(boxes.Boxes().empty());
        if (!c.message.empty())
        {
            EXPECT_EQ(boxes.Texts(), std::vector<wxString>{c.message});
            EXPECT_EQ(boxes.Boxes()[0].flags, c.flags);
        }
        EXPECT_EQ(ReadFileBytes(m_dbPath), before);
        // The backup is made before the checks, so a refused workbook leaves one.
        EXPECT_EQ(fs::exists(m_dir.File("Backup/") + kBackupName), c.backupMade);
    }
}

namespace
{
/// A second process that holds a lock on a plain database file until destroyed.
class CLockHolder
{
public:
    /// @param[in] mode 'r' a reader, 'w' a writer that has not begun to write, 'x' a writer that
    ///            keeps every other connection out
    CLockHolder(const std::string& dbPath, const std::string& readyPath, bool write)
        : CLockHolder(dbPath, readyPath, write ? 'w' : 'r')
    {
    }
    CLockHolder(const std::string& dbPath, const std::string& readyPath, char mode)
    {
        const std::string script = "import sqlite3,sys\n"
                                   "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                                   "c.execute({'w':'BEGIN IMMEDIATE','x':'BEGIN EXCLUSIVE'}.get(sys.argv[3],'BEGIN'))\n"
                                   "c.execute('SELECT count(*) FROM PREZZI').fetchall()\n"
                                   "open(sys.argv[2],'w').close()\n"
                                   "sys.stdin.read()\n";
        WriteFileBytes(readyPath + ".py", script);
        const std::string command =
            "/usr/bin/python3 '" + readyPath + ".py' '" + dbPath + "' '" + readyPath + "' " + std::string(1, mode);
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
            Inside(dlg).m_arComponentPrices.SetSize(2);
            Inside(dlg).m_arMixtureChambersPrices.SetSize(3);
            Inside(dlg).m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
            result = dlg.ImportFromExcel(false);
            EXPECT_EQ(Inside(dlg).m_arPrices.GetSize(), 0);
            EXPECT_EQ(Inside(dlg).m_arComponentPrices.GetSize(), 0);
            EXPECT_EQ(Inside(dlg).m_arMixtureChambersPrices.GetSize(), 0);
            EXPECT_FALSE(Inside(dlg).m_costDb.m_session.InTransaction());
        });
        EXPECT_FALSE(result);
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_TRUE(boxes.Texts().back().StartsWith(kCommitFailure)) << boxes.Texts().back();
        EXPECT_EQ(boxes.Boxes().back().flags, MB_ICONEXCLAMATION);
        // Whichever step the lock stopped, the user learns that another program holds it.
        const std::vector<wxString> texts = boxes.Texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const wxString& text) {
            return text.Contains("Another program holds the database locked");
        }));
    }
    EXPECT_EQ(ReadFileBytes(m_dbPath), before);
    auto db = CCostFixture::OpenExisting(m_dbPath);
    EXPECT_EQ(db.QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = 1"), "0.25");
}

namespace
{
/// Another program (vh_commit_loop) that commits to the database in a loop until destroyed; every
/// commit gives every PREZZI row the DESCR "state-<n>".
class CCommitLoop
{
public:
    CCommitLoop(const std::string& dbPath, const std::string& key, int pauseMs, const std::string& outputPath)
        : m_outputPath(outputPath)
    {
        const std::string command = std::string("'") + VARNHOLT_BINARY_DIR + "/tests/support/vh_commit_loop' '" +
                                    dbPath + "' '" + key + "' " + std::to_string(pauseMs) + " >'" + outputPath +
                                    "' 2>&1";
        m_pipe = popen(command.c_str(), "w");
        for (int i = 0; i < 200 && !Ready(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~CCommitLoop() { Stop(); }
    CCommitLoop(const CCommitLoop&) = delete;
    CCommitLoop& operator=(const CCommitLoop&) = delete;

    bool Ready() const { return ReadFileBytes(m_outputPath).rfind("ready\n", 0) == 0; }

    /// @return the helper's report ("ready", then the number of commits)
    std::string Stop()
    {
        if (m_pipe != nullptr)
            pclose(m_pipe);
        m_pipe = nullptr;
        return ReadFileBytes(m_outputPath);
    }

private:
    std::string m_outputPath;
    FILE* m_pipe = nullptr;
};

/// "state-<n>" when a backup opens with the key, passes the integrity check and holds one
/// committed state of the commit loop; otherwise what is wrong with it.
std::string CommittedState(const std::string& path, const std::string& key)
{
    try
    {
        auto db = CCostFixture::OpenExisting(path, key);
        const std::string integrity = db.QueryText("PRAGMA integrity_check");
        if (integrity != "ok")
            return "integrity check: " + integrity;
        const auto states = db.QueryRows("SELECT DISTINCT DESCR FROM PREZZI");
        if (states.size() != 1)
            return std::to_string(states.size()) + " states in one table";
        return states[0][0];
    }
    catch (const std::exception& error)
    {
        return std::string("does not open: ") + error.what();
    }
}
} // namespace

// Another program commits to the database while imports take their backups: each backup is one
// committed state (a copy of the file's bytes caught commits half-written), opens with the key
// and passes the integrity check.
TEST_F(WorkbookCommands, BackupsTakenWhileAnotherProgramCommitsHoldOneCommittedState)
{
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    // Rows enough that a commit writes for a while; outside category 1, so the workbook stays small.
    CCostFixture::OpenExisting(m_dbPath, kPassword)
        .Exec("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 40999) "
              "INSERT INTO PREZZI (IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART, CATEGORIA1, CATEGORIA2, "
              "CATEGORIA3) SELECT i, 'BULK-' || i, 1.5, '2024-03-05', 'bulk', 'B-' || i, 5, 50, 500 FROM n");

    constexpr int kImports = 8;
    // Without a pause between commits: the writer's commits overlap every backup.
    CCommitLoop writer(m_dbPath, m_password, 0, m_dir.File("writer.out"));
    ASSERT_TRUE(writer.Ready()) << writer.Stop();
    Run([&](CVarnholtDlg& dlg) {
        Inside(dlg).m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
        for (int i = 0; i < kImports; ++i)
        {
            m_now = At(2021, 3, 9, 14, 5, 10 + i);
            // The import's own update waits in vain for the writer's lock and fails (reported as
            // such); its backup is the point here.
            dlg.ImportFromExcel(true);
        }
    });
    const std::string report = writer.Stop();

    std::vector<std::string> expected;
    for (int i = 0; i < kImports; ++i)
        expected.push_back("Prezzi.mdb--2021-3-9--14-5-" + std::to_string(10 + i) + ".mdb");
    ASSERT_EQ(Names(m_dir.File("Backup")), expected);
    for (const std::string& name : expected)
    {
        const std::string state = CommittedState(m_dir.File("Backup/" + name), m_password);
        EXPECT_EQ(state.rfind("state-", 0), 0u) << name << ": " << state;
    }
    for (const MessageBoxRequest& box : m_boxes.Boxes())
        EXPECT_FALSE(box.text.StartsWith(kBackupFailure)) << box.text;
    std::printf("commit loop: %s", report.c_str());
}

// A backup that cannot be written stops the import with the reason; no part of it is left.
TEST_F(WorkbookCommands, ABackupThatCannotBeWrittenStopsTheImportWithTheReason)
{
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    const std::string before = ReadFileBytes(m_dbPath);
    struct Case
    {
        const char* name;
        bool readOnly;
        wxString reason;
    };
    const Case cases[] = {
        {"full disk", false, "The disk is full."},
        {"read-only disk", true, wxString("./Backup/") + kBackupName + " cannot be written: Read-only file system."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two pages: room for the partial file, not for the database's pages.
        CSmallDisk disk(m_dir.File("Backup"), 8192);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.Error();
        ASSERT_GT(fs::file_size(m_dbPath), 4u * 8192u);
        if (c.readOnly)
        {
            ASSERT_TRUE(disk.MakeReadOnly());
        }
        CMessageBoxScript boxes;
        bool result = true;
        Run([&](CVarnholtDlg& dlg) {
            Inside(dlg).m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
            result = dlg.ImportFromExcel(true);
        });
        EXPECT_FALSE(result);
        ASSERT_EQ(boxes.Texts(), std::vector<wxString>{wxString(kBackupFailure) + "\n" + c.reason});
        EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONERROR);
        EXPECT_EQ(Names(m_dir.File("Backup")), std::vector<std::string>{});
        EXPECT_EQ(ReadFileBytes(m_dbPath), before);
    }
}

// Signed in through a data link file: the backup is the database file that the link names, under
// that file's name, keyed as the database; the link (its password in the clear) is not copied.
TEST_F(WorkbookCommands, TheBackupOfADataLinkSignInIsTheDatabaseItNames)
{
    m_password = "link-pässword-2210";
    SetUp();
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    const std::string link = m_dir.File("costs.udl");
    WriteFileBytes(link, "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                             m_dbPath + ";Jet OLEDB:Database Password=" + m_password + "\r\n");
    const auto before = Contents(m_dbPath, m_password);

    CMessageBoxScript boxes;
    Run([&](CVarnholtDlg& dlg) {
        ASSERT_TRUE(Inside(dlg).m_costDb.Open(wxString::FromUTF8(link), wxString()));
        Inside(dlg).m_strDbPath = wxString::FromUTF8(link);
        Inside(dlg).m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
        EXPECT_TRUE(dlg.ImportFromExcel(false));
    });

    EXPECT_EQ(boxes.Texts(), std::vector<wxString>{kImported});
    ASSERT_EQ(Names(m_dir.File("Backup")), std::vector<std::string>{kBackupName});
    const std::string backup = m_dir.File("Backup/") + kBackupName;
    EXPECT_EQ(Contents(backup, m_password), before);
    EXPECT_EQ(ReadFileBytes(backup).find(m_password), std::string::npos);
}

// A fresh export keeps the workbook it replaces in the backup folder (edits not yet imported
// survive there); an export that appends replaces nothing and keeps nothing.
TEST_F(WorkbookCommands, ExportKeepsTheWorkbookItReplacesInTheBackupFolder)
{
    const std::string book = m_dir.File("AHU_Costs.xlsx");
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    EditWithOpenpyxl(m_dir, book, nlohmann::json::array({{2, 3, 42.5}}));
    const std::string edited = ReadFileBytes(book);

    CMessageBoxScript boxes;
    Run([&](CVarnholtDlg& dlg) {
        Export(dlg, false);
        Export(dlg, true);
    });

    EXPECT_EQ(boxes.Texts(),
              (std::vector<wxString>{"AHU_Costs.xlsx succesfully exported!", "AHU_Costs.xlsx succesfully exported!"}));
    ASSERT_EQ(Names(m_dir.File("Backup")), std::vector<std::string>{kWorkbookBackupName});
    EXPECT_EQ(ReadFileBytes(m_dir.File("Backup/") + kWorkbookBackupName), edited);
    const SheetDump fresh = Dump(book);
    EXPECT_EQ(fresh.maxRow, 2 + 4 + 4);
    const int firstId = static_cast<int>(std::get<double>(fresh.cells.at({2, 0})));
    EXPECT_EQ(std::get<double>(fresh.cells.at({2, 3})), (firstId - 1) + 0.25) << "the database's price, not the edit";
}

// Backups do not grow without end: after each one only the newest of that database (by the time
// their names spell) are kept, the one just made always among them, even when the clock was set
// back; files that only look like backups stay. The export's workbook backups follow the same
// rule. Every backup is its owner's alone.
TEST_F(WorkbookCommands, OnlyTheNewestBackupsOfEachFileAreKept)
{
    const std::string book = m_dir.File("AHU_Costs.xlsx");
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    const std::vector<std::string> earlier = {
        "Prezzi.mdb--2021-3-9--14-5-1.mdb", "Prezzi.mdb--2021-3-9--14-5-2.mdb", "Prezzi.mdb--2021-3-9--9-5-3.mdb",
        "Macchine.mdb--2019-1-1--0-0-0.mdb", "AHU_Costs.xlsx--2021-3-9--14-5-5.xlsx",
        "AHU_Costs.xlsx--2021-3-9--14-5-6.xlsx"};
    const std::vector<std::string> lookAlikes = {"Prezzi.mdb--2021-3-9--14-5-0.mdb.keep",
                                                 "Prezzi.mdb--2021-03-09--14-5-0.mdb", "Prezzi.mdb--2021-3-9.mdb"};
    for (const std::string& name : earlier)
        WriteFileBytes(m_dir.File("Backup/" + name), "earlier backup");
    for (const std::string& name : lookAlikes)
        WriteFileBytes(m_dir.File("Backup/" + name), "the user's copy");
    setenv("VARNHOLT_BACKUPS_KEPT", "2", 1);
    const mode_t previousMask = ::umask(022);

    // 14:05:07: the newest two of "Prezzi.mdb" stay, the new one and 14:05:02 (not 9:05:03,
    // which sorts after it as text).
    Run([&](CVarnholtDlg& dlg) {
        Inside(dlg).m_strExcelPath = wxString::FromUTF8(book);
        ASSERT_TRUE(dlg.ImportFromExcel(true));
    });
    std::vector<std::string> expected = {"AHU_Costs.xlsx--2021-3-9--14-5-5.xlsx",
                                         "AHU_Costs.xlsx--2021-3-9--14-5-6.xlsx",
                                         "Macchine.mdb--2019-1-1--0-0-0.mdb",
                                         "Prezzi.mdb--2021-3-9--14-5-2.mdb",
                                         kBackupName};
    expected.insert(expected.end(), lookAlikes.begin(), lookAlikes.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(m_dir.File("Backup")), expected);

    // The clock set back a year: the backup made now has the oldest name and stays, beside the
    // newest two by name.
    m_now = At(2020, 3, 9, 14, 5, 7);
    Run([&](CVarnholtDlg& dlg) {
        Inside(dlg).m_strExcelPath = wxString::FromUTF8(book);
        ASSERT_TRUE(dlg.ImportFromExcel(true));
    });
    expected.push_back("Prezzi.mdb--2020-3-9--14-5-7.mdb");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(m_dir.File("Backup")), expected);

    // A fresh export keeps the workbook it replaces and the newest other one.
    m_now = At(2021, 3, 9, 14, 5, 8);
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    setenv("VARNHOLT_BACKUPS_KEPT", "", 1);
    ::umask(previousMask);
    expected.erase(std::find(expected.begin(), expected.end(), "AHU_Costs.xlsx--2021-3-9--14-5-5.xlsx"));
    expected.push_back("AHU_Costs.xlsx--2021-3-9--14-5-8.xlsx");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(m_dir.File("Backup")), expected);
    for (const char* made : {kBackupName, "Prezzi.mdb--2020-3-9--14-5-7.mdb", "AHU_Costs.xlsx--2021-3-9--14-5-8.xlsx"})
    {
        struct stat st = {};
        ASSERT_EQ(::stat(m_dir.File(std::string("Backup/") + made).c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << made;
    }
}

// When the workbook cannot be kept, the export stops and nothing is overwritten: neither the
// workbook nor an earlier backup of the same second; without a template the workbook stays put.
TEST_F(WorkbookCommands, AnExportThatCannotKeepTheWorkbookItReplacesStops)
{
    const std::string book = m_dir.File("AHU_Costs.xlsx");
    const std::string earlier = m_dir.File("Backup/") + kWorkbookBackupName;
    const wxString stopped = "An error occured while generating the file AHU_Costs.xlsx, the exporting of the file has "
                             "stopped.\nThe workbook it would replace could not be copied to ./Backup/" +
                             wxString(kWorkbookBackupName) + ": ";
    const wxString noTemplate = "An error occured while generating the file AHU_Costs.xlsx, the exporting of the file "
                                "has stopped.\nIf there is any instance of the file open please close it.";
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    EditWithOpenpyxl(m_dir, book, nlohmann::json::array({{2, 3, 42.5}}));
    const std::string edited = ReadFileBytes(book);

    enum class Obstacle
    {
        EarlierBackup,
        ReadOnlyBackupFolder,
        NoTemplate
    };
    struct Case
    {
        const char* name;
        Obstacle obstacle;
        wxString message;
    };
    const Case cases[] = {
        {"a backup of that second exists", Obstacle::EarlierBackup, stopped + "A backup of that name exists already."},
        {"read-only backup folder", Obstacle::ReadOnlyBackupFolder, stopped + "Read-only file system."},
        {"no template", Obstacle::NoTemplate, noTemplate},
    };
    const std::string templatePath = m_dir.File("Excel/AHU_Costs_Template.xlsx");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSmallDisk> disk;
        if (c.obstacle == Obstacle::EarlierBackup)
            WriteFileBytes(earlier, "an earlier workbook");
        if (c.obstacle == Obstacle::ReadOnlyBackupFolder)
        {
            disk = std::make_unique<CSmallDisk>(m_dir.File("Backup"), 65536);
            if (!disk->Mounted())
            {
                std::printf("read-only case not run: %s\n", disk->Error().c_str());
                continue;
            }
            ASSERT_TRUE(disk->MakeReadOnly());
        }
        if (c.obstacle == Obstacle::NoTemplate)
            fs::rename(templatePath, templatePath + ".away");

        CMessageBoxScript boxes;
        Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });

        ASSERT_EQ(boxes.Texts(), std::vector<wxString>{c.message});
        EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONERROR);
        EXPECT_EQ(ReadFileBytes(book), edited);
        if (c.obstacle == Obstacle::EarlierBackup)
        {
            EXPECT_EQ(ReadFileBytes(earlier), "an earlier workbook");
            fs::remove(earlier);
        }
        if (c.obstacle == Obstacle::NoTemplate)
            fs::rename(templatePath + ".away", templatePath);
        disk.reset();
        EXPECT_EQ(Names(m_dir.File("Backup")), std::vector<std::string>{});
    }
}

// Internal codes of 32 to 49 characters (all that the record's field holds) go out whole in an
// export and come back whole, so the import updates their rows; a copy used to keep 31 of them.
TEST_F(WorkbookCommands, LongInternalCodesComeBackWholeAndTheirRowsAreUpdated)
{
    // Category 1 holds the ids 1, 4, 7 and 10.
    const std::map<int, std::string> codes = {{1, std::string(32, 'A')},
                                              {4, "INT-" + std::string(36, 'b')},
                                              {7, std::string(23, 'C') + "-tail-of-45-characters"},
                                              {10, std::string(49, 'D')}};
    {
        auto db = CCostFixture::OpenExisting(m_dbPath, kPassword);
        for (const auto& [id, code] : codes)
            db.Exec("UPDATE PREZZI SET CodInterno = '" + code + "' WHERE IdPrezzo = " + std::to_string(id));
    }
    const std::string book = m_dir.File("AHU_Costs.xlsx");
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    const SheetDump exported = Dump(book);
    ASSERT_EQ(exported.maxRow, 2 + 4);
    nlohmann::json edits = nlohmann::json::array();
    std::map<int, double> newPrices;
    for (int row = 2; row < 6; ++row)
    {
        const int id = static_cast<int>(std::get<double>(exported.cells.at({row, 0})));
        EXPECT_EQ(Text(exported.cells.at({row, 1})), codes.at(id));
        newPrices[id] = 100.5 + id;
        edits.push_back({row, 3, newPrices[id]});
    }
    EditWithOpenpyxl(m_dir, book, edits);

    CMessageBoxScript boxes;
    Run([&](CVarnholtDlg& dlg) {
        TypeExcelPath(dlg, book);
        Click(dlg, IDC_IMPORT_FROM_EXCEL);
    });

    EXPECT_EQ(boxes.Texts(), std::vector<wxString>{kImported});
    auto db = CCostFixture::OpenExisting(m_dbPath, kPassword);
    for (const auto& [id, price] : newPrices)
    {
        EXPECT_EQ(std::stod(db.QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = " + std::to_string(id))), price)
            << "id " << id;
        EXPECT_EQ(db.QueryText("SELECT CodInterno FROM PREZZI WHERE IdPrezzo = " + std::to_string(id)), codes.at(id));
    }
}

// The list does not hold the rows of what the boxes show after a load that failed or that a
// locked database refused: the export says so and writes nothing, where it wrote the rows of the
// previous category (or none) and said "succesfully exported!".
TEST_F(WorkbookCommands, ExportRefusesWhenTheListDoesNotHoldTheChosenSelection)
{
    m_password.clear();
    SetUp(); // the plain file another program can open
    const char* const kNotHeld = "Nothing was exported: the list does not hold the rows of the chosen selection.";
    const auto chooseCategory = [](CVarnholtDlg& dlg, int category) {
        SelectItem(Inside(dlg).m_comboCategory1, category);
        wxCommandEvent change(wxEVT_COMBOBOX, IDC_CATEGORY1);
        dlg.GetEventHandler()->SafelyProcessEvent(change);
    };
    struct Case
    {
        const char* name;
        std::function<void(CVarnholtDlg&)> spoil;
    };
    const Case cases[] = {
        {"the load fails",
         [&](CVarnholtDlg& dlg) {
             CCostFixture::OpenExisting(m_dbPath).Exec("ALTER TABLE PREZZI RENAME TO PREZZI_OLD");
             chooseCategory(dlg, 2);
             CCostFixture::OpenExisting(m_dbPath).Exec("ALTER TABLE PREZZI_OLD RENAME TO PREZZI");
         }},
        {"another program holds the database",
         [&](CVarnholtDlg& dlg) {
             CLockHolder holder(m_dbPath, m_dir.File("ready-x"), 'x');
             ASSERT_TRUE(holder.m_ready);
             chooseCategory(dlg, 2);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(m_dir.File("AHU_Costs.xlsx"));
        Run([&](CVarnholtDlg& dlg) {
            c.spoil(dlg);
            CMessageBoxScript boxes;
            Export(dlg, false);
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_TRUE(boxes.Texts()[0].StartsWith(kNotHeld)) << boxes.Texts()[0];
            EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONEXCLAMATION);
            EXPECT_FALSE(fs::exists(m_dir.File("AHU_Costs.xlsx")));

            // Chosen again, once the database answers, the category exports.
            chooseCategory(dlg, 2);
            CMessageBoxScript again;
            Export(dlg, false);
            EXPECT_EQ(again.Texts(), std::vector<wxString>{"AHU_Costs.xlsx succesfully exported!"});
        });
        EXPECT_EQ(static_cast<int>(std::get<double>(Dump(m_dir.File("AHU_Costs.xlsx")).cells.at({2, 0})) - 1) % 3, 1)
            << "the rows of category 2";
    }
}

// Right after a new sign-in the list holds nothing: the export asks for the choice, where it wrote
// the rows of the database signed in to before.
TEST_F(WorkbookCommands, ExportRightAfterANewSignInAsksForTheChoice)
{
    {
        CCostFixture machines(m_dir.File("Macchine.mdb"), CostSchema::Macchine, kPassword);
        machines.AddSampleData(4);
    }
    m_app.m_strPrezziPassword = kPassword;
    m_app.m_strMacchinePassword = kPassword;
    CVarnholtDlg dlg;
    CScriptedModalRun run([&](CDialogEx& d) {
        auto& main = static_cast<CVarnholtDlg&>(d);
        const auto signIn = [&](const std::string& path) {
            static_cast<wxTextCtrl*>(main.FindWindow(IDC_DATABASE_PATH))->ChangeValue(wxString::FromUTF8(path));
            Click(main, IDC_SIGN_IN);
            ASSERT_TRUE(Inside(main).m_costDb.IsOpen());
        };
        const auto choose = [&](int item) {
            SelectItem(Inside(main).m_comboCategory1, item);
            wxCommandEvent change(wxEVT_COMBOBOX, IDC_CATEGORY1);
            main.GetEventHandler()->SafelyProcessEvent(change);
        };
        const auto exportOnce = [&] {
            CMessageBoxScript boxes;
            Export(main, false);
            return boxes.Texts();
        };
        signIn(m_dbPath);
        choose(1);
        ASSERT_EQ(exportOnce(), std::vector<wxString>{"AHU_Costs.xlsx succesfully exported!"});
        const std::string exported = ReadFileBytes(m_dir.File("AHU_Costs.xlsx"));

        Click(main, IDC_SIGN_OUT);
        signIn(m_dbPath);
        EXPECT_EQ(exportOnce(), std::vector<wxString>{"Select a category to export."});
        Click(main, IDC_SIGN_OUT);
        signIn(m_dir.File("Macchine.mdb"));
        EXPECT_EQ(exportOnce(), std::vector<wxString>{"Select a table to export."});
        EXPECT_EQ(ReadFileBytes(m_dir.File("AHU_Costs.xlsx")), exported);

        choose(4);
        EXPECT_EQ(exportOnce(), std::vector<wxString>{"AHU_Costs.xlsx succesfully exported!"});
        EXPECT_EQ(Text(Dump(m_dir.File("AHU_Costs.xlsx")).cells.at({0, 5})), "LAMIERATI");
    });
    dlg.DoModal();
}

// The workbook path typed into its box is the one imported, as the typed database path is: with
// nothing browsed, and over a workbook browsed before.
TEST_F(WorkbookCommands, TheTypedExcelPathIsImported)
{
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    const std::string typed = m_dir.File("typed.xlsx");
    fs::copy_file(m_dir.File("AHU_Costs.xlsx"), typed);
    const auto price = [&] {
        return CCostFixture::OpenExisting(m_dbPath, kPassword).QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = 1");
    };
    for (const bool browsedBefore : {false, true})
    {
        SCOPED_TRACE(browsedBefore ? "over a browsed workbook" : "nothing browsed");
        const double newPrice = browsedBefore ? 66.5 : 55.5;
        EditWithOpenpyxl(m_dir, typed, nlohmann::json::array({{2, 3, newPrice}}));
        CMessageBoxScript boxes;
        Run([&](CVarnholtDlg& dlg) {
            if (browsedBefore)
            {
                CScriptedFileDialog browse(wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx")));
                Click(dlg, IDC_BROWSE_EXCEL);
                ASSERT_EQ(Inside(dlg).m_strExcelPath, wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx")));
            }
            TypeExcelPath(dlg, typed);
            Click(dlg, IDC_IMPORT_FROM_EXCEL);
            EXPECT_EQ(Inside(dlg).m_strExcelPath, wxString::FromUTF8(typed));
        });
        ASSERT_FALSE(boxes.Texts().empty());
        EXPECT_EQ(boxes.Texts()[0], kImported);
        EXPECT_EQ(price(), wxString::FromDouble(newPrice).utf8_string());
    }
}

// Another program holds the database locked: the user is told so (the backup is the first step to
// meet the lock), never asked whether to go on with another version because the version could not
// be read.
TEST_F(WorkbookCommands, ImportWhileAnotherProgramHoldsTheDatabaseSaysItIsLocked)
{
    m_password.clear();
    SetUp();
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    EditWithOpenpyxl(m_dir, m_dir.File("AHU_Costs.xlsx"), nlohmann::json::array({{2, 3, 77.0}}));
    const std::string before = ReadFileBytes(m_dbPath);
    CMessageBoxScript boxes;
    Run([&](CVarnholtDlg& dlg) {
        CLockHolder holder(m_dbPath, m_dir.File("ready-x"), 'x');
        ASSERT_TRUE(holder.m_ready);
        Inside(dlg).m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
        EXPECT_FALSE(dlg.ImportFromExcel(false));
    });
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].AfterFirst('\n').Contains("locked")) << boxes.Texts()[0];
    EXPECT_NE(boxes.Boxes()[0].flags & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(ReadFileBytes(m_dbPath), before);
}

// A database that cannot be written, or whose disk is full, is named as such below the message of
// the step that failed; nothing of the workbook is written.
TEST_F(WorkbookCommands, ImportIntoAReadOnlyOrFullDatabaseSaysWhy)
{
    Run([&](CVarnholtDlg& dlg) { Export(dlg, false); });
    EditWithOpenpyxl(m_dir, m_dir.File("AHU_Costs.xlsx"), nlohmann::json::array({{2, 3, 77.0}}));
    const std::string original = m_dbPath;
    const auto import = [&] {
        CMessageBoxScript boxes;
        Run([&](CVarnholtDlg& dlg) {
            Inside(dlg).m_strExcelPath = wxString::FromUTF8(m_dir.File("AHU_Costs.xlsx"));
            EXPECT_FALSE(dlg.ImportFromExcel(false));
        });
        std::vector<wxString> texts = boxes.Texts();
        return texts;
    };
    {
        SCOPED_TRACE("read-only");
        CReadOnlyFile readOnly(m_dbPath);
        if (readOnly.IsReady())
        {
            const std::vector<wxString> texts = import();
            ASSERT_FALSE(texts.empty());
            EXPECT_TRUE(texts[0].StartsWith("An error occured while updating the database\nThe database file is "
                                            "read-only"))
                << texts[0];
        }
    }
    {
        SCOPED_TRACE("full disk");
        fs::create_directory(m_dir.File("disk"));
        CSmallDisk disk(m_dir.File("disk"), 256 * 1024);
        if (!disk.Mounted())
            GTEST_SKIP() << "this process may not mount a small file system";
        m_dbPath = m_dir.File("disk/Prezzi.mdb");
        fs::copy_file(original, m_dbPath);
        disk.Fill();
        const std::string before = ReadFileBytes(m_dbPath);
        const std::vector<wxString> texts = import();
        ASSERT_FALSE(texts.empty());
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [](const wxString& text) { return text.AfterFirst('\n').Contains("The disk is full."); }))
            << texts[0];
        EXPECT_EQ(ReadFileBytes(m_dbPath), before);
        m_dbPath = original;
    }
}

// An export to a disk without room says that the disk is full.
TEST_F(WorkbookCommands, ExportToAFullDiskSaysSo)
{
    fs::create_directory(m_dir.File("disk"));
    CSmallDisk disk(m_dir.File("disk"), 256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "this process may not mount a small file system";
    fs::copy(m_dir.File("Excel"), m_dir.File("disk/Excel"));
    disk.Fill();
    CMessageBoxScript boxes;
    Run([&](CVarnholtDlg& dlg) {
        fs::current_path(m_dir.File("disk"));
        Export(dlg, false);
        fs::current_path(m_dir.Path());
    });
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].StartsWith("An error occured while generating the file")) << boxes.Texts()[0];
    EXPECT_TRUE(boxes.Texts()[0].EndsWith("\nThe disk is full.")) << boxes.Texts()[0];
}
