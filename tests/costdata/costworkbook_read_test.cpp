// The import's checks and readers, on workbooks written by openpyxl and a real encrypted database.

#include "costdata/costworkbook.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "costdata/costdatabase.h"
#include "support/costfixture.h"
#include "support/pythonrunner.h"
#include "support/messageboxscript.h"
#include "workbooktesting.h"
#include "xlsx/book.h"
#include "support/costarrayset.h"

using namespace wbtest;

namespace
{

// Password of the scratch database that SetUp builds and that every read opens.
const char* const kPassword = "wb-read-key";
// The reader's refusal texts, compared whole; a row and a code may follow them in the box.
const char* const kPriceMessage =
    "The detected price is not an admissible value within the database.\n Importing operation aborted";
const char* const kWeightMessage =
    "The detected weight is not an admissible value within the database.\n Importing operation aborted";
// Asked with Yes and No when the sheet's stamp version differs from the database's version.
const char* const kVersionQuestion =
    "The DB version of the AHU_Costs.xlsx is different from the version of the database where the "
    "import will occur.\n Do you want to continue?";

/// A scratch folder with an encrypted price database of version 3.2, open, and the nine arrays.
class CostWorkbookRead : public ::testing::Test, protected CCostArraySet
{
protected:
    void SetUp() override
    {
        // The fixture sets VERSIONE to 3.2, the version that Stamped writes by default, and is
        // closed before the wrapper opens the same file.
        CCostFixture fixture(m_dir.File("Prezzi.mdb"), CostSchema::Prezzi, kPassword);
        fixture.Exec("DELETE FROM [VERSIONE]; INSERT INTO [VERSIONE] (DATA, VERSIONE) VALUES ('05/03/2024', '3.2');");
        fixture.Close();
        ASSERT_TRUE(m_db.Open(wxString(m_dir.File("Prezzi.mdb")), kPassword));
    }

    void TearDown() override { m_db.Close(); }

    /// A sheet with the stamp (table name, version) and the header of its type.
    SheetSpec Stamped(const std::string& table, const std::string& idHeader, const std::string& version = "3.2")
    {
        SheetSpec sheet;
        // Row 0 carries the stamp: a date at column 1, the version at column 3 and the table name
        // at column 5. Row 1 holds the id header at column 0, so records start at row 2, which
        // messages call row 3 because the spreadsheet counts from 1.
        sheet.Text(0, 1, "5/3/2024").Text(0, 3, version).Text(0, 5, table).Text(1, 0, idHeader);
        return sheet;
    }

    /// Opens the workbook at @p path for reading, as the import does, and reads it into the arrays.
    bool Read(CCostWorkbook& workbook, const std::string& path)
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a bool; a failed load still goes on to ReadWorkbook.
        EXPECT_TRUE(workbook.m_pBook->loadForReading(path));
        // All nine arrays are passed in; the tests below check, table by table, which array the
        // sheet's records land in.
        return workbook.ReadWorkbook(m_db, prices, components, mixtures, lamierati, fori, len, pc, att, eurovent);
    }

    // Every call writes the same file name, so each write replaces the last workbook. The name is
    // also the one that the open-error message quotes.
    std::string Write(const SheetSpec& sheet, bool sharedStrings = false)
    {
        const std::string path = m_dir.File("AHU_Costs.xlsx");
        WriteWithOpenpyxl(m_dir, path, sheet, sharedStrings);
        return path;
    }

    CScratchDir m_dir;
    CCostDatabase m_db;
    // Captures the message boxes of the whole test, counting across every read it makes.
    CMessageBoxScript boxes;
};

// The parameter chooses whether Write puts the texts in a shared-strings part.
class CostWorkbookReadStrings : public CostWorkbookRead, public ::testing::WithParamInterface<bool>
{
};

} // namespace

// The same price rows written with inline strings and with a shared-strings part read the same.
TEST_P(CostWorkbookReadStrings, PriceRowsWithTheirConversions)
{
    SheetSpec sheet = Stamped("PREZZI", "IDTable");
    // In row 2 the id 12.9 reads as 12 and the internal code loses its surrounding spaces. The
    // date text is not used, the price reads as 12.5, CODART loses its leading space, and the
    // description keeps its quotes.
    sheet.Num(2, 0, 12.9)
        .Text(2, 1, "  INT-1  ")
        .Text(2, 2, "01/01/2000")
        .Num(2, 3, 12.5)
        .Text(2, 4, " ART-1")
        .Text(2, 5, "Filter \"G4\"");
    // In row 3 a 60-letter code is cut to 49 characters, and -1 is an admissible price.
    sheet.Num(3, 0, 13).Text(3, 1, std::string(60, 'K')).Num(3, 3, -1).Text(3, 4, "ART-2");
    // D3 is the price of the first data row, 12.5, so the formula's value is 25. =E4 refers to row
    // 3's CODART and gives its cached text.
    sheet.Num(4, 0, 14).Text(4, 1, "INT-3").Calc(4, 3, "=D3*2", 25.0).Calc(4, 4, "=E4", "ART-2");
    const std::string path = Write(sheet, GetParam());

    CCostWorkbook workbook;
    ASSERT_TRUE(Read(workbook, path));
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_EQ(prices.GetSize(), 3);
    EXPECT_EQ(prices[0].IdPrezzo, 12);
    EXPECT_EQ(prices[0].CodInterno.ToString(), "INT-1");
    EXPECT_EQ(prices[0].PrezzoExcel, 12.5);
    EXPECT_EQ(prices[0].CODART.ToString(), "ART-1");
    EXPECT_EQ(prices[0].DESCR.ToString(), "Filter \"G4\"");
    EXPECT_EQ(prices[0].Prezzo, InfoPrice().Prezzo) << "the database price keeps its default";
    EXPECT_EQ(prices[0].Data.GetYear(), COleDateTime::GetCurrentTime().GetYear()) << "the date is now's";
    EXPECT_EQ(prices[1].CodInterno.ToString(), wxString(std::string(49, 'K'))) << "all that the field holds";
    EXPECT_EQ(prices[1].PrezzoExcel, -1.0);
    EXPECT_EQ(prices[2].PrezzoExcel, 25.0) << "a formula gives its cached value";
    EXPECT_EQ(prices[2].CODART.ToString(), "ART-2");
    // Each successful read leaves the book held, so the test releases it.
    workbook.ReleaseBook();
}

INSTANTIATE_TEST_SUITE_P(InlineAndShared, CostWorkbookReadStrings, ::testing::Bool());

TEST_F(CostWorkbookRead, OnlyStampAndHeaderGiveEmptyArray)
{
    // The record added before the read is gone afterwards, so a read replaces the array's contents
    // instead of appending.
    prices.Add(InfoPrice());
    CCostWorkbook workbook;
    EXPECT_TRUE(Read(workbook, Write(Stamped("PREZZI", "IDTable"))));
    EXPECT_EQ(prices.GetSize(), 0);
    workbook.ReleaseBook();
}

TEST_F(CostWorkbookRead, HeaderInOtherCaseIsRefusedAndNothingRead)
{
    InfoLamierati kept;
    kept.IDLAMIERA = 99;
    lamierati.Add(kept);
    // The header must be ID LAMIERA exactly; ID Lamiera differs only in case and is refused.
    SheetSpec sheet = Stamped("LAMIERATI", "ID Lamiera");
    sheet.Num(2, 0, 1);
    CCostWorkbook workbook;
    EXPECT_FALSE(Read(workbook, Write(sheet)));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "The format of xlsx file is not valid, the import operation won't proceed. Please provide a valid file.");
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONERROR);
    ASSERT_EQ(lamierati.GetSize(), 1);
    // A refused format leaves the array as it was, with its one old record.
    EXPECT_EQ(lamierati[0].IDLAMIERA, 99);
    workbook.ReleaseBook();
}

// Without a known table name the sheet is taken as a price workbook and needs its header.
TEST_F(CostWorkbookRead, UnknownTableNameIsCheckedAsPrices)
{
    SheetSpec sheet = Stamped("NOT A TABLE", "ID LAMIERA");
    CCostWorkbook workbook;
    EXPECT_FALSE(Read(workbook, Write(sheet)));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    workbook.ReleaseBook();
}

TEST_F(CostWorkbookRead, DifferentVersionAsksAndNoKeepsArrays)
{
    InfoPrice kept;
    kept.IdPrezzo = 5;
    prices.Add(kept);
    // 3.1 in the stamp against 3.2 in the database raises the question.
    SheetSpec sheet = Stamped("PREZZI", "IDTable", "3.1");
    sheet.Num(2, 0, 1).Num(2, 3, 2.0);
    const std::string path = Write(sheet);

    // Answering No refuses the read and leaves the old record in place.
    boxes.Answer(IDNO);
    CCostWorkbook refused;
    EXPECT_FALSE(Read(refused, path));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kVersionQuestion);
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_YESNO);
    ASSERT_EQ(prices.GetSize(), 1);
    EXPECT_EQ(prices[0].IdPrezzo, 5);
    refused.ReleaseBook();

    // Answering Yes reads the sheet, and its row replaces the old record. The count reaches 2
    // because the boxes are counted across both reads.
    boxes.Answer(IDYES);
    CCostWorkbook accepted;
    EXPECT_TRUE(Read(accepted, path));
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    ASSERT_EQ(prices.GetSize(), 1);
    EXPECT_EQ(prices[0].IdPrezzo, 1);
    accepted.ReleaseBook();
}

TEST_F(CostWorkbookRead, EmptyVersionCellAsksUnlessDatabaseVersionIsEmptyToo)
{
    SheetSpec sheet;
    // There is no stamp date or version at all, and the empty version differs from 3.2.
    sheet.Text(0, 5, "PREZZI").Text(1, 0, "IDTable");
    const std::string path = Write(sheet);
    boxes.Answer(IDNO);
    CCostWorkbook asked;
    EXPECT_FALSE(Read(asked, path));
    EXPECT_EQ(boxes.Texts(), std::vector<wxString>{kVersionQuestion});
    asked.ReleaseBook();

    m_db.Close();
    CCostFixture fixture = CCostFixture::OpenExisting(m_dir.File("Prezzi.mdb"), kPassword);
    // Once the database version is empty too, the two match and no question is asked; the count
    // stays at the earlier 1.
    fixture.Exec("UPDATE [VERSIONE] SET VERSIONE = ''");
    fixture.Close();
    ASSERT_TRUE(m_db.Open(wxString(m_dir.File("Prezzi.mdb")), kPassword));
    CCostWorkbook silent;
    EXPECT_TRUE(Read(silent, path));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    silent.ReleaseBook();
}

TEST_F(CostWorkbookRead, PriceLimits)
{
    // -1 is the lowest admissible price, so -1.0001 is refused. Zero and a huge value pass, but a
    // huge negative one does not.
    const std::vector<std::pair<double, bool>> cases = {
        {-1.0, true}, {-1.0001, false}, {0.0, true}, {1e308, true}, {-1e308, false}};
    for (const auto& [price, admissible] : cases)
    {
        SheetSpec sheet = Stamped("PREZZI", "IDTable");
        sheet.Num(2, 0, 1).Num(2, 3, price);
        CMessageBoxScript local;
        CCostWorkbook workbook;
        EXPECT_EQ(Read(workbook, Write(sheet)), admissible) << price;
        EXPECT_EQ(local.Boxes().size(), admissible ? 0u : 1u) << price;
        // A refused read releases the book itself, while a good read keeps it for the caller.
        EXPECT_EQ(workbook.m_pBook == nullptr, !admissible) << price;
        workbook.ReleaseBook();
    }
}

TEST_F(CostWorkbookRead, BadPriceInThirdRowDropsEverythingAndReleasesBook)
{
    InfoPrice kept;
    prices.Add(kept);
    SheetSpec sheet = Stamped("PREZZI", "IDTable");
    // Rows 2 and 3 are sound; row 4 has price -3 and code INT-3.
    sheet.Num(2, 0, 1).Num(2, 3, 1.0).Num(3, 0, 2).Num(3, 3, 2.0).Num(4, 0, 3).Text(4, 1, "INT-3").Num(4, 3, -3.0);
    CCostWorkbook workbook;
    EXPECT_FALSE(Read(workbook, Write(sheet)));
    // The rejected price is named by its row, as the spreadsheet numbers it, and its code.
    EXPECT_EQ(boxes.Texts(), std::vector<wxString>{wxString(kPriceMessage) + "\n\nRow 5 of the workbook, code INT-3."});
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONERROR);
    // The two good rows already read and the record from before are all dropped, and the array
    // frees its buffer.
    EXPECT_EQ(prices.GetSize(), 0);
    EXPECT_EQ(prices.GetCapacity(), 0);
    EXPECT_EQ(workbook.m_pBook, nullptr);
}

TEST_F(CostWorkbookRead, ComponentChecksAndUnstrippedCodes)
{
    struct Case
    {
        double price, weight;
        const char* message;
    };
    for (const Case& c : {Case{1.0, -0.5, kWeightMessage}, Case{-2.0, -1.0, kPriceMessage}, Case{1.0, 0.0, nullptr}})
    {
        SheetSpec sheet = Stamped("COMPONENTI STRUTTURA", "Code");
        // Unlike the price sheet, this sheet keeps the spaces in the code and the article; the
        // type 4.7 reads as 4.
        sheet.Text(2, 0, "  CODE-1  ").Text(2, 1, " ART ").Num(2, 2, 4.7).Num(2, 3, c.price).Num(2, 4, c.weight);
        CMessageBoxScript local;
        CCostWorkbook workbook;
        // A weight of -0.5 brings the weight message, and a price of -2 brings the price message;
        // a zero weight passes.
        EXPECT_EQ(Read(workbook, Write(sheet)), c.message == nullptr);
        if (c.message != nullptr)
        {
            EXPECT_EQ(local.Texts(),
                      std::vector<wxString>{wxString(c.message) + "\n\nRow 3 of the workbook, code   CODE-1  ."});
            EXPECT_EQ(components.GetSize(), 0);
            // No ReleaseBook here, because a refused read has already released the book, as the
            // other refusal tests check.
            continue;
        }
        EXPECT_TRUE(local.Boxes().empty());
        ASSERT_EQ(components.GetSize(), 1);
        EXPECT_EQ(components[0].CODICE.ToString(), "  CODE-1  ");
        EXPECT_EQ(components[0].CODARTICOLO.ToString(), " ART ");
        EXPECT_EQ(components[0].TIPOCOMP, 4);
        EXPECT_EQ(components[0].PESO, 0.0);
        workbook.ReleaseBook();
    }
}

// A mixing-box row carries the prices of the columns that have a header or a value in some row;
// the export empties the headers beyond the prices of a narrower table.
TEST_F(CostWorkbookRead, MixtureRowsCarryThePricesOfTheirColumns)
{
    struct Case
    {
        int headers; // price headers written, from column 2
        int filled;  // prices written per row, from column 2
        std::size_t expected;
    };
    // With no headers, 30 filled columns still give 30 prices. With 12 headers, all 12 columns are
    // read, holding 10 + k in the first 3 and 0.5 after them.
    for (const Case& c : {Case{0, 30, 30}, Case{10, 10, 10}, Case{44, 44, 44}, Case{12, 3, 12}})
    {
        SheetSpec sheet = Stamped("PREZZI CAMERA DI MISCELA", "ID Damper");
        for (int k = 0; k < c.headers; ++k)
            sheet.Text(1, 2 + k, std::to_string(200 + 100 * k));
        for (int row : {2, 3})
        {
            // Each row has id 20 + row, so the first record, from row 2, is 22; column 1 gets 900.
            sheet.Num(row, 0, 20 + row).Num(row, 1, 900);
            for (int k = 0; k < static_cast<int>(c.expected); ++k)
                sheet.Num(row, 2 + k, k < c.filled ? 10.0 + k : 0.5);
        }
        CMessageBoxScript local;
        CCostWorkbook workbook;
        ASSERT_TRUE(Read(workbook, Write(sheet))) << c.headers << "/" << c.filled;
        ASSERT_EQ(mixtures.GetSize(), 2);
        EXPECT_EQ(mixtures[0].IdSerranda, 22);
        EXPECT_EQ(mixtures[0].Height, -1) << "the height is not read";
        ASSERT_EQ(mixtures[1].Prices.size(), c.expected) << c.headers << "/" << c.filled;
        // Every case writes 10 + 0 into column 2, so the first price is 10.
        EXPECT_EQ(mixtures[1].Prices[0], 10.0);
        workbook.ReleaseBook();
    }
}

// A price or weight cell must hold a number or a text that spells one; anything else is rejected
// with the reader's message, so that no value the user did not type reaches the database.
TEST_F(CostWorkbookRead, PriceAndWeightCellsMustHoldNumbers)
{
    struct Cell
    {
        const char* name;
        std::function<void(SheetSpec&, int, int)> put;
        std::optional<double> read; // nothing: rejected
    };
    const std::vector<Cell> cells = {
        {"decimal comma", [](SheetSpec& s, int r, int c) { s.Text(r, c, "12,5"); }, std::nullopt},
        {"word", [](SheetSpec& s, int r, int c) { s.Text(r, c, "n/a"); }, std::nullopt},
        {"emptied", [](SheetSpec&, int, int) {}, std::nullopt},
        {"boolean", [](SheetSpec& s, int r, int c) { s.Value(r, c, true); }, std::nullopt},
        {"error", [](SheetSpec& s, int r, int c) { s.Value(r, c, "#N/A"); }, std::nullopt},
        {"uncalculated formula", [](SheetSpec& s, int r, int c) { s.Uncalculated(r, c, "=1+1"); }, std::nullopt},
        {"number as text", [](SheetSpec& s, int r, int c) { s.Text(r, c, " 12.5 "); }, 12.5},
        {"calculated formula", [](SheetSpec& s, int r, int c) { s.Calc(r, c, "=2*3", 6.0); }, 6.0},
        {"zero", [](SheetSpec& s, int r, int c) { s.Num(r, c, 0.0); }, 0.0},
    };
    struct Column
    {
        const char* table;
        const char* header;
        int col;
        const char* message;
    };
    // The price sits at column 3 in the price sheet. In the component sheet the price is at column
    // 3 and the weight at column 4. In the mixing-box sheet column 4 is used, which is the third
    // price because prices begin at column 2.
    const Column columns[] = {{"PREZZI", "IDTable", 3, kPriceMessage},
                              {"COMPONENTI STRUTTURA", "Code", 3, kPriceMessage},
                              {"COMPONENTI STRUTTURA", "Code", 4, kWeightMessage},
                              {"PREZZI CAMERA DI MISCELA", "ID Damper", 4, kPriceMessage}};
    // Every workbook is built first and then written in one call. The read loop below walks the
    // same nested order, so the running index book pairs each case with its file.
    std::vector<std::pair<std::string, SheetSpec>> books;
    for (const Column& column : columns)
        for (const Cell& cell : cells)
        {
            SheetSpec sheet = Stamped(column.table, column.header);
            // A good first row, then the row under test with every other value sound.
            for (int row : {2, 3})
            {
                // Column 0 holds the row number and column 1 a code, C2 or C3. Columns 2 to 5 get
                // 1.0, except the tested cell of row 3, which is left for put.
                sheet.Num(row, 0, row).Text(row, 1, "C" + std::to_string(row));
                for (int col = 2; col <= 5; ++col)
                    if (row == 2 || col != column.col)
                        sheet.Num(row, col, 1.0);
            }
            // The tested cell is in row 3, which the messages call row 4.
            cell.put(sheet, 3, column.col);
            books.emplace_back(m_dir.File("case" + std::to_string(books.size()) + ".xlsx"), sheet);
        }
    WriteManyWithOpenpyxl(m_dir, books);

    std::size_t book = 0;
    for (const Column& column : columns)
        for (const Cell& cell : cells)
        {
            SCOPED_TRACE(std::string(column.table) + " column " + std::to_string(column.col) + ": " + cell.name);
            const std::string table = column.table;
            // Each array holds one record beforehand, so a refusal shows as size 0 and a success
            // as the two rows read.
            prices.SetSize(1);
            components.SetSize(1);
            mixtures.SetSize(1);
            auto size = [&] {
                return table == "PREZZI"                 ? prices.GetSize()
                       : table == "COMPONENTI STRUTTURA" ? components.GetSize()
                                                         : mixtures.GetSize();
            };
            CMessageBoxScript local;
            CCostWorkbook workbook;
            EXPECT_EQ(Read(workbook, books[book++].first), cell.read.has_value());
            if (!cell.read)
            {
                // The price sheet names a row by its internal code in column 1; the other sheets
                // name it by the value in column 0.
                const wxString code = table == "PREZZI" ? "C3" : "3";
                EXPECT_EQ(local.Texts(), std::vector<wxString>{wxString(column.message) +
                                                               "\n\nRow 4 of the workbook, code " + code + "."});
                EXPECT_EQ(workbook.m_pBook, nullptr);
                EXPECT_EQ(size(), 0);
                continue;
            }
            EXPECT_TRUE(local.Boxes().empty());
            ASSERT_EQ(size(), 2);
            double read = 0;
            if (table == "PREZZI")
                read = prices[1].PrezzoExcel;
            else if (table == "COMPONENTI STRUTTURA")
                read = column.col == 3 ? components[1].PrezzoExcel : components[1].PESO;
            else
                read = mixtures[1].Prices[2];
            EXPECT_EQ(read, *cell.read);
            workbook.ReleaseBook();
        }
}

// Rows left empty between records, or one far below, are no records and cost no memory.
TEST_F(CostWorkbookRead, EmptyRowsAreNoRecords)
{
    SheetSpec sheet = Stamped("LAMIERATI", "ID LAMIERA");
    // Cells sit only at rows 2, 5 and 999999, giving three records and none for the rows between
    // them.
    sheet.Num(2, 0, 1).Text(2, 5, "A").Num(5, 0, 2).Text(5, 5, "B").Text(999999, 5, "far");
    CCostWorkbook workbook;
    ASSERT_TRUE(Read(workbook, Write(sheet)));
    ASSERT_EQ(lamierati.GetSize(), 3);
    // The far row must not make the array reserve room for every row up to it.
    EXPECT_LT(lamierati.GetCapacity(), 16) << "room only for the rows that hold cells";
    // m_dataRows keeps the sheet row of each record, in order.
    EXPECT_EQ(workbook.m_dataRows, (std::vector<int>{2, 5, 999999}));
    EXPECT_EQ(lamierati[1].IDLAMIERA, 2);
    EXPECT_EQ(lamierati[1].CODICE.ToString(), "B");
    EXPECT_EQ(lamierati[2].CODICE.ToString(), "far");
    workbook.ReleaseBook();

    // The same far cell in a price sheet is a row without a price: refused, nothing allocated.
    SheetSpec prices_sheet = Stamped("PREZZI", "IDTable");
    // Row 999999 has an id and no price. It is refused as an inadmissible price and named as row
    // 1000000, without a code.
    prices_sheet.Num(2, 0, 1).Num(2, 3, 1.0).Num(999999, 0, 7);
    CCostWorkbook refused;
    EXPECT_FALSE(Read(refused, Write(prices_sheet)));
    EXPECT_EQ(boxes.Texts(), std::vector<wxString>{wxString(kPriceMessage) + "\n\nRow 1000000 of the workbook."});
    // The good first row is dropped along with it.
    EXPECT_EQ(prices.GetSize(), 0);
}

TEST_F(CostWorkbookRead, MixturePriceBelowLimitIsRejected)
{
    SheetSpec sheet = Stamped("PREZZI CAMERA DI MISCELA", "ID Damper");
    // A price far to the right, at column 40, is still checked. The refused row 2 is called row 3
    // and named by its id, 21.
    sheet.Num(2, 0, 21).Num(2, 2, 5.0).Num(2, 40, -7.0);
    CCostWorkbook workbook;
    EXPECT_FALSE(Read(workbook, Write(sheet)));
    EXPECT_EQ(boxes.Texts(), std::vector<wxString>{wxString(kPriceMessage) + "\n\nRow 3 of the workbook, code 21."});
    EXPECT_EQ(mixtures.GetSize(), 0);
    EXPECT_EQ(workbook.m_pBook, nullptr);
}

TEST_F(CostWorkbookRead, EuroventTextsByColumn)
{
    SheetSpec sheet = Stamped("CARATTERISTICHE_STRUTTURALI", "IDCARATTSTRUT");
    // Column 7 holds LAMINT and column 9 MODELBOX, which loses its spaces. Columns 10 to 12 and 17
    // are the other text fields, and column 18 holds DESCR_RIGA.
    sheet.Num(2, 0, 3)
        .Num(2, 7, 12.5)
        .Text(2, 9, " MB-1 ")
        .Text(2, 10, "D1")
        .Text(2, 11, "L1")
        .Text(2, 12, "L2")
        .Text(2, 17, "L4")
        .Text(2, 18, "Row");
    CCostWorkbook workbook;
    ASSERT_TRUE(Read(workbook, Write(sheet)));
    ASSERT_EQ(eurovent.GetSize(), 1);
    const InfoEurovent& e = eurovent[0];
    EXPECT_EQ(e.IDCARATTSTRUT, 3);
    EXPECT_EQ(e.LAMINT, 12.5);
    EXPECT_EQ(e.MODELBOX.ToString(), "MB-1");
    EXPECT_EQ(e.RESISTENZAMECCANICA.ToString(), "D1");
    EXPECT_EQ(e.TRAFILAMENTO400_MB.ToString(), "L1");
    EXPECT_EQ(e.TRAFILAMENTO700_MB.ToString(), "L2");
    EXPECT_EQ(e.TRAFILAMENTO700_RU.ToString(), "L4");
    EXPECT_EQ(e.DESCR_RIGA.ToString(), "Row");
    workbook.ReleaseBook();
}

// A cutout text keeps all that its field holds (DESCRIZIONE 249 characters); only a longer one is cut.
TEST_F(CostWorkbookRead, ForiTextsAreCutToTheirFields)
{
    SheetSpec sheet = Stamped("FORI PER LAMIERE", "ID FORO");
    // Column 15 is DESCRIZIONE, column 10 is TIPO, whose 7.2 reads as 7, column 11 is DIAMETRO1,
    // and column 5 is DIAMETRO.
    sheet.Num(2, 0, 8).Text(2, 15, std::string(60, 'D')).Num(2, 10, 7.2).Text(2, 11, "d1");
    // 300 letters are cut to DESCRIZIONE's 249, and 60 are cut to DIAMETRO's 49.
    sheet.Num(3, 0, 9).Text(3, 15, std::string(300, 'E')).Text(3, 5, std::string(60, 'F'));
    CCostWorkbook workbook;
    ASSERT_TRUE(Read(workbook, Write(sheet)));
    ASSERT_EQ(fori.GetSize(), 2);
    EXPECT_EQ(fori[0].DESCRIZIONE.ToString(), wxString(std::string(60, 'D')));
    EXPECT_EQ(fori[0].TIPO, 7);
    EXPECT_EQ(fori[0].DIAMETRO1.ToString(), "d1");
    EXPECT_EQ(fori[1].DESCRIZIONE.ToString(), wxString(std::string(249, 'E')));
    EXPECT_EQ(fori[1].DIAMETRO.ToString(), wxString(std::string(49, 'F')));
    workbook.ReleaseBook();
}

// A code typed as a number in a text column arrives as its digits.
TEST_F(CostWorkbookRead, NumberInTextColumnKeepsItsDigits)
{
    SheetSpec sheet = Stamped("PREZZI", "IDTable");
    // CODART, in column 4, is written as the number 12345.
    sheet.Num(2, 0, 1).Text(2, 1, "I").Num(2, 3, 1.0).Num(2, 4, 12345);
    CCostWorkbook workbook;
    ASSERT_TRUE(Read(workbook, Write(sheet)));
    ASSERT_EQ(prices.GetSize(), 1);
    EXPECT_EQ(prices[0].CODART.ToString(), "12345");
    workbook.ReleaseBook();
}

namespace
{
/// @return the process's address space in bytes, from /proc/self/status
std::size_t AddressSpaceBytes()
{
    std::istringstream status(ReadFileBytes("/proc/self/status"));
    std::string line;
    // The VmSize line gives its value in kB. stoull skips the spaces after the colon and stops at
    // the unit, so 123456 kB gives 126,418,944 bytes.
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    // Zero when the line is missing.
    return 0;
}
} // namespace

// Under a memory limit, a sheet whose records do not fit is refused with a message; the
// allocation failure never leaves the reader.
TEST_F(CostWorkbookRead, AllocationFailureIsARefusal)
{
    constexpr int kRows = 120000; // about 1 GB of metal-sheet records
    const std::string path = m_dir.File("many.xlsx");
    {
        SheetSpec sheet = Stamped("LAMIERATI", "ID LAMIERA");
        // openpyxl writes the stamp and the header. The many id cells are then added through Book
        // and saved over the same file.
        WriteWithOpenpyxl(m_dir, path, sheet);
        Book* book = xlCreateXMLBookW();
        ASSERT_TRUE(book->load(path));
        Sheet* first = book->getSheet(0);
        for (int row = 2; row < 2 + kRows; ++row)
            first->writeNum(row, 0, row);
        ASSERT_TRUE(book->save(path));
        book->release();
    }
    // Runs in the death test's child process, so the lowered limit never reaches the rest of the
    // test run. Return codes 3 and 4 mark a failed load or a failed setrlimit, apart from a wrong
    // outcome, which returns 1.
    auto readUnderLimit = [&] {
        CMessageBoxScript local;
        CCostWorkbook workbook;
        if (!workbook.m_pBook->load(path))
            return 3;
        // The limit is the current address space plus 256 << 20 = 268,435,456 bytes, far less than
        // the records need.
        const rlimit limit{AddressSpaceBytes() + (256u << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return 4;
        const bool read =
            workbook.ReadWorkbook(m_db, prices, components, mixtures, lamierati, fori, len, pc, att, eurovent);
        const std::vector<wxString> told{"There is not enough memory to read every row of the workbook.\n Importing "
                                         "operation aborted"};
        // Success means a refused read with the memory message, an empty array and the book
        // released.
        return !read && local.Texts() == told && lamierati.GetSize() == 0 && workbook.m_pBook == nullptr ? 0 : 1;
    };
    // std::_Exit ends the child at once with the lambda's code, skipping the destructors and exit
    // handlers that would otherwise run under the lowered limit.
    EXPECT_EXIT(std::_Exit(readUnderLimit()), ::testing::ExitedWithCode(0), "");
}

// A fault deep in the rows of a workbook opened for reading (a number cell that is no number, far
// below the rows the check reads) refuses the import with the open message and the fault's
// reason: no record is kept, whatever was read before it.
TEST_F(CostWorkbookRead, AFaultDeepInTheRowsRefusesTheImport)
{
    const std::string path = m_dir.File("AHU_Costs.xlsx");
    // The script writes 30000 price rows with prices 1000.5 + i. It then rewrites the sheet XML so
    // that the cell for i = 20000, 21000.5, holds 21000,5, and copies every other part as it was.
    const PythonResult made = RunPython(R"PY(
import sys, zipfile, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["Exported on", "5/3/2024", "DB version", "3.2", "Table", "PREZZI"])
ws.append(["IDTable", "CodInterno", "Data", "Prezzo", "CODART", "DESCR"])
for i in range(30000):
    ws.append([i, "code-%d" % i, "05/03/2024", 1000.5 + i, "art-%d" % i, "description %d" % i])
wb.save(sys.argv[1] + ".tmp")
with zipfile.ZipFile(sys.argv[1] + ".tmp") as source, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as out:
    for item in source.infolist():
        data = source.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            data = data.replace(b"<v>21000.5</v>", b"<v>21000,5</v>")
        out.writestr(item, data)
)PY",
                                        {path});
    // A failed script stops the test here and shows its error output.
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    CCostWorkbook workbook;
    EXPECT_FALSE(Read(workbook, path));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONERROR);
    EXPECT_TRUE(boxes.Texts()[0].StartsWith("An error occured while opening the file \"AHU_Costs.xlsx\", make sure "
                                            "that the path to the file is correct!\n"))
        << boxes.Texts()[0];
    EXPECT_TRUE(boxes.Texts()[0].Contains("21000,5")) << boxes.Texts()[0];
    EXPECT_EQ(prices.GetSize(), 0);
    EXPECT_EQ(workbook.m_pBook, nullptr);
}

// Another connection holds the database locked: the version cannot be read, and the import is
// refused as busy where it asked whether to go on with another version.
TEST_F(CostWorkbookRead, ABusyDatabaseIsToldAsBusyNotAsAnotherVersion)
{
    SheetSpec sheet = Stamped("PREZZI", "IDTable");
    sheet.Num(2, 0, 1).Num(2, 3, 1.0);
    const std::string path = Write(sheet);
    CCostFixture other = CCostFixture::OpenExisting(m_dir.File("Prezzi.mdb"), kPassword);
    // An exclusive transaction on a second connection keeps the database locked while the read
    // runs.
    other.Exec("BEGIN EXCLUSIVE");
    CCostWorkbook workbook;
    EXPECT_FALSE(Read(workbook, path));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The busy message comes alone, with an exclamation icon and no version question before it.
    EXPECT_TRUE(boxes.Texts()[0].StartsWith("The database is busy: another program holds it locked")) << boxes.Texts()[0];
    EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<unsigned>(MB_ICONEXCLAMATION));
    EXPECT_EQ(prices.GetSize(), 0);
    workbook.ReleaseBook();
}
