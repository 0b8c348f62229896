/*
 * Tests the conversion of price categories into filter values, the exact texts of the query
 * builders, and the row copies that fill record arrays from rowsets opened on cost databases that
 * a fixture builds in a scratch folder. RowCopyTest::Make must run before Open, because Open signs
 * in with the same password to the file that Make just wrote. The row-copy tests check filtering,
 * where long texts are cut, the price scaling, the failure on a damaged file, the mixing-box price
 * columns, and that a copy gives exactly the records a member-by-member copy gives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "app/maindlg/tablequeries.h"
#include "costdata/costdatabase.h"
#include "db/jetdialect.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"

namespace
{
// One conversion: the three category items passed in, the type expected back, and the values that
// category 2 and 3 must hold afterwards.
struct ConversionCase
{
    int category1, category2, category3;
    int type, filter2, filter3;
};

const ConversionCase kConversions[] = {
    {7, 12, 105, 0, 12, 105},         // PREZZI: ids used unchanged
    {101, 1007, -1, 1, 7, -1},        // TIPOCOMP 7
    {101, -1, -1, 1, -1001, -1},      // no category 2: -1 - 1000
    {102, 2003, 4001, 2, 3, 2},       // IDLISTINO 3, MAT 2
    {102, 1500, 1501001, 2, 1500, 2}, // outside 2000..2999: kept, MAT still reduced by it
    {102, 2003, -1, 2, 3, -1},        // no category 3
    {102, -1, 5, 2, -1, 5},           // small category 3 left alone
    {102, 2001, -7, 2, 1, -7 - 1000 - 999},
};

// Turns a wxString into a UTF-8 std::string, so that EXPECT_EQ compares against, and prints, plain
// std::string texts.
std::string Text(const wxString& s)
{
    return s.utf8_string();
}
} // namespace

TEST(TableQueries, CategoryItemsBecomeFilterValues)
{
    for (const ConversionCase& c : kConversions)
    {
        // Copies, because ConvertPriceCategories rewrites category 2 and 3 through references and
        // returns only the type; the copies are then checked against filter2 and filter3.
        int category2 = c.category2, category3 = c.category3;
        // The streamed inputs name the failing case, since the loop runs all eight rows under one
        // test.
        EXPECT_EQ(ConvertPriceCategories(c.category1, category2, category3), c.type) << c.category1;
        EXPECT_EQ(category2, c.filter2) << c.category1 << " " << c.category2;
        EXPECT_EQ(category3, c.filter3) << c.category1 << " " << c.category3;
    }
}

TEST(TableQueries, QueryTextsCharacterForCharacter)
{
    const std::string prezzi = "SELECT IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART FROM [PREZZI]";
    // A true first argument gives the bare query, whatever the categories are.
    EXPECT_EQ(Text(BuildPricesQueryText(true, 7, 12, 5)), prezzi);
    EXPECT_EQ(Text(BuildPricesQueryText(false, 7, -1, -1)), prezzi + " WHERE CATEGORIA1 = 7");
    EXPECT_EQ(Text(BuildPricesQueryText(false, 7, 12, -1)), prezzi + " WHERE CATEGORIA1 = 7 AND CATEGORIA2 = 12");
    EXPECT_EQ(Text(BuildPricesQueryText(false, 7, 12, 105)),
              prezzi + " WHERE CATEGORIA1 = 7 AND CATEGORIA2 = 12 AND CATEGORIA3 = 105");
    // A missing category 2 (-1) ends the WHERE chain, so category 3 (5) is dropped with it.
    EXPECT_EQ(Text(BuildPricesQueryText(false, 7, -1, 5)), prezzi + " WHERE CATEGORIA1 = 7");

    const std::string components = "SELECT CODICE, CODARTICOLO, TIPOCOMP, PREZZO, PESO FROM [COMPONENTI STRUTTURA]";
    EXPECT_EQ(Text(BuildComponentPricesQueryText(false, true, 6)), components + " WHERE TIPOCOMP = 6");
    // With the second flag false, no TIPOCOMP filter is added, even for the -1001 that a missing
    // category 2 gives.
    EXPECT_EQ(Text(BuildComponentPricesQueryText(false, false, -1001)), components);
    EXPECT_EQ(Text(BuildComponentPricesQueryText(true, true, 6)), components);

    const std::string mixture = "SELECT * FROM [PREZZI CAMERA DI MISCELA]";
    EXPECT_EQ(Text(BuildMixtureChambersPricesQueryText(false, 3, 2)),
              mixture +
                  " WHERE ([PREZZI CAMERA DI MISCELA].[IDLISTINO] = 3) AND ([PREZZI CAMERA DI MISCELA].[MAT] = 2)");
    EXPECT_EQ(Text(BuildMixtureChambersPricesQueryText(false, 3, -1)),
              mixture + " WHERE ([PREZZI CAMERA DI MISCELA].[IDLISTINO] = 3)");
    // Without IDLISTINO the MAT value 2 adds no condition either.
    EXPECT_EQ(Text(BuildMixtureChambersPricesQueryText(false, -1, 2)), mixture);
    EXPECT_EQ(Text(BuildMixtureChambersPricesQueryText(true, 3, 2)), mixture);
}

namespace
{
// Builds an encrypted cost database on disk with sample rows, then opens it through CCostDatabase,
// the way the program reads it.
class RowCopyTest : public testing::Test
{
protected:
    // Picks the file name by schema, so a second Make with the other schema writes a separate
    // file; it replaces the earlier fixture.
    void Make(CostSchema schema, size_t rows)
    {
        const std::string path = m_dir.File(schema == CostSchema::Prezzi ? "Prezzi.mdb" : "Macchine.mdb");
        m_fixture = std::make_unique<CCostFixture>(path, schema, "r0ws");
        m_fixture->AddSampleData(rows);
        m_path = path;
    }
    // An ASSERT inside a helper only leaves the helper, so a failed open stops the test only at
    // its later assertions.
    void Open() { ASSERT_TRUE(m_db.Open(wxString::FromUTF8(m_path), L"r0ws")); }

    // Declared first, so it is destroyed last, after the fixture and the database that hold its
    // files.
    CScratchDir m_dir;
    std::string m_path;
    std::unique_ptr<CCostFixture> m_fixture;
    CCostDatabase m_db;
};
} // namespace

TEST_F(RowCopyTest, PricesFollowTheFilterAndCutLongTexts)
{
    Make(CostSchema::Prezzi, 24);
    const std::string long255(255, 'D');
    // CodInterno, DESCR and CODART get 200, 255 and 50 characters, more than some of the record's
    // fields can hold.
    m_fixture->Exec("INSERT INTO PREZZI (IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART, CATEGORIA1, CATEGORIA2, "
                    "CATEGORIA3) VALUES (9001, '" +
                    std::string(200, 'C') + "', 12.5, '2023-01-02', '" + long255 + "', '" + std::string(50, 'A') +
                    "', 7, 70, 700)");
    Open();

    CPriceArray prices;
    // The array is seeded with one record; the count check below shows that CopyRows replaces what
    // the array held instead of appending to it.
    prices.Add(InfoPrice());
    CCommand<CAccessor<CPriceAccessor>> command;
    ASSERT_EQ(command.Open(m_db.m_session, BuildPricesQueryText(false, 1, -1, -1)), S_OK);
    CopyRows(command, prices);
    EXPECT_EQ(prices.GetSize(), m_fixture->QueryInt("SELECT COUNT(*) FROM PREZZI WHERE CATEGORIA1 = 1"));
    for (std::ptrdiff_t i = 0; i < prices.GetSize(); ++i)
        EXPECT_EQ(
            m_fixture->QueryInt("SELECT CATEGORIA1 FROM PREZZI WHERE IdPrezzo = " + std::to_string(prices[i].IdPrezzo)),
            1);

    ASSERT_EQ(command.Open(m_db.m_session, BuildPricesQueryText(false, 7, 70, 700)), S_OK);
    CopyRows(command, prices);
    ASSERT_EQ(prices.GetSize(), 1);
    EXPECT_EQ(prices[0].IdPrezzo, 9001);
    // The record holds the price scaled by 10000: 12.5 becomes 125000.
    EXPECT_EQ(prices[0].Prezzo, 125000);
    // 255 characters arrive as 254.
    EXPECT_EQ(prices[0].DESCR.Length(), 254u);
    EXPECT_EQ(prices[0].CODART.ToString(), wxString(50, 'A')) << "all that the column and the field hold";
    EXPECT_EQ(prices[0].CodInterno.ToString(), wxString(49, 'C')) << "all that the field holds";
    EXPECT_EQ(prices[0].Data.GetYear(), 2023);

    // Category 2 item 71 matches no row, so the copy must leave the array empty.
    ASSERT_EQ(command.Open(m_db.m_session, BuildPricesQueryText(false, 7, 71, -1)), S_OK);
    CopyRows(command, prices);
    EXPECT_EQ(prices.GetSize(), 0);
}

// A read error in the middle of a table (here damaged pages of the encrypted file) used to end the
// copy as if the table ended there, so a short table went on to the list, an export or an upload.
TEST_F(RowCopyTest, AReadErrorIsNotTheEndOfTheTable)
{
    // 3000 rows let the table reach well past root + 60, so the damage falls inside the table and
    // not after its end.
    Make(CostSchema::Prezzi, 3000);
    // The page where the table begins, read from SQLite's catalogue.
    const long long root = m_fixture->QueryInt("SELECT rootpage FROM sqlite_master WHERE name = 'PREZZI'");
    // Closed before the raw writes, so the fixture's connection neither holds nor writes over the
    // pages being damaged.
    m_fixture->Close();
    {
        // Damage pages after the table's root, where its rows were written (page numbers count from 1).
        std::fstream file(m_path, std::ios::in | std::ios::out | std::ios::binary);
        const std::string junk(64, '\x5A');
        for (long long page = root + 40; page < root + 60; ++page)
        {
            // Pages are 4096 bytes; for root 2 and page 42 the write starts at 41 × 4096 + 1000 =
            // 168936.
            file.seekp(static_cast<std::streamoff>(page - 1) * 4096 + 1000);
            file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        }
        // Checks that every seek and write succeeded, so the test really reads a damaged file.
        ASSERT_TRUE(file.good());
    }
    Open();

    CPriceArray prices;
    prices.Add(InfoPrice());
    CCommand<CAccessor<CPriceAccessor>> command;
    ASSERT_EQ(command.Open(m_db.m_session, BuildPricesQueryText(true, -1, -1, -1)), S_OK);
    // The error must come out as an exception instead of ending the copy quietly.
    EXPECT_THROW(CopyRows(command, prices), std::runtime_error);
    // The seeded record is gone too, so no part of the table is left in the array.
    EXPECT_EQ(prices.GetSize(), 0);
}

TEST_F(RowCopyTest, ComponentCodesFillingTheirColumnsArriveWhole)
{
    Make(CostSchema::Prezzi, 9);
    // Both codes are 30 characters, the full width the test expects the fields to carry.
    m_fixture->Exec("INSERT INTO [COMPONENTI STRUTTURA] (CODICE, CODARTICOLO, TIPOCOMP, PREZZO, PESO) VALUES ('" +
                    std::string(30, 'K') + "', '" + std::string(30, 'R') + "', 9, 3.5, 2.25)");
    Open();
    CComponentPriceArray components;
    CCommand<CAccessor<CComponentPriceAccessor>> command;
    ASSERT_EQ(command.Open(m_db.m_session, BuildComponentPricesQueryText(false, true, 9)), S_OK);
    CopyRows(command, components);
    ASSERT_EQ(components.GetSize(), 1);
    EXPECT_EQ(components[0].CODICE.ToString(), wxString(30, 'K'));
    EXPECT_EQ(components[0].CODARTICOLO.ToString(), wxString(30, 'R'));
    // 3.5 becomes 35000 with the same scaling as PREZZI.
    EXPECT_EQ(components[0].PREZZO, 35000);
    EXPECT_DOUBLE_EQ(components[0].PESO, 2.25);
    // PrezzoExcel is not read from the query; it keeps its default of -1.
    EXPECT_DOUBLE_EQ(components[0].PrezzoExcel, -1.0);

    ASSERT_EQ(command.Open(m_db.m_session, BuildComponentPricesQueryText(false, false, -1001)), S_OK);
    CopyRows(command, components);
    // 9 sample rows plus the inserted one, because no TIPOCOMP filter applies.
    EXPECT_EQ(components.GetSize(), 10);
}

TEST_F(RowCopyTest, MixingBoxesTakeTheirPriceColumnsFromTheRowset)
{
    Make(CostSchema::Prezzi, 8);
    Open();
    const long long columns =
        static_cast<long long>(m_fixture->QueryRows("PRAGMA table_info([PREZZI CAMERA DI MISCELA])").size());
    CMixtureChambersPriceArray boxes;
    CCommand<CDynamicAccessor> command;
    ASSERT_EQ(command.Open(m_db.m_session, BuildMixtureChambersPricesQueryText(false, 1, 2)), S_OK);
    // The returned count is that of the price columns: every column after the first four
    // (serranda, IDLISTINO, MAT and height, as the table built below shows).
    EXPECT_EQ(CopyMixtureChambersPriceRows(command, boxes), columns - 4);
    const auto rows = m_fixture->QueryRows("SELECT * FROM [PREZZI CAMERA DI MISCELA] WHERE IDLISTINO = 1 AND MAT = 2");
    ASSERT_EQ(boxes.GetSize(), static_cast<std::ptrdiff_t>(rows.size()));
    ASSERT_FALSE(rows.empty());
    // Records are compared to reference rows by index, so both queries must return rows in the
    // same order.
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        EXPECT_EQ(boxes[r].IdSerranda, std::stoi(rows[r][0]));
        EXPECT_EQ(boxes[r].Height, std::stoi(rows[r][3]));
        ASSERT_EQ(boxes[r].Prices.size(), static_cast<std::size_t>(columns - 4));
        for (std::size_t i = 0; i < boxes[r].Prices.size(); ++i)
            EXPECT_DOUBLE_EQ(boxes[r].Prices[i], std::stod(rows[r][i + 4]));
    }

    // A filter without rows still sets the count and empties the array.
    ASSERT_EQ(command.Open(m_db.m_session, BuildMixtureChambersPricesQueryText(false, 77, -1)), S_OK);
    EXPECT_EQ(CopyMixtureChambersPriceRows(command, boxes), columns - 4);
    EXPECT_EQ(boxes.GetSize(), 0);
}

TEST_F(RowCopyTest, MixingBoxTableOfFourColumnsGivesNoPrices)
{
    Make(CostSchema::Prezzi, 0);
    // A table with only the four leading columns, and one row in it.
    m_fixture->Exec("DROP TABLE [PREZZI CAMERA DI MISCELA]; CREATE TABLE [PREZZI CAMERA DI MISCELA] ([ID SERRANDA] "
                    "INTEGER, IDLISTINO INTEGER, MAT INTEGER, ALTEZZA INTEGER); INSERT INTO [PREZZI CAMERA DI "
                    "MISCELA] VALUES (5, 1, 1, 900)");
    Open();
    CMixtureChambersPriceArray boxes;
    CCommand<CDynamicAccessor> command;
    // The true flag leaves the rowset unfiltered, so the 0, 0 filter values are ignored.
    ASSERT_EQ(command.Open(m_db.m_session, BuildMixtureChambersPricesQueryText(true, 0, 0)), S_OK);
    // No price columns, so the count is 0 and each record's Prices stays empty.
    EXPECT_EQ(CopyMixtureChambersPriceRows(command, boxes), 0);
    ASSERT_EQ(boxes.GetSize(), 1);
    EXPECT_EQ(boxes[0].IdSerranda, 5);
    EXPECT_EQ(boxes[0].Height, 900);
    EXPECT_TRUE(boxes[0].Prices.empty());
}

TEST_F(RowCopyTest, MachineTablesCutOrKeepTheirTexts)
{
    Make(CostSchema::Macchine, 5);
    // NUMERO, COND, DESCRIZIONE and DIAMETRO1 get 60, 120, 80 and 70 characters.
    m_fixture->Exec("INSERT INTO [FORI PER LAMIERE] (IDFORO, NUMERO, COND, DESCRIZIONE, DIAMETRO1) VALUES (900, '" +
                    std::string(60, 'N') + "', '" + std::string(120, 'C') + "', '" + std::string(80, 'D') + "', '" +
                    std::string(70, 'd') + "')");
    m_fixture->Exec("INSERT INTO [INFO LEN SEZIONI] (idLEN, VAL, COND, [order], INCREMENTO) VALUES (900, '" +
                    std::string(150, 'V') + "', '" + std::string(101, 'c') + "', 3, 7)");
    m_fixture->Exec(
        "INSERT INTO [CARATTERISTICHE_STRUTTURALI] (IDCARATTSTRUT, LAMINT, LAMEST, DESCR_RIGA) VALUES (900, "
        "12, 15, '" +
        std::string(200, 'R') + "')");
    Open();

    CForiArray fori;
    CCommand<CAccessor<CForiAccessor>> foriCommand;
    ASSERT_EQ(foriCommand.Open(m_db.m_session, CForiAccessor::kQuery), S_OK);
    CopyRows(foriCommand, fori);
    // Five sample rows plus the inserted one; the inserted row is last, so the copy keeps the
    // rowset's order.
    ASSERT_EQ(fori.GetSize(), 6);
    const InfoFori& hole = fori[5];
    EXPECT_EQ(hole.IDFORO, 900);
    // Three of these texts are cut to 50 characters while COND keeps all 120.
    EXPECT_EQ(hole.NUMERO.Length(), 50u);
    EXPECT_EQ(hole.DESCRIZIONE.Length(), 50u);
    EXPECT_EQ(hole.DIAMETRO1.Length(), 50u);
    EXPECT_EQ(hole.COND.Length(), 120u);

    CLenSezioniArray lengths;
    CCommand<CAccessor<CLenSezioniAccessor>> lenCommand;
    ASSERT_EQ(lenCommand.Open(m_db.m_session, CLenSezioniAccessor::kQuery), S_OK);
    CopyRows(lenCommand, lengths);
    ASSERT_EQ(lengths.GetSize(), 6);
    // 150 and 101 characters are both cut to 100.
    EXPECT_EQ(lengths[5].VAL.Length(), 100u);
    EXPECT_EQ(lengths[5].COND.Length(), 100u);
    EXPECT_EQ(lengths[5].order, 3);
    EXPECT_EQ(lengths[5].INCREMENTO, 7);

    CEuroventArray eurovent;
    CCommand<CAccessor<CEuroventAccessor>> euroCommand;
    ASSERT_EQ(euroCommand.Open(m_db.m_session, CEuroventAccessor::kQuery), S_OK);
    CopyRows(euroCommand, eurovent);
    ASSERT_EQ(eurovent.GetSize(), 6);
    EXPECT_DOUBLE_EQ(eurovent[5].LAMINT, 12.0);
    EXPECT_DOUBLE_EQ(eurovent[5].LAMEST, 15.0);
    // 200 characters cut to 100.
    EXPECT_EQ(eurovent[5].DESCR_RIGA.Length(), 100u);
}

TEST_F(RowCopyTest, MachineTablesCopyEveryRowInOrder)
{
    Make(CostSchema::Macchine, 7);
    Open();
    auto ids = [&](const char* sql) { return m_fixture->QueryRows(sql); };

    CLamieratiArray lamierati;
    CCommand<CAccessor<CLamieratiAccessor>> lamCommand;
    ASSERT_EQ(lamCommand.Open(m_db.m_session, CLamieratiAccessor::kQuery), S_OK);
    CopyRows(lamCommand, lamierati);
    // The accessor's own query, turned from the Jet dialect into SQLite, so the reference rows
    // have the accessor's column order; 2, 6 and 47 index into that order.
    const auto lamRows = m_fixture->QueryRows(CJetDialect::ToSqlite(CLamieratiAccessor::kQuery));
    ASSERT_EQ(lamierati.GetSize(), static_cast<std::ptrdiff_t>(lamRows.size()));
    for (std::size_t i = 0; i < lamRows.size(); ++i)
    {
        EXPECT_EQ(lamierati[i].IDLAMIERA, std::stoi(lamRows[i][2]));
        EXPECT_EQ(lamierati[i].CODICE.ToString().utf8_string(), lamRows[i][6]);
        EXPECT_EQ(lamierati[i].COND1.ToString().utf8_string(), lamRows[i][47]);
    }

    CPCaricoArray drops;
    CCommand<CAccessor<CPCaricoAccessor>> dropCommand;
    ASSERT_EQ(dropCommand.Open(m_db.m_session, CPCaricoAccessor::kQuery), S_OK);
    CopyRows(dropCommand, drops);
    // The columns are listed in the order of the fields checked below: [15] and [100] feed C15 and
    // C100.
    const auto dropRows = ids("SELECT IDSEZIONE, [15], [100], DESCR, IDSERIE FROM [PERDITE DI CARICO VAR]");
    ASSERT_EQ(drops.GetSize(), static_cast<std::ptrdiff_t>(dropRows.size()));
    for (std::size_t i = 0; i < dropRows.size(); ++i)
    {
        EXPECT_EQ(drops[i].IDSEZIONE, std::stoi(dropRows[i][0]));
        EXPECT_EQ(drops[i].C15, std::stoi(dropRows[i][1]));
        EXPECT_EQ(drops[i].C100, std::stoi(dropRows[i][2]));
        EXPECT_EQ(drops[i].DESCR.ToString().utf8_string(), dropRows[i][3]);
        EXPECT_EQ(drops[i].IDSERIE, std::stoi(dropRows[i][4]));
    }

    CAttArray attenuations;
    CCommand<CAccessor<CAttAccessor>> attCommand;
    ASSERT_EQ(attCommand.Open(m_db.m_session, CAttAccessor::kQuery), S_OK);
    CopyRows(attCommand, attenuations);
    const auto attRows = ids("SELECT IDATT, db63, db8000, DESCR FROM [ATTENUAZIONI_SEZ]");
    ASSERT_EQ(attenuations.GetSize(), static_cast<std::ptrdiff_t>(attRows.size()));
    for (std::size_t i = 0; i < attRows.size(); ++i)
    {
        EXPECT_EQ(attenuations[i].IDATT, std::stoi(attRows[i][0]));
        EXPECT_DOUBLE_EQ(attenuations[i].db63, std::stod(attRows[i][1]));
        EXPECT_DOUBLE_EQ(attenuations[i].db8000, std::stod(attRows[i][2]));
        EXPECT_EQ(attenuations[i].DESCR.ToString().utf8_string(), attRows[i][3]);
    }
}

namespace
{
/// Values that each column of a row is set to, whatever its type: NULL, texts that cross every
/// field's limit in one-, two- and four-byte characters (a pair at an odd or even cut), bytes that
/// are no UTF-8, numbers written as text and texts where numbers and dates belong.
std::vector<std::string> AwkwardValues()
{
    // fourByte starts with one plain character, so the copy without it below moves every four-byte
    // character one place against a field's limit.
    std::string twoByte, fourByte = "a", mixed;
    // 300 repeats give texts longer than every field limit these tests show (at most 254).
    for (int i = 0; i < 300; ++i)
    {
        twoByte += "\xC3\xA9";             // é
        fourByte += "\xF0\x9F\x98\x80";    // a pair in UTF-16
        // Every seventh character is three bytes long, the others one.
        mixed += i % 7 == 0 ? "\xE2\x82\xAC" : "x"; // €
    }
    // Each value is an SQL expression pasted as it stands into an UPDATE; there are 21, and
    // MakeRowsAwkward needs at least as many rows.
    return {"NULL",
            "''",
            "'" + std::string(300, 'x') + "'",
            "'" + twoByte + "'",
            "'" + fourByte + "'",
            "'" + fourByte.substr(1) + "'",
            "'" + mixed + "'",
            "'Perch\xC3\xA9 pi\xC3\xB9 cos\xC3\xAC, portata 12.500 m\xC2\xB3/h'",
            "('" + std::string(40, 'x') + "' || char(0) || '" + std::string(20, 'y') + "')",
            "CAST(X'FF41C3E282' AS TEXT)",
            "X'00414200'",
            "'12,5'",
            "'  42 '",
            "'1e3'",
            "'9999999999999'",
            "3.75",
            "-7",
            "'2023-02-30'",
            "'2024-02-29 23:59:59'",
            "'2024-02-29T10:00'",
            "45000.5"};
}

/// Sets row k of @p table (in rowid order) to value k in every column that takes it.
void MakeRowsAwkward(CCostFixture& fixture, const std::string& table)
{
    const auto values = AwkwardValues();
    // Ordered by rowid, so value k always lands on the k-th row.
    const auto rowids = fixture.QueryRows("SELECT rowid FROM [" + table + "] ORDER BY rowid");
    ASSERT_GE(rowids.size(), values.size()) << table;
    for (const auto& column : fixture.QueryRows("PRAGMA table_info([" + table + "])"))
        for (std::size_t k = 0; k < values.size(); ++k)
        {
            // One UPDATE per cell, so a value refused for one column does not stop the others.
            try
            {
                fixture.Exec("UPDATE [" + table + "] SET [" + column[1] + "] = " + values[k] +
                             " WHERE rowid = " + rowids[k][0]);
            }
            catch (const std::exception&)
            {
                // A key or a constraint refuses the value: the row keeps the column's sample value.
            }
        }
}

/// A field's bytes, the unused tail of a text included (equal texts are equal byte for byte).
template <class Field>
void ExpectSameField(const Field& expected, const Field& actual, const char* column, std::ptrdiff_t row)
{
    // Compares the whole field object, so a text with stale bytes after its end differs even when
    // the visible text is equal.
    EXPECT_EQ(std::memcmp(&expected, &actual, sizeof expected), 0) << column << ", row " << row;
}
// A non-template overload, so overload resolution picks it for date fields: they are compared by
// status and OLE date value, not byte by byte.
void ExpectSameField(const COleDateTime& expected, const COleDateTime& actual, const char* column, std::ptrdiff_t row)
{
    EXPECT_EQ(expected.GetStatus(), actual.GetStatus()) << column << ", row " << row;
    EXPECT_EQ(expected.GetOleDate(), actual.GetOleDate()) << column << ", row " << row;
}

/// The row copy gives, for every row, exactly the record that the accessor's members and CopyInto
/// give: a record made with its defaults and filled from the members read by the command's moves.
template <class TAccessor, class TArray>
void ExpectRowCopyAsMemberCopy(CCostDatabase& db, const wchar_t* query)
{
    TArray records;
    CCommand<CAccessor<TAccessor>> command;
    ASSERT_EQ(command.Open(db.m_session, query), S_OK);
    // The copy under test.
    CopyRows(command, records);

    // A second command on the same query, walked row by row with MoveFirst and MoveNext, supplies
    // the expected records.
    CCommand<CAccessor<TAccessor>> reference;
    ASSERT_EQ(reference.Open(db.m_session, query), S_OK);
    std::ptrdiff_t row = 0;
    // OnRow decides from each move's HRESULT whether a row was fetched; the loop ends on the first
    // result that is not a row.
    for (HRESULT hr = reference.MoveFirst(); vh::app::detail::OnRow(hr); hr = reference.MoveNext(), ++row)
    {
        // Checked before records[row] is read, so a shorter copy fails instead of reading past the
        // array.
        ASSERT_LT(row, records.GetSize()) << query;
        // Value-initialised, so fields the accessor does not fill keep their defaults, as in the
        // copy under test.
        typename TAccessor::Record expected{};
        reference.CopyInto(expected);
        const auto& actual = records[row];
        // Folds over the kColumns tuple: each entry gives a member pointer and the column's SQL
        // name, used in the failure message.
        std::apply([&](const auto&... field) { (ExpectSameField(expected.*field.member, actual.*field.member, field.column.sql, row), ...); },
                   TAccessor::Record::kColumns);
    }
    // After the loop, row is the reference row count; the copy must have exactly as many.
    EXPECT_EQ(row, records.GetSize()) << query;
    // Guards against a pass that comes only from reading few rows.
    EXPECT_GT(row, 18) << query;
}
} // namespace

// The row copies read each row straight into its record; on awkward values (NULLs, cuts inside a
// character or a pair, bytes that are no UTF-8, numbers as text, texts as numbers and dates) the
// records are exactly those that reading the accessor's members and copying them gives.
TEST_F(RowCopyTest, RowsReadStraightIntoRecordsAsThroughTheMembers)
{
    Make(CostSchema::Prezzi, 40);
    // Only these two tables of the price schema get the awkward values.
    for (const char* table : {"PREZZI", "COMPONENTI STRUTTURA"})
        MakeRowsAwkward(*m_fixture, table);
    Open();
    ExpectRowCopyAsMemberCopy<CPriceAccessor, CPriceArray>(m_db, CPriceAccessor::kQuery);
    ExpectRowCopyAsMemberCopy<CComponentPriceAccessor, CComponentPriceArray>(m_db, CComponentPriceAccessor::kQuery);
    // Closed before Make builds the machine database and Open signs in to it through the same
    // object.
    m_db.Close();

    Make(CostSchema::Macchine, 40);
    for (const char* table : {"LAMIERATI", "FORI PER LAMIERE", "INFO LEN SEZIONI", "PERDITE DI CARICO VAR",
                              "ATTENUAZIONI_SEZ", "CARATTERISTICHE_STRUTTURALI"})
        MakeRowsAwkward(*m_fixture, table);
    Open();
    ExpectRowCopyAsMemberCopy<CLamieratiAccessor, CLamieratiArray>(m_db, CLamieratiAccessor::kQuery);
    ExpectRowCopyAsMemberCopy<CForiAccessor, CForiArray>(m_db, CForiAccessor::kQuery);
    ExpectRowCopyAsMemberCopy<CLenSezioniAccessor, CLenSezioniArray>(m_db, CLenSezioniAccessor::kQuery);
    ExpectRowCopyAsMemberCopy<CPCaricoAccessor, CPCaricoArray>(m_db, CPCaricoAccessor::kQuery);
    ExpectRowCopyAsMemberCopy<CAttAccessor, CAttArray>(m_db, CAttAccessor::kQuery);
    ExpectRowCopyAsMemberCopy<CEuroventAccessor, CEuroventArray>(m_db, CEuroventAccessor::kQuery);
}
