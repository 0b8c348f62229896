/*
 * Tests CDynamicAccessor, which learns a query's columns at Open. Count, names and types are
 * available before any move. After a move, each value is read by ordinal through GetValue, either
 * as a raw pointer or into a typed variable, or as text through GetValueText. Ordinals start at 1.
 * Ordinal 0 or one past the count gives null, false or empty text.
 */
#include "dbtestutil.h"

#include "db/command.h"
#include "db/dynamicaccessor.h"
#include "core/utf16.h"

namespace
{
using DynamicAccessorTest = CDbTest;

TEST_F(DynamicAccessorTest, GivesCountNamesTypesAndValues)
{
    CCommand<CDynamicAccessor> command;
    ASSERT_EQ(command.Open(m_session, L"SELECT * FROM [PREZZI] WHERE IdPrezzo = 2"), S_OK);
    ASSERT_EQ(command.GetColumnCount(), 9u);
    const wchar_t* names[] = {L"IdPrezzo", L"CodInterno", L"Prezzo",     L"Data",      L"DESCR",
                              L"CODART",   L"CATEGORIA1", L"CATEGORIA2", L"CATEGORIA3"};
    // Integer ids map to I4, text to WSTR, the price to CY and the date to DBTIMESTAMP.
    const DBTYPE types[] = {DBTYPE_I4,   DBTYPE_WSTR, DBTYPE_CY, DBTYPE_DBTIMESTAMP, DBTYPE_WSTR,
                            DBTYPE_WSTR, DBTYPE_I4,   DBTYPE_I4, DBTYPE_I4};
    for (DBORDINAL i = 1; i <= 9; ++i)
    {
        EXPECT_EQ(command.GetColumnName(i), wxString(names[i - 1]));
        DBTYPE type = 0;
        ASSERT_TRUE(command.GetColumnType(i, &type));
        EXPECT_EQ(type, types[i - 1]) << i;
    }
    ASSERT_EQ(command.MoveFirst(), S_OK);
    std::int32_t id = 0;
    ASSERT_TRUE(command.GetValue(1, &id));
    EXPECT_EQ(id, 2);
    std::int64_t price = 0;
    ASSERT_TRUE(command.GetValue(3, &price));
    EXPECT_EQ(price, 12500); // 1.25
    const auto* stamp = static_cast<const DBTIMESTAMP*>(command.GetValue(4));
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->year, 2024);
    EXPECT_EQ(stamp->month, 3);
    EXPECT_EQ(stamp->day, 5);
    EXPECT_EQ(Utf16ToString(static_cast<const char16_t*>(command.GetValue(2))), wxString(L"CodInterno-1"));
    EXPECT_EQ(command.GetValueText(2), wxString(L"CodInterno-1"));
    // Currency text keeps four decimals, so 12500 ten-thousandths prints as 1.2500. A timestamp
    // prints as date and time.
    EXPECT_EQ(command.GetValueText(3), wxString(L"1.2500"));
    EXPECT_EQ(command.GetValueText(7), wxString(L"2"));
    EXPECT_EQ(command.GetValueText(4), wxString(L"2024-03-05 00:00:00"));
    EXPECT_FALSE(command.GetColumnType(10, nullptr));
    EXPECT_EQ(command.GetValue(0), nullptr);
    EXPECT_TRUE(command.GetColumnName(10).empty());
}

TEST_F(DynamicAccessorTest, NamesTheMixingBoxPriceColumns)
{
    CCommand<CDynamicAccessor> command;
    ASSERT_EQ(command.Open(m_session, L"SELECT * FROM [PREZZI CAMERA DI MISCELA]"), S_OK);
    ASSERT_EQ(command.GetColumnCount(), 48u);
    EXPECT_EQ(command.GetColumnName(1), wxString(L"ID SERRANDA"));
    // Columns from ordinal 5 on are named by numbers, from 200 up to 4500 at ordinal 48.
    EXPECT_EQ(command.GetColumnName(5), wxString(L"200"));
    EXPECT_EQ(command.GetColumnName(48), wxString(L"4500"));
    ASSERT_EQ(command.MoveFirst(), S_OK);
    double price = 0;
    ASSERT_TRUE(command.GetValue(5, &price));
    EXPECT_DOUBLE_EQ(price, 1.0); // row 0, column 4: 0 + 4 / 4
    std::int32_t height = 0;
    ASSERT_TRUE(command.GetValue(4, &height));
    EXPECT_EQ(height, 3); // (0 * 7 + 3) % 100
}

TEST_F(DynamicAccessorTest, NullReadsAsZeroOrEmptyWithItsStatus)
{
    Fixture().Exec("UPDATE PREZZI SET Prezzo = NULL, DESCR = NULL, Data = NULL WHERE IdPrezzo = 2");
    CCommand<CDynamicAccessor> command;
    ASSERT_EQ(
        command.Open(m_session, L"SELECT Prezzo, DESCR, Data FROM PREZZI WHERE IdPrezzo IN (1, 2) ORDER BY IdPrezzo"),
        S_OK);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    EXPECT_EQ(command.GetValueText(2), wxString(L"DESCR-0"));
    ASSERT_EQ(command.MoveNext(), S_OK);
    std::int64_t price = -1;
    // NULL reads as 0 into a typed variable and as empty text. Only GetStatus tells it apart from
    // a real zero.
    ASSERT_TRUE(command.GetValue(1, &price));
    EXPECT_EQ(price, 0);
    EXPECT_TRUE(command.GetValueText(2).empty());
    for (DBORDINAL i = 1; i <= 3; ++i)
    {
        DBSTATUS status = 0;
        ASSERT_TRUE(command.GetStatus(i, &status));
        EXPECT_EQ(status, DBSTATUS_S_ISNULL);
    }
}

TEST_F(DynamicAccessorTest, AnExpressionTakesTheTypeOfItsFirstValue)
{
    CCommand<CDynamicAccessor> command;
    // Expressions have no declared type, so each column takes the type of its first value: the
    // count as I4, 2.5 as R8 and the concatenation as WSTR.
    ASSERT_EQ(command.Open(m_session, L"SELECT count(*), 2.5, 'x' || 'y' FROM PREZZI"), S_OK);
    DBTYPE type = 0;
    ASSERT_TRUE(command.GetColumnType(1, &type));
    EXPECT_EQ(type, DBTYPE_I4);
    ASSERT_TRUE(command.GetColumnType(2, &type));
    EXPECT_EQ(type, DBTYPE_R8);
    ASSERT_TRUE(command.GetColumnType(3, &type));
    EXPECT_EQ(type, DBTYPE_WSTR);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    EXPECT_EQ(command.GetValueText(1), wxString(L"5"));
    EXPECT_EQ(command.GetValueText(3), wxString(L"xy"));
}

TEST_F(DynamicAccessorTest, BeforeAnyRowEveryValueIsEmpty)
{
    CCommand<CDynamicAccessor> command;
    ASSERT_EQ(command.Open(m_session, L"SELECT Versione FROM [VERSIONI TABELLE] ORDER BY ID DESC"), S_OK);
    EXPECT_EQ(command.MoveFirst(), DB_S_ENDOFROWSET);
    EXPECT_TRUE(command.GetValueText(1).empty());
    ASSERT_NE(command.GetValue(1), nullptr);
    // Even with no row fetched, a text column gives a non-null pointer to an empty string.
    EXPECT_EQ(*static_cast<const char16_t*>(command.GetValue(1)), u'\0');
}
} // namespace
