/*
 * Checks the cost database's row accessors against the rows the fixture's own reader finds in the
 * same file. CAccessorTest builds a keyed Prezzi or Macchine database through CCostFixture, adds
 * sample rows and opens it with CCostDatabase. Tests then change rows with plain SQL through the
 * fixture and read them back through a CCommand over an accessor. ExpectRowsAsStored compares
 * every binding of every row by its offsets. The other tests pin down truncation, NULL columns,
 * reserved and numeric column names, currency and date conversion, dynamic columns and a query on
 * a missing column.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "costdata/attaccessor.h"
#include "costdata/componentpriceaccessor.h"
#include "costdata/costdatabase.h"
#include "costdata/euroventaccessor.h"
#include "costdata/foriaccessor.h"
#include "costdata/infoeurovent.h"
#include "costdata/infoprice.h"
#include "costdata/lamieratiaccessor.h"
#include "costdata/lensezioniaccessor.h"
#include "costdata/pcaricoaccessor.h"
#include "costdata/priceaccessor.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"
#include "db/jetdialect.h"
#include "core/utf16.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"

namespace
{
// A keyed database of one schema with sample rows, open through CCostDatabase.
class CAccessorTest : public testing::Test
{
protected:
    void Make(CostSchema schema, size_t rows = 6)
    {
        // The file name follows the schema, and the same password string goes to the fixture and
        // to Open so the keyed file can be read.
        const std::string path = m_dir.File(schema == CostSchema::Prezzi ? "Prezzi.mdb" : "Macchine.mdb");
        m_fixture = std::make_unique<CCostFixture>(path, schema, "acc3ss");
        m_fixture->AddSampleData(rows);
        ASSERT_TRUE(m_db.Open(wxString::FromUTF8(path), L"acc3ss"));
    }

    CScratchDir m_dir;
    std::unique_ptr<CCostFixture> m_fixture;
    CCostDatabase m_db;
};

// Every bound member of every row equals what an independent reader finds in the file.
template <class T>
void ExpectRowsAsStored(CCostDatabase& db, CCostFixture& fixture)
{
    // Reference rows come as text in column order, from the accessor's own query translated by
    // CJetDialect::ToSqlite.
    const auto rows = fixture.QueryRows(CJetDialect::ToSqlite(T::kQuery));
    ASSERT_FALSE(rows.empty());
    CCommand<CAccessor<T>> command;
    ASSERT_EQ(command.Open(db.m_session, T::kQuery), S_OK) << wxString(T::kQuery);
    size_t row = 0;
    // The loop ends only on DB_S_ENDOFROWSET. The assert below turns any other status, such as a
    // truncation warning, into a failure.
    for (HRESULT hr = command.MoveFirst(); hr != DB_S_ENDOFROWSET; hr = command.MoveNext(), ++row)
    {
        ASSERT_EQ(hr, S_OK);
        ASSERT_LT(row, rows.size());
        // Binding offsets are counted from the start of the accessor record, so the command is
        // cast to T and viewed as bytes.
        const auto* base = reinterpret_cast<const unsigned char*>(static_cast<const T*>(&command));
        for (const DBBinding& binding : T::GetColumnMap())
        {
            // Binding ordinals start at 1 and reference columns at 0.
            const std::string& raw = rows[row][binding.ordinal - 1];
            const void* member = base + binding.valueOffset;
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(binding.ordinal) + ": " + raw);
            switch (binding.type)
            {
            case DBTYPE_I4: {
                std::int32_t value;
                // memcpy reads the member whatever its alignment inside the record.
                std::memcpy(&value, member, sizeof value);
                // The stored text is rounded to the nearest whole number before comparing, so
                // "12.0" matches 12.
                EXPECT_EQ(value, static_cast<std::int32_t>(std::nearbyint(std::stod(raw))));
                break;
            }
            case DBTYPE_R8: {
                double value;
                std::memcpy(&value, member, sizeof value);
                EXPECT_DOUBLE_EQ(value, std::stod(raw));
                break;
            }
            case DBTYPE_CY: {
                std::int64_t value;
                std::memcpy(&value, member, sizeof value);
                // Currency is held in ten-thousandths, so 19.99 becomes 199900.
                EXPECT_EQ(value, std::llround(std::stod(raw) * 10000));
                break;
            }
            case DBTYPE_DATE: {
                double value;
                std::memcpy(&value, member, sizeof value);
                // Every sample date is 2024-03-05, which as a day count from 1899-12-30 is 45356.
                EXPECT_EQ(raw, "2024-03-05");
                EXPECT_DOUBLE_EQ(value, 45356.0);
                break;
            }
            case DBTYPE_WSTR: {
                const wxString text = Utf16ToString(static_cast<const char16_t*>(member));
                EXPECT_EQ(std::string(text.utf8_str()), raw);
                break;
            }
            default:
                ADD_FAILURE() << "unexpected binding type " << binding.type;
            }
            // Only bindings that carry a status are checked, and each sample value must report OK.
            if (binding.statusOffset != DBBinding::kNoStatus)
            {
                DBSTATUS status;
                std::memcpy(&status, base + binding.statusOffset, sizeof status);
                EXPECT_EQ(status, DBSTATUS_S_OK);
            }
        }
    }
    // Equal counts mean the accessor returned neither fewer nor more rows than the reference.
    EXPECT_EQ(row, rows.size());
}

using PriceTables = CAccessorTest;
using MachineTables = CAccessorTest;

TEST_F(PriceTables, AccessorsReadEveryColumnAsStored)
{
    Make(CostSchema::Prezzi);
    ExpectRowsAsStored<CPriceAccessor>(m_db, *m_fixture);
    ExpectRowsAsStored<CComponentPriceAccessor>(m_db, *m_fixture);
}

TEST_F(MachineTables, AccessorsReadEveryColumnAsStored)
{
    Make(CostSchema::Macchine);
    ExpectRowsAsStored<CLamieratiAccessor>(m_db, *m_fixture);
    ExpectRowsAsStored<CForiAccessor>(m_db, *m_fixture);
    ExpectRowsAsStored<CLenSezioniAccessor>(m_db, *m_fixture);
    ExpectRowsAsStored<CPCaricoAccessor>(m_db, *m_fixture);
    ExpectRowsAsStored<CAttAccessor>(m_db, *m_fixture);
    ExpectRowsAsStored<CEuroventAccessor>(m_db, *m_fixture);
}

TEST_F(MachineTables, ALongCodeArrivesWithItsFirst99Characters)
{
    Make(CostSchema::Macchine, 2);
    const std::string code(150, 'K');
    // 150 characters, more than the bound member keeps.
    m_fixture->Exec("UPDATE LAMIERATI SET CODICE = '" + code + "' WHERE IDLAMIERA = 1");
    CCommand<CAccessor<CLamieratiAccessor>> command;
    ASSERT_EQ(command.Open(m_db.m_session, CLamieratiAccessor::kQuery), S_OK);
    // The row is still filled, but MoveFirst reports the errors status instead of S_OK.
    EXPECT_EQ(command.MoveFirst(), DB_S_ERRORSOCCURRED); // still a row
    EXPECT_EQ(std::u16string(command.m_CODICE), std::u16string(99, u'K'));
    EXPECT_EQ(command.m_CODICEStatus, DBSTATUS_S_TRUNCATED);
    EXPECT_EQ(command.m_IDLAMIERA, 1);
    // The next row reads normally, so a truncation does not carry over.
    EXPECT_EQ(command.MoveNext(), S_OK);
    EXPECT_EQ(Utf16ToString(command.m_CODICE), wxString(L"CODICE-1"));
}

TEST_F(MachineTables, NullColumnsDoNotKeepTheRowBefore)
{
    Make(CostSchema::Macchine, 2);
    m_fixture->Exec("UPDATE [FORI PER LAMIERE] SET DIREZIONE = NULL, TIPO = NULL, DESCRIZIONE = NULL, COND = NULL "
                    "WHERE IDFORO = 2");
    CCommand<CAccessor<CForiAccessor>> command;
    ASSERT_EQ(command.Open(m_db.m_session, CForiAccessor::kQuery), S_OK);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    // Row 1 must hold values, so the zeros expected in row 2 cannot be left over from it.
    ASSERT_NE(command.m_DIREZIONE, 0);
    ASSERT_NE(command.m_DESCRIZIONE[0], u'\0');
    ASSERT_EQ(command.MoveNext(), S_OK);
    EXPECT_EQ(command.m_IDFORO, 2);
    // NULL columns read as zero or empty text, and the bound status says ISNULL.
    EXPECT_EQ(command.m_DIREZIONE, 0);
    EXPECT_EQ(command.m_TIPO, 0);
    EXPECT_EQ(command.m_DESCRIZIONE[0], u'\0');
    EXPECT_EQ(command.m_COND[0], u'\0');
    EXPECT_EQ(command.m_DESCRIZIONEStatus, DBSTATUS_S_ISNULL);
}

TEST_F(MachineTables, ReservedWordColumnsArriveInTheirMembers)
{
    Make(CostSchema::Macchine, 1);
    // ORDER is a reserved word, so it is bracketed. The two tables spell it in different case, and
    // each value lands in the member of its own spelling.
    m_fixture->Exec("UPDATE [INFO LEN SEZIONI] SET [order] = 3, INCREMENTO = 7");
    m_fixture->Exec("UPDATE LAMIERATI SET [ORDER] = 12");
    CCommand<CAccessor<CLenSezioniAccessor>> sections;
    ASSERT_EQ(sections.Open(m_db.m_session, CLenSezioniAccessor::kQuery), S_OK);
    ASSERT_EQ(sections.MoveFirst(), S_OK);
    EXPECT_EQ(sections.m_order, 3);
    EXPECT_EQ(sections.m_INCREMENTO, 7);
    CCommand<CAccessor<CLamieratiAccessor>> sheets;
    ASSERT_EQ(sheets.Open(m_db.m_session, CLamieratiAccessor::kQuery), S_OK);
    ASSERT_EQ(sheets.MoveFirst(), S_OK);
    EXPECT_EQ(sheets.m_ORDER, 12);
}

// The thicknesses are doubles in the table and in the record; a fraction arrives whole.
TEST_F(MachineTables, PanelThicknessesArriveWithTheirFractions)
{
    Make(CostSchema::Macchine, 3);
    m_fixture->Exec("UPDATE CARATTERISTICHE_STRUTTURALI SET LAMINT = 12, LAMEST = 15 WHERE IDCARATTSTRUT = 1");
    m_fixture->Exec("UPDATE CARATTERISTICHE_STRUTTURALI SET LAMINT = 12.5, LAMEST = 12.6 WHERE IDCARATTSTRUT = 2");
    CCommand<CAccessor<CEuroventAccessor>> command;
    ASSERT_EQ(command.Open(m_db.m_session, CEuroventAccessor::kQuery), S_OK);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    InfoEurovent record;
    record.LAMINT = command.m_LAMINT;
    record.LAMEST = command.m_LAMEST;
    // Whole values copied into the record compare equal to 12.0 and 15.0.
    EXPECT_EQ(record.LAMINT, 12.0);
    EXPECT_EQ(record.LAMEST, 15.0);
    ASSERT_EQ(command.MoveNext(), S_OK);
    // Exact equality holds because the member keeps the stored double unchanged.
    EXPECT_EQ(command.m_LAMINT, 12.5);
    EXPECT_EQ(command.m_LAMEST, 12.6);
}

TEST_F(MachineTables, PressureDropsNamedByNumberArriveInOrder)
{
    Make(CostSchema::Macchine, 1);
    // Column names that are numbers must be bracketed; each arrives in the member carrying its
    // number.
    m_fixture->Exec("UPDATE [PERDITE DI CARICO VAR] SET [15] = 115, [60] = 160, [100] = 200");
    CCommand<CAccessor<CPCaricoAccessor>> command;
    ASSERT_EQ(command.Open(m_db.m_session, CPCaricoAccessor::kQuery), S_OK);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    EXPECT_EQ(command.m_C15, 115);
    EXPECT_EQ(command.m_C60, 160);
    EXPECT_EQ(command.m_C100, 200);
}

TEST_F(PriceTables, APriceRowFillsItsRecord)
{
    Make(CostSchema::Prezzi, 2);
    m_fixture->Exec(
        "UPDATE PREZZI SET Prezzo = 19.99, Data = '2024-03-05 14:30:00', CODART = 'it''s [A]' WHERE IdPrezzo = 2");
    CCommand<CAccessor<CPriceAccessor>> command;
    // The appended WHERE clause narrows the rows to one, which the final MoveNext confirms.
    ASSERT_EQ(command.Open(m_db.m_session, wxString(CPriceAccessor::kQuery) + L" WHERE CATEGORIA1 = 2"), S_OK);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    InfoPrice record;
    record.IdPrezzo = command.m_IdPrezzo;
    record.Prezzo = command.m_Prezzo;
    record.CodInterno = command.m_CodInterno;
    record.CODART = command.m_CODART;
    // The date member is wrapped as COleDateTime, so the hour and minute of 14:30 survive.
    record.Data = COleDateTime(command.m_Data);
    EXPECT_EQ(record.IdPrezzo, 2);
    EXPECT_EQ(record.Prezzo, 199900);
    EXPECT_EQ(std::u16string(record.CodInterno.c_str()), u"CodInterno-1");
    EXPECT_EQ(std::u16string(record.CODART.c_str()), u"it's [A]");
    EXPECT_EQ(record.Data.GetYear(), 2024);
    EXPECT_EQ(record.Data.GetHour(), 14);
    EXPECT_EQ(record.Data.GetMinute(), 30);
    EXPECT_EQ(command.MoveNext(), DB_S_ENDOFROWSET);
}

TEST_F(PriceTables, MixingBoxRowsGivePricesFromTheFifthColumnOn)
{
    Make(CostSchema::Prezzi, 3);
    CCommand<CDynamicAccessor> command;
    ASSERT_EQ(
        command.Open(m_db.m_session,
                     L"SELECT * FROM [PREZZI CAMERA DI MISCELA] WHERE ([PREZZI CAMERA DI MISCELA].[IDLISTINO] = 2)"),
        S_OK);
    // The first four columns are not prices, as the four-column table below shows: ID SERRANDA,
    // IDLISTINO, MAT and ALTEZZA.
    ASSERT_EQ(command.GetColumnCount() - 4, 44u);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    std::int32_t damper = 0;
    std::int32_t height = 0;
    double last = 0;
    ASSERT_TRUE(command.GetValue(1, &damper));
    ASSERT_TRUE(command.GetValue(4, &height));
    // Ordinal 48 is the last column: 4 leading ones plus 44 prices.
    ASSERT_TRUE(command.GetValue(48, &last));
    EXPECT_EQ(damper, 2);          // row 1 is the one of price list 2
    EXPECT_EQ(height, 10);         // (1 * 7 + 3) % 100
    EXPECT_DOUBLE_EQ(last, 12.75); // 1 + 47 / 4
    EXPECT_EQ(command.GetColumnName(48), wxString(L"4500"));
    EXPECT_EQ(command.MoveNext(), DB_S_ENDOFROWSET);
}

TEST_F(PriceTables, AMixingBoxTableOfFourColumnsHasNoPrices)
{
    Make(CostSchema::Prezzi, 1);
    // The table is replaced by one with only the four leading columns and one row, so a dynamic
    // read must cope with no price columns.
    m_fixture->Exec("DROP TABLE [PREZZI CAMERA DI MISCELA];"
                    "CREATE TABLE [PREZZI CAMERA DI MISCELA] ([ID SERRANDA] INTEGER PRIMARY KEY, IDLISTINO INTEGER, "
                    "MAT INTEGER, ALTEZZA INTEGER);"
                    "INSERT INTO [PREZZI CAMERA DI MISCELA] VALUES (5, 1, 1, 900)");
    CCommand<CDynamicAccessor> command;
    ASSERT_EQ(command.Open(m_db.m_session, L"SELECT * FROM [PREZZI CAMERA DI MISCELA]"), S_OK);
    EXPECT_EQ(command.GetColumnCount(), 4u);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    std::int32_t height = 0;
    ASSERT_TRUE(command.GetValue(4, &height));
    EXPECT_EQ(height, 900);
}

TEST_F(MachineTables, AQueryOnAMissingColumnDoesNotOpen)
{
    Make(CostSchema::Macchine, 1);
    // The original table is renamed aside, and the new one lacks columns that the accessor's query
    // names. Open therefore fails with DB_E_ERRORSINCOMMAND and leaves the command closed.
    m_fixture->Exec("ALTER TABLE ATTENUAZIONI_SEZ RENAME TO OLD_ATT;"
                    "CREATE TABLE ATTENUAZIONI_SEZ (IDATT INTEGER PRIMARY KEY, IDSEZIONE DOUBLE, DESCR VARCHAR(49))");
    CCommand<CAccessor<CAttAccessor>> command;
    EXPECT_EQ(command.Open(m_db.m_session, CAttAccessor::kQuery), DB_E_ERRORSINCOMMAND);
    EXPECT_FALSE(command.IsOpen());
}
} // namespace
