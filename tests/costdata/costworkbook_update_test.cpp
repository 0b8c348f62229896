// The database update of an import, against real encrypted databases built from the schema.

#include "costdata/costworkbook.h"

#include <functional>

#include <gtest/gtest.h>

#include "costdata/costdatabase.h"
#include "db/transaction.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "workbooktesting.h"
#include "xlsx/book.h"
#include "support/costarrayset.h"

using namespace wbtest;

namespace
{

// Used both to build each fixture database and to open it through CCostDatabase.
const char* const kPassword = "wb-update-key";
// The first line of every update-failure box; the database's reason and the record follow on later
// lines.
const char* const kUpdateFailure = "An error occured while updating the database";

using Rows = std::vector<std::vector<std::string>>;

// The current date as ISO text, compared with the Data column an update stamps on changed price
// rows; the check assumes the update and the comparison fall on the same day.
std::string Today()
{
    return COleDateTime::GetCurrentTime().FormatIsoText(false).utf8_string();
}

/// A database of one schema with five sample rows per table, open, and a workbook whose stamp
/// names the table under test (the update takes its table type from there).
class CostWorkbookUpdate : public ::testing::Test, protected CCostArraySet
{
protected:
    // Builds the database for one schema, opens it, then loads a workbook whose row 0, column 5
    // holds the table name that UpdateDatabase reads as the table type.
    void Prepare(CostSchema schema, const std::string& table)
    {
        // Prezzi.mdb holds the price tables; Macchine.mdb holds the machine tables such as
        // LAMIERATI and INFO LEN SEZIONI.
        m_path = m_dir.File(schema == CostSchema::Prezzi ? "Prezzi.mdb" : "Macchine.mdb");
        {
            // Scoped so the fixture that wrote the sample rows is destroyed before m_db opens the
            // same file.
            CCostFixture fixture(m_path, schema, kPassword);
            fixture.AddSampleData(5);
        }
        ASSERT_TRUE(m_db.Open(wxString(m_path), kPassword));
        SheetSpec sheet;
        sheet.Text(0, 5, table);
        const std::string book = m_dir.File("stamp.xlsx");
        WriteWithOpenpyxl(m_dir, book, sheet);
        // Loads into the book that m_workbook already owns; tests that call Prepare more than once
        // first release it and create a new book with xlCreateXMLBookW.
        ASSERT_TRUE(m_workbook.m_pBook->load(book));
    }

    // Runs after each test; tests that re-prepare within one body do the same steps by hand.
    void TearDown() override
    {
        m_workbook.ReleaseBook();
        m_db.Close();
    }

    // Each call returns a new fixture on the file, so reads see only what the update committed.
    CCostFixture Check() { return CCostFixture::OpenExisting(m_path, kPassword); }

    /// Runs the update inside a transaction and commits when it succeeded; a failed update is
    /// rolled back as the transaction's scope ends.
    bool Update()
    {
        CTransaction transaction(m_db.m_session);
        // Every array is passed, but only the one matching the stamp's table is written, as
        // SectionLengthsFollowTheOrderColumn shows.
        if (!m_workbook.UpdateDatabase(m_db, prices, components, m_db.m_session, mixtures, lamierati, fori, len, pc,
                                       att, eurovent))
            return false;
        return SUCCEEDED(transaction.Commit());
    }

    CScratchDir m_dir;
    std::string m_path;
    CCostDatabase m_db;
    CCostWorkbook m_workbook;
    CMessageBoxScript boxes;
};

// Fills the four fields the price update compares and writes: id, internal code, the price read
// from the sheet, and article code.
InfoPrice Price(int id, const std::string& code, double price, const std::string& codart)
{
    InfoPrice r;
    r.IdPrezzo = id;
    r.CodInterno = wxString::FromUTF8(code);
    r.PrezzoExcel = price;
    r.CODART = wxString::FromUTF8(codart);
    return r;
}

// The column order gives the indexes used below: 0 id, 1 internal code, 2 price, 3 date, 4 article
// code.
const char* const kPriceQuery = "SELECT IdPrezzo, CodInterno, Prezzo, Data, CODART FROM PREZZI ORDER BY IdPrezzo";

} // namespace

TEST_F(CostWorkbookUpdate, PricesChangeOnlyWhenPriceOrCodeDiffers)
{
    Prepare(CostSchema::Prezzi, "PREZZI");
    // Gives row 4 a NULL article code; the record for id 4 then carries "X" with the same price
    // and must leave the row untouched.
    Check().Exec("UPDATE PREZZI SET CODART = NULL WHERE IdPrezzo = 4");
    const Rows before = Check().QueryRows(kPriceQuery);
    ASSERT_EQ(before.size(), 5u);

    // Covers each case: no change, a price change and a code change (each of which stamps today's
    // date), a NULL stored code, and an id with no row.
    prices.Add(Price(1, before[0][1], std::stod(before[0][2]), before[0][4]));     // unchanged
    prices.Add(Price(2, before[1][1], 12.5, before[1][4]));                        // new price
    // The embedded quotes must reach the database as written.
    prices.Add(Price(3, before[2][1], std::stod(before[2][2]), "He said \"hi\"")); // new code
    prices.Add(Price(4, before[3][1], std::stod(before[3][2]), "X"));              // NULL code, same price
    prices.Add(Price(99, "nobody", 1.0, "none"));                                  // no such row
    ASSERT_TRUE(Update());
    EXPECT_TRUE(boxes.Boxes().empty());

    Rows expected = before;
    expected[1][2] = "12.5";
    expected[1][3] = Today();
    expected[2][4] = "He said \"hi\"";
    expected[2][3] = Today();
    EXPECT_EQ(Check().QueryRows(kPriceQuery), expected);
    // A successful update leaves the caller's array filled.
    EXPECT_EQ(prices.GetSize(), 5) << "the array is kept";
}

// A price bound for a currency column is rounded to ten-thousandths; a double column takes the
// value exactly as read.
TEST_F(CostWorkbookUpdate, CurrencyColumnsTakeTenThousandthsDoublesStayExact)
{
    struct Case
    {
        double value;
        const char* stored;
    };
    // Rounds at the fourth decimal: 12.34567 becomes 12.3457, 12.34564 becomes 12.3456, 0.00004
    // becomes 0, and 7.0 reads back as "7".
    const Case cases[] = {{12.34567, "12.3457"}, {12.34564, "12.3456"}, {0.00004, "0"}, {7.0, "7"}};
    for (const Case& c : cases)
    {
        // Each case rebuilds the database from scratch, so every case starts from the same sample
        // row.
        Prepare(CostSchema::Prezzi, "PREZZI");
        const Rows before = Check().QueryRows(kPriceQuery);
        prices.RemoveAll();
        prices.Add(Price(1, before[0][1], c.value, before[0][4]));
        ASSERT_TRUE(Update()) << c.value;
        EXPECT_EQ(Check().QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = 1"), c.stored) << c.value;
        // Release, close and a new book undo Prepare, so the next Prepare can load into a fresh
        // book.
        m_workbook.ReleaseBook();
        m_db.Close();
        m_workbook.m_pBook = xlCreateXMLBookW();
    }

    // PREZZO is a currency column (3.14159 is stored as 3.1416), while PESO is a double column and
    // keeps all its digits.
    Prepare(CostSchema::Prezzi, "COMPONENTI STRUTTURA");
    InfoComponentPrice r;
    r.CODICE = wxString("CODICE-1");
    r.PrezzoExcel = 3.14159;
    r.PESO = 1.23456789;
    components.Add(r);
    ASSERT_TRUE(Update());
    EXPECT_EQ(Check().QueryRows("SELECT PREZZO, PESO FROM [COMPONENTI STRUTTURA] WHERE CODICE = 'CODICE-1'"),
              (Rows{{"3.1416", "1.23456789"}}));
}

// Text keys match without regard to letter case, as in Jet; a change of case in the article code
// is still a change.
TEST_F(CostWorkbookUpdate, TextKeysIgnoreCase)
{
    Prepare(CostSchema::Prezzi, "PREZZI");
    const Rows before = Check().QueryRows(kPriceQuery);
    ASSERT_EQ(before[0][1], "CodInterno-0");
    // "CODINTERNO-0" finds the row stored as "CodInterno-0", so the new price 55 is written.
    prices.Add(Price(1, "CODINTERNO-0", 55.0, before[0][4]));
    // The code matches "CodInterno-1" ignoring case; the price is unchanged, but "codart-1"
    // against the stored "CODART-1" counts as a change and stamps the date.
    prices.Add(Price(2, "codinterno-1", std::stod(before[1][2]), "codart-1"));
    ASSERT_EQ(before[1][4], "CODART-1");
    ASSERT_TRUE(Update());
    Rows expected = before;
    expected[0][2] = "55";
    expected[0][3] = Today();
    expected[1][4] = "codart-1";
    expected[1][3] = Today();
    EXPECT_EQ(Check().QueryRows(kPriceQuery), expected);

    m_workbook.ReleaseBook();
    m_db.Close();
    m_workbook.m_pBook = xlCreateXMLBookW();
    Prepare(CostSchema::Prezzi, "COMPONENTI STRUTTURA");
    InfoComponentPrice r;
    // The key "codice-2" updates the row stored as "CODICE-2"; PESO, a double column, reads back
    // as "4.0".
    r.CODICE = wxString("codice-2");
    r.PrezzoExcel = 9.5;
    r.PESO = 4.0;
    components.Add(r);
    ASSERT_TRUE(Update());
    EXPECT_EQ(Check().QueryRows("SELECT PREZZO, PESO FROM [COMPONENTI STRUTTURA] WHERE CODICE = 'CODICE-2'"),
              (Rows{{"9.5", "4.0"}}));
}

// Records whose statement reached no row are counted and the first is named; a price record whose
// row already holds its values is no such record.
TEST_F(CostWorkbookUpdate, RecordsThatReachNoRowAreCounted)
{
    struct Case
    {
        // The stamp's table name, how to fill its array, the expected unmatched count, and the
        // code of the first unmatched record.
        const char* table;
        std::function<void(const Rows&)> fill;
        int unmatched;
        const char* firstCode;
    };
    const Case cases[] = {
        {"PREZZI",
         [this](const Rows& before) {
             prices.Add(Price(1, before[0][1], std::stod(before[0][2]), before[0][4])); // unchanged
             // A 31-character code matches no row, and the message must name it in full.
             prices.Add(Price(2, std::string(31, 'K'), 3.0, "A"));                      // cut code
             // Matches id 3 ignoring case, so it counts as matched.
             prices.Add(Price(3, "codinterno-2", 4.0, "B"));                            // case differs
             prices.Add(Price(99, "nobody", 1.0, "none"));                              // no such id
         },
         2, "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK"},
        {"COMPONENTI STRUTTURA",
         [this](const Rows&) {
             InfoComponentPrice r;
             r.CODICE = wxString("CODICE-0");
             components.Add(r);
             // The leading space is kept, so this key reaches no row.
             r.CODICE = wxString(" CODICE-1");
             components.Add(r);
         },
         1, " CODICE-1"},
        {"PREZZI CAMERA DI MISCELA",
         [this](const Rows&) {
             InfoMixtureChambersPrice r;
             r.IdSerranda = 1;
             r.Prices = {1.0, 2.0};
             mixtures.Add(r);
             r.IdSerranda = 404;
             mixtures.Add(r);
         },
         1, "404"},
        {"INFO LEN SEZIONI",
         [this](const Rows&) {
             InfoLenSezioni r;
             r.idLEN = 2;
             len.Add(r);
             r.idLEN = 777;
             len.Add(r);
             r.idLEN = 778;
             len.Add(r);
         },
         2, "777"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        // Only INFO LEN SEZIONI lives in the Macchine schema; for it the fill ignores the rows, so
        // a trivial query is enough.
        const bool prezzi = std::string(c.table) != "INFO LEN SEZIONI";
        Prepare(prezzi ? CostSchema::Prezzi : CostSchema::Macchine, c.table);
        c.fill(Check().QueryRows(prezzi ? kPriceQuery : "SELECT 1"));
        // The records came from sheet rows 2, 4, 5 and 9 (rows 3 and 6 to 8 were empty).
        m_workbook.m_dataRows = {2, 4, 5, 9};
        // Trims or pads to one sheet row per record: four price records keep {2,4,5,9}, two
        // component or mixture records keep {2,4}, three length records keep {2,4,5}.
        m_workbook.m_dataRows.resize(
            static_cast<std::size_t>(prices.GetSize() + components.GetSize() + mixtures.GetSize() + len.GetSize()));
        ASSERT_TRUE(Update());
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(m_workbook.m_nUnmatchedRows, c.unmatched);
        // In each case the first unmatched record is the second one, so m_dataRows[1] gives row 4,
        // which the message shows one-based as row 5.
        EXPECT_EQ(m_workbook.m_nFirstUnmatchedRow, 4);
        EXPECT_EQ(m_workbook.m_strFirstUnmatchedCode, wxString::FromUTF8(c.firstCode));
        EXPECT_EQ(m_workbook.ImportResultMessage(),
                  wxString::Format("New version succesfully imported on the database!\n\n%d row(s) of the workbook "
                                   "matched no row of the database and changed nothing; the first is row 5, code %s.",
                                   c.unmatched, wxString::FromUTF8(c.firstCode)));
        m_workbook.ReleaseBook();
        m_db.Close();
        m_workbook.m_pBook = xlCreateXMLBookW();
        // Clears every array the cases fill, so the next case's counts start from zero.
        prices.RemoveAll();
        components.RemoveAll();
        mixtures.RemoveAll();
        len.RemoveAll();
    }
}

TEST_F(CostWorkbookUpdate, FailedStatementUndoesEverythingAndTellsUser)
{
    Prepare(CostSchema::Prezzi, "PREZZI");
    // The trigger aborts only the update whose CODART is 'FAIL', which is the second record.
    Check().Exec("CREATE TRIGGER refuse BEFORE UPDATE ON PREZZI WHEN NEW.CODART = 'FAIL' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const Rows before = Check().QueryRows(kPriceQuery);
    prices.Add(Price(1, before[0][1], 77.0, before[0][4]));
    prices.Add(Price(2, before[1][1], 78.0, "FAIL"));
    prices.Add(Price(3, before[2][1], 79.0, before[2][4]));
    EXPECT_FALSE(Update());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The database's reason, then the record whose statement it refused.
    EXPECT_EQ(boxes.Boxes()[0].text,
              wxString(kUpdateFailure) + "\nrefused\nRow 4 of the workbook, code " + before[1][1] + ".");
    EXPECT_EQ(boxes.Boxes()[0].flags, 0u);
    // After a failure the array is emptied, the book released and the transaction closed, and the
    // first record's change is undone with the rest.
    EXPECT_EQ(prices.GetSize(), 0);
    EXPECT_EQ(m_workbook.m_pBook, nullptr);
    EXPECT_FALSE(m_db.m_session.InTransaction());
    EXPECT_EQ(Check().QueryRows(kPriceQuery), before);
}

// The failure is told while the array still holds its records (a list drawing from it during the
// message finds them), and emptied afterwards.
TEST_F(CostWorkbookUpdate, FailureIsToldBeforeTheArrayIsEmptied)
{
    Prepare(CostSchema::Macchine, "INFO LEN SEZIONI");
    // With the table dropped, any statement fails, which forces the failure path.
    Check().Exec("DROP TABLE [INFO LEN SEZIONI]");
    InfoLenSezioni r;
    r.idLEN = 1;
    len.Add(r);
    len.Add(r);
    std::ptrdiff_t heldDuringMessage = -1;
    // Replaces the box handler to record the array size at the moment the message is shown; the
    // previous handler is put back afterwards.
    MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest&) {
        heldDuringMessage = len.GetSize();
        return IDOK;
    });
    EXPECT_FALSE(Update());
    SetMessageBoxHandler(previous);
    EXPECT_EQ(heldDuringMessage, 2);
    EXPECT_EQ(len.GetSize(), 0);
}

// No records means no statement runs, so the missing table goes unnoticed and the update succeeds
// silently.
TEST_F(CostWorkbookUpdate, EmptyArrayRunsNothing)
{
    Prepare(CostSchema::Macchine, "INFO LEN SEZIONI");
    Check().Exec("DROP TABLE [INFO LEN SEZIONI]");
    EXPECT_TRUE(Update());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(CostWorkbookUpdate, ComponentPriceAndWeight)
{
    Prepare(CostSchema::Prezzi, "COMPONENTI STRUTTURA");
    const char* query = "SELECT CODICE, PREZZO, PESO FROM [COMPONENTI STRUTTURA] ORDER BY CODICE";
    Rows expected = Check().QueryRows(query);
    InfoComponentPrice r;
    r.CODICE = wxString::FromUTF8(expected[1][0]);
    r.PrezzoExcel = 4.5;
    r.PESO = 2.25;
    components.Add(r);
    ASSERT_TRUE(Update());
    expected[1][1] = "4.5";
    expected[1][2] = "2.25";
    EXPECT_EQ(Check().QueryRows(query), expected);
}

TEST_F(CostWorkbookUpdate, MixturePricesGoToThePriceColumnsOfTheirDamper)
{
    Prepare(CostSchema::Prezzi, "PREZZI CAMERA DI MISCELA");
    const Rows columns = Check().QueryRows("PRAGMA table_info([PREZZI CAMERA DI MISCELA])");
    ASSERT_GT(columns.size(), 4u);
    // The first four columns are not prices; the columns after them take the damper's prices in
    // order.
    const std::size_t priceColumns = columns.size() - 4;
    const Rows before = Check().QueryRows("SELECT * FROM [PREZZI CAMERA DI MISCELA] ORDER BY 1");
    InfoMixtureChambersPrice r;
    r.IdSerranda = std::stoi(before[2][0]);
    for (int k = 0; k < 44; ++k)
        r.Prices.push_back(1000.5 + k);
    mixtures.Add(r);
    ASSERT_TRUE(Update());

    Rows expected = before;
    // Only as many prices as the table has columns are written, at most 44; price k goes to column
    // 4+k, so k = 0 puts 1000.5 in column 4.
    for (std::size_t k = 0; k < std::min<std::size_t>(priceColumns, 44); ++k)
        expected[2][4 + k] = std::to_string(1000 + k) + ".5";
    EXPECT_EQ(Check().QueryRows("SELECT * FROM [PREZZI CAMERA DI MISCELA] ORDER BY 1"), expected);
}

TEST_F(CostWorkbookUpdate, LamieratiChangeExactlyTheirRows)
{
    Prepare(CostSchema::Macchine, "LAMIERATI");
    const char* query = "SELECT IDLAMIERA, CODICE, [ORDER], EXTRA, COND1 FROM LAMIERATI ORDER BY IDLAMIERA";
    Rows expected = Check().QueryRows(query);
    // Ids 1, 3 and 5 are sample rows at indexes 0, 2 and 4; id 77 has no row and is not inserted,
    // so the count stays 5.
    for (int id : {1, 3, 5, 77})
    {
        InfoLamierati r;
        r.IDLAMIERA = id;
        r.CODICE = wxString::Format("new-%d", id);
        r.ORDER = 40 + id;
        r.EXTRA = 0.5 * id;
        r.COND1 = wxString("a \"quoted\" condition");
        lamierati.Add(r);
    }
    ASSERT_TRUE(Update());
    for (int index : {0, 2, 4})
    {
        const int id = index + 1;
        expected[index][1] = "new-" + std::to_string(id);
        expected[index][2] = std::to_string(40 + id);
        // EXTRA is 0.5*id: id 1 gives "0.5", id 3 gives "1.5", id 5 gives "2.5".
        expected[index][3] = std::to_string(id / 2) + (id % 2 ? ".5" : ".0");
        expected[index][4] = "a \"quoted\" condition";
    }
    EXPECT_EQ(Check().QueryRows(query), expected);
    EXPECT_EQ(Check().QueryInt("SELECT COUNT(*) FROM LAMIERATI"), 5);
}

TEST_F(CostWorkbookUpdate, PressureDropsReachTheirSpeedColumns)
{
    Prepare(CostSchema::Macchine, "PERDITE DI CARICO VAR");
    InfoPCarico r;
    r.IDSEZIONE = 2;
    // The fourteen fields map in order to the speed columns [15] through [100], and receive 300
    // through 313.
    std::int32_t* drops[] = {&r.C15, &r.C20, &r.C25, &r.C30, &r.C35, &r.C40, &r.C45,
                             &r.C50, &r.C55, &r.C60, &r.C70, &r.C80, &r.C90, &r.C100};
    for (int i = 0; i < 14; ++i)
        *drops[i] = 300 + i;
    r.DESCR = wxString("drops");
    r.IDSERIE = 6;
    pc.Add(r);
    ASSERT_TRUE(Update());
    const Rows rows = Check().QueryRows(
        "SELECT [15],[20],[25],[30],[35],[40],[45],[50],[55],[60],[70],[80],[90],[100], DESCR, IDSERIE "
        "FROM [PERDITE DI CARICO VAR] WHERE IDSEZIONE = 2");
    ASSERT_EQ(rows.size(), 1u);
    std::vector<std::string> expected;
    for (int i = 0; i < 14; ++i)
        expected.push_back(std::to_string(300 + i));
    expected.push_back("drops");
    expected.push_back("6");
    EXPECT_EQ(rows[0], expected);
}

TEST_F(CostWorkbookUpdate, SectionLengthsFollowTheOrderColumn)
{
    Prepare(CostSchema::Macchine, "INFO LEN SEZIONI");
    InfoLenSezioni r;
    r.idLEN = 4;
    r.IDSEZIONE = 8;
    r.VAL = wxString("L+20");
    // Written to the column named [order].
    r.order = 3;
    r.INCREMENTO = 7;
    len.Add(r);
    // Only the array of the workbook's table counts; a price record here would fail on this
    // database, which has no PREZZI.
    prices.Add(Price(1, "x", 1.0, "y"));
    ASSERT_TRUE(Update());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(prices.GetSize(), 1);
    EXPECT_EQ(Check().QueryRows("SELECT IDSEZIONE, VAL, [order], INCREMENTO FROM [INFO LEN SEZIONI] WHERE idLEN = 4"),
              (Rows{{"8", "L+20", "3", "7"}}));
}

TEST_F(CostWorkbookUpdate, AttenuationRow)
{
    Prepare(CostSchema::Macchine, "ATTENUAZIONI_SEZ");
    InfoAtt a;
    a.IDATT = 1;
    // IDSEZIONE is written as a fractional 2.5, and the query must return it unchanged.
    a.IDSEZIONE = 2.5;
    a.db8000 = 8.25;
    a.DESCR = wxString("att");
    att.Add(a);
    ASSERT_TRUE(Update());
    EXPECT_EQ(Check().QueryRows("SELECT IDSEZIONE, db8000, DESCR FROM ATTENUAZIONI_SEZ WHERE IDATT = 1"),
              (Rows{{"2.5", "8.25", "att"}}));
}

// A failure in the last table shows the same message and undoes the earlier statements.
TEST_F(CostWorkbookUpdate, EuroventFailureIsTheSameFailure)
{
    Prepare(CostSchema::Macchine, "CARATTERISTICHE_STRUTTURALI");
    // Refuses only the second record, whose MODELBOX is 'FAIL'; its IDCARATTSTRUT, 2, is the code
    // the message names.
    Check().Exec("CREATE TRIGGER refuse BEFORE UPDATE ON CARATTERISTICHE_STRUTTURALI WHEN NEW.MODELBOX = 'FAIL' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const char* query = "SELECT * FROM CARATTERISTICHE_STRUTTURALI ORDER BY IDCARATTSTRUT";
    const Rows before = Check().QueryRows(query);
    InfoEurovent e;
    e.IDCARATTSTRUT = 1;
    e.MODELBOX = wxString("MB");
    eurovent.Add(e);
    e.IDCARATTSTRUT = 2;
    e.MODELBOX = wxString("FAIL");
    eurovent.Add(e);
    EXPECT_FALSE(Update());
    EXPECT_EQ(boxes.Texts(), std::vector<wxString>{wxString(kUpdateFailure) + "\nrefused\nRow 4 of the workbook, code 2."});
    EXPECT_EQ(eurovent.GetSize(), 0);
    EXPECT_EQ(Check().QueryRows(query), before);
}

TEST_F(CostWorkbookUpdate, ForiRow)
{
    Prepare(CostSchema::Macchine, "FORI PER LAMIERE");
    // TIPO, DIAMETRO1 and DESCRIZIONE must reach the row whose IDFORO is 3.
    InfoFori f;
    f.IDFORO = 3;
    f.TIPO = 7;
    f.DIAMETRO1 = wxString("d1");
    f.DESCRIZIONE = wxString("hole");
    fori.Add(f);
    ASSERT_TRUE(Update());
    EXPECT_EQ(Check().QueryRows("SELECT TIPO, DIAMETRO1, DESCRIZIONE FROM [FORI PER LAMIERE] WHERE IDFORO = 3"),
              (Rows{{"7", "d1", "hole"}}));
}
