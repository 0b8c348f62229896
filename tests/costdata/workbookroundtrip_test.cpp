// The whole exchange: database -> export -> a user's edit in another program -> import -> database.

#include <cmath>

#include <gtest/gtest.h>

#include "costdata/costdatabase.h"
#include "costdata/costworkbook.h"
#include "db/transaction.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "workbooktesting.h"
#include "xlsx/book.h"
#include "support/costarrayset.h"

using namespace wbtest;

namespace
{

const char* const kPassword = "wb-roundtrip-key";
using Rows = std::vector<std::vector<std::string>>;
using DatabaseDump = std::map<std::string, Rows>;

// Fixture for one round trip. The arrays inherited from CCostArraySet (prices, len and the rest)
// are the state shared by the load helpers, Export and Import, so a test fills them before Export
// and Import reads back into them.
class WorkbookRoundTrip : public ::testing::Test, protected CCostArraySet
{
protected:
    void Prepare(CostSchema schema)
    {
        m_schema = schema;
        // Each schema gets its own database file name inside the temporary workbook directory.
        m_path = m_dir.File(schema == CostSchema::Prezzi ? "Prezzi.mdb" : "Macchine.mdb");
        {
            // The braces end this fixture's lifetime before m_db opens the same file.
            CCostFixture fixture(m_path, schema, kPassword);
            // The tests later index the second and fourth PREZZI records and the third INFO LEN
            // SEZIONI record, so this sample must give at least that many rows.
            fixture.AddSampleData(6);
        }
        ASSERT_TRUE(m_db.Open(wxString(m_path), kPassword));
    }

    void TearDown() override { m_db.Close(); }

    /// Every table of the database, every row, every column.
    DatabaseDump DumpDatabase()
    {
        // Each dump opens its own connection to the file, so it reads what was committed,
        // independent of m_db's session.
        CCostFixture fixture = CCostFixture::OpenExisting(m_path, kPassword);
        DatabaseDump dump;
        std::vector<std::string> tables = CCostFixture::CostTables(m_schema);
        // The two version tables are compared too, so an import that touches them also fails the
        // equality checks.
        tables.push_back("VERSIONE");
        tables.push_back("VERSIONI TABELLE");
        for (const std::string& table : tables)
            dump[table] = fixture.QueryRows("SELECT * FROM [" + table + "] ORDER BY 1");
        return dump;
    }

    Rows Query(const std::string& sql) { return CCostFixture::OpenExisting(m_path, kPassword).QueryRows(sql); }

    void Export(CostTableType type)
    {
        CCostWorkbook workbook;
        // The steps run in this order: prepare, load the output, write the table, save, release.
        // The tests then edit the saved file at AHU_Costs.xlsx.
        ASSERT_TRUE(workbook.PrepareFile(true, type));
        workbook.LoadOutput();
        workbook.ExportTable(m_db.GetDbVersion(), type, prices, components, mixtures, lamierati, fori, len, pc, att,
                             eurovent);
        workbook.Save(true);
        workbook.ReleaseBook();
    }

    /// The import as the command runs it: load, read, transaction, update, commit.
    bool Import()
    {
        CCostWorkbook workbook;
        if (!workbook.m_pBook->load(m_dir.File("AHU_Costs.xlsx")))
            return false;
        if (!workbook.ReadWorkbook(m_db, prices, components, mixtures, lamierati, fori, len, pc, att, eurovent))
        {
            workbook.ReleaseBook();
            return false;
        }
        CTransaction transaction(m_db.m_session);
        // Because of &&, Commit runs only when UpdateDatabase succeeds. Otherwise the transaction
        // is left uncommitted, and the failure tests expect the database to match its earlier
        // dump.
        const bool committed = workbook.UpdateDatabase(m_db, prices, components, m_db.m_session, mixtures, lamierati,
                                                       fori, len, pc, att, eurovent) &&
                               SUCCEEDED(transaction.Commit());
        workbook.ReleaseBook();
        return committed;
    }

    /// Fills the price array from the database as a list load does.
    void LoadPrices()
    {
        prices.RemoveAll();
        for (const auto& row :
             Query("SELECT IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART FROM PREZZI ORDER BY IdPrezzo"))
        {
            InfoPrice r;
            r.IdPrezzo = std::stoi(row[0]);
            r.CodInterno = wxString::FromUTF8(row[1]);
            // Prices are held as integers scaled by 10000, and llround rounds to the nearest unit
            // instead of truncating. For example, "12.3456" becomes 123456.
            r.Prezzo = std::llround(std::stod(row[2]) * 10000);
            r.Data.ParseIsoText(wxString::FromUTF8(row[3]));
            r.DESCR = wxString::FromUTF8(row[4]);
            r.CODART = wxString::FromUTF8(row[5]);
            prices.Add(r);
        }
    }

    CWorkbookDir m_dir;
    CostSchema m_schema = CostSchema::Prezzi;
    std::string m_path;
    CCostDatabase m_db;
    CMessageBoxScript boxes;
};

// Import stamps each edited row's Data with the current date, so the expected dumps use this
// value.
std::string Today()
{
    return COleDateTime::GetCurrentTime().FormatIsoText(false).utf8_string();
}

} // namespace

TEST_F(WorkbookRoundTrip, PricesEditedElsewhereReachTheDatabaseAndNothingElse)
{
    Prepare(CostSchema::Prezzi);
    LoadPrices();
    Export(ctPrezzi);
    const DatabaseDump before = DumpDatabase();

    // Row 3 is the second record, row 5 the fourth.
    EditWithOpenpyxl(m_dir, m_dir.File("AHU_Costs.xlsx"),
                     nlohmann::json::array({{3, 3, 99.75}, {5, 4, "NEW \"ART\" 5"}}));
    ASSERT_TRUE(Import());
    EXPECT_TRUE(boxes.Boxes().empty());

    DatabaseDump expected = before;
    Rows& rows = expected["PREZZI"];
    const Rows header = Query("PRAGMA table_info([PREZZI])");
    auto column = [&](const std::string& name) {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i][1] == name)
                return i;
        ADD_FAILURE() << "no column " << name;
        return std::size_t{0};
    };
    // rows[1] is the second record because the dump is ordered by IdPrezzo, the first column.
    rows[1][column("Prezzo")] = "99.75";
    rows[1][column("Data")] = Today();
    rows[3][column("CODART")] = "NEW \"ART\" 5";
    rows[3][column("Data")] = Today();
    EXPECT_EQ(DumpDatabase(), expected);
}

TEST_F(WorkbookRoundTrip, RejectedValueLeavesDatabaseUnchanged)
{
    Prepare(CostSchema::Prezzi);
    LoadPrices();
    Export(ctPrezzi);
    const DatabaseDump before = DumpDatabase();
    // The negative price in row 4 is rejected. The valid edit in row 2 must not reach the database
    // either, and exactly one message box is shown.
    EditWithOpenpyxl(m_dir, m_dir.File("AHU_Costs.xlsx"), nlohmann::json::array({{2, 3, 50.0}, {4, 3, -5.0}}));
    EXPECT_FALSE(Import());
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(DumpDatabase(), before);
}

TEST_F(WorkbookRoundTrip, FailedStatementLeavesDatabaseUnchanged)
{
    Prepare(CostSchema::Prezzi);
    // The trigger aborts any update that sets CODART to 'FAIL', so UpdateDatabase fails partway
    // through, after the row 2 edit.
    CCostFixture::OpenExisting(m_path, kPassword)
        .Exec("CREATE TRIGGER refuse BEFORE UPDATE ON PREZZI WHEN NEW.CODART = 'FAIL' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    LoadPrices();
    Export(ctPrezzi);
    const DatabaseDump before = DumpDatabase();
    EditWithOpenpyxl(m_dir, m_dir.File("AHU_Costs.xlsx"), nlohmann::json::array({{2, 3, 50.0}, {6, 4, "FAIL"}}));
    EXPECT_FALSE(Import());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // The message must carry the trigger's own error text.
    EXPECT_TRUE(boxes.Texts()[0].StartsWith("An error occured while updating the database\nrefused\nRow 7 of the workbook"))
        << boxes.Texts()[0];
    // After this failed import the price array is expected to be empty.
    EXPECT_EQ(prices.GetSize(), 0);
    EXPECT_EQ(DumpDatabase(), before);
}

TEST_F(WorkbookRoundTrip, SectionLengthsEditedElsewhere)
{
    Prepare(CostSchema::Macchine);
    // Fills the len array from the database the way LoadPrices fills prices, so that Export has
    // rows to write.
    for (const auto& row : Query("SELECT idLEN, IDSEZIONE, IDMACCHINA, VAL, COND, [order], INCREMENTO "
                                 "FROM [INFO LEN SEZIONI] ORDER BY idLEN"))
    {
        InfoLenSezioni r;
        r.idLEN = std::stoi(row[0]);
        r.IDSEZIONE = std::stoi(row[1]);
        r.IDMACCHINA = std::stoi(row[2]);
        r.VAL = wxString::FromUTF8(row[3]);
        r.COND = wxString::FromUTF8(row[4]);
        r.order = std::stoi(row[5]);
        r.INCREMENTO = std::stoi(row[6]);
        len.Add(r);
    }
    Export(ctInfoLenSezioni);
    const DatabaseDump before = DumpDatabase();
    // Worksheet row 4 is the third record, index 2 in the dump. The padded text is expected to be
    // stored trimmed, as "H+100", and the number 9.0 is expected in the order column as "9".
    EditWithOpenpyxl(m_dir, m_dir.File("AHU_Costs.xlsx"), nlohmann::json::array({{4, 3, "  H+100  "}, {4, 5, 9.0}}));
    ASSERT_TRUE(Import());

    DatabaseDump expected = before;
    const Rows header = Query("PRAGMA table_info([INFO LEN SEZIONI])");
    for (std::size_t i = 0; i < header.size(); ++i)
    {
        if (header[i][1] == "VAL")
            expected["INFO LEN SEZIONI"][2][i] = "H+100";
        if (header[i][1] == "order")
            expected["INFO LEN SEZIONI"][2][i] = "9";
    }
    EXPECT_EQ(DumpDatabase(), expected);
}
