/*
 * Tests how a command with a fixed column map reads rows. SetUp creates table T, each test inserts
 * rows as raw SQL, then opens a CCommand over CSampleAccessor and steps with MoveFirst and
 * MoveNext, checking the bound members and their per-column statuses. Open must succeed before any
 * move. A move returns S_OK for a clean row, DB_S_ERRORSOCCURRED when a column was cut or could
 * not convert, and DB_S_ENDOFROWSET once no row is left.
 */
#include "dbtestutil.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>

#include "db/command.h"
#include "db/errorinfo.h"
#include "core/utf16.h"

namespace
{
// One member per binding type, each with its status.
class CSampleAccessor
{
public:
    std::int32_t m_id;
    // Holds 10 UTF-16 units including the terminator, matching the width 10 in the column map, so
    // at most 9 units of text are kept.
    char16_t m_name[10];
    // Currency is read as a count of ten-thousandths, so 12.5 reads as 125000.
    std::int64_t m_price;
    // Read as a day count from 1899-12-30 with the time of day as the fraction, so 2024-03-05
    // 18:00 reads as 45356.75.
    DATE m_date;
    double m_weight;
    DBSTATUS m_idStatus;
    DBSTATUS m_nameStatus;
    DBSTATUS m_priceStatus;
    DBSTATUS m_dateStatus;
    DBSTATUS m_weightStatus;

    // Binds result ordinals 1 to 5 in this order, so a query returning fewer than five columns is
    // refused at Open.
    BEGIN_COLUMN_MAP(CSampleAccessor)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(1, DBTYPE_I4, 0, m_id, m_idStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(2, DBTYPE_WSTR, 10, m_name, m_nameStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(3, DBTYPE_CY, 0, m_price, m_priceStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(4, DBTYPE_DATE, 0, m_date, m_dateStatus)
    COLUMN_ENTRY_TYPE_SIZE_STATUS(5, DBTYPE_R8, 0, m_weight, m_weightStatus)
    END_COLUMN_MAP()
};

class CommandTest : public CDbTest
{
protected:
    void SetUp() override
    {
        CDbTest::SetUp();
        // ID and NAME have no declared type, so SQLite stores each value as given and the accessor
        // does the conversion. K only fixes the row order.
        Fixture().Exec(
            "CREATE TABLE T (K INTEGER PRIMARY KEY, ID, NAME, PRICE CURRENCY, WHEN_ DATETIME, WEIGHT DOUBLE)");
    }
    // Splices the values into an INSERT as raw SQL through the fixture's connection. The first
    // value is K, and text needs its own quotes.
    void Row(const std::string& values) { Fixture().Exec("INSERT INTO T VALUES (" + values + ")"); }
    static constexpr const wchar_t* kQuery = L"SELECT ID, NAME, PRICE, WHEN_, WEIGHT FROM T ORDER BY K";
};

TEST_F(CommandTest, ANullColumnNeverKeepsThePreviousRowsValue)
{
    Row("1, 7, 'first', 12.5, '2024-03-05', 2.25");
    // Every mapped column is NULL here, so each member must be reset rather than keep the first
    // row's value.
    Row("2, NULL, NULL, NULL, NULL, NULL");
    CCommand<CAccessor<CSampleAccessor>> command;
    ASSERT_EQ(command.Open(m_session, kQuery), S_OK);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    EXPECT_EQ(command.m_id, 7);
    EXPECT_EQ(Utf16ToString(command.m_name), wxString(L"first"));
    EXPECT_EQ(command.m_price, 125000);
    EXPECT_DOUBLE_EQ(command.m_weight, 2.25);
    ASSERT_EQ(command.MoveNext(), S_OK);
    // NULL reads as zero, or as an empty string, with status DBSTATUS_S_ISNULL.
    EXPECT_EQ(command.m_id, 0);
    EXPECT_EQ(command.m_name[0], u'\0');
    EXPECT_EQ(command.m_price, 0);
    EXPECT_EQ(command.m_date, 0.0);
    EXPECT_EQ(command.m_weight, 0.0);
    for (DBSTATUS status : {command.m_idStatus, command.m_nameStatus, command.m_priceStatus, command.m_dateStatus,
                            command.m_weightStatus})
        EXPECT_EQ(status, DBSTATUS_S_ISNULL);
    // Past the end, every further move keeps returning DB_S_ENDOFROWSET instead of failing.
    EXPECT_EQ(command.MoveNext(), DB_S_ENDOFROWSET);
    EXPECT_EQ(command.MoveNext(), DB_S_ENDOFROWSET);
}

TEST_F(CommandTest, AShorterTextAfterALongerOneReadsWhole)
{
    Row("1, 1, 'abcdefgh', 0, NULL, 0");
    Row("2, 2, 'xy', 0, NULL, 0");
    Row("3, 3, '', 0, NULL, 0");
    CCommand<CAccessor<CSampleAccessor>> command;
    ASSERT_EQ(command.Open(m_session, kQuery), S_OK);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    EXPECT_EQ(Utf16ToString(command.m_name), wxString(L"abcdefgh"));
    ASSERT_EQ(command.MoveNext(), S_OK);
    // The terminator follows the new text, so 'xy' carries none of the tail of 'abcdefgh'.
    EXPECT_EQ(Utf16ToString(command.m_name), wxString(L"xy"));
    EXPECT_EQ(command.m_nameStatus, DBSTATUS_S_OK);
    ASSERT_EQ(command.MoveNext(), S_OK);
    // An empty string is a value, not a NULL, so its status stays S_OK.
    EXPECT_EQ(command.m_name[0], u'\0');
    EXPECT_EQ(command.m_nameStatus, DBSTATUS_S_OK);
}

TEST_F(CommandTest, ATextLongerThanItsWidthIsCut)
{
    Row("1, 1, '123456789ABC', 0, NULL, 0");
    Row("2, 2, '12345678𝄞', 0, NULL, 0"); // the pair would need places 9 and 10
    Row("3, 3, '123456789', 0, NULL, 0");
    CCommand<CAccessor<CSampleAccessor>> command;
    ASSERT_EQ(command.Open(m_session, kQuery), S_OK);
    // A cut value still yields a row, but the move returns DB_S_ERRORSOCCURRED and the column gets
    // DBSTATUS_S_TRUNCATED. Of the twelve characters, nine are kept plus the terminator.
    EXPECT_EQ(command.MoveFirst(), DB_S_ERRORSOCCURRED);
    EXPECT_EQ(Utf16ToString(command.m_name), wxString(L"123456789"));
    EXPECT_EQ(command.m_nameStatus, DBSTATUS_S_TRUNCATED);
    EXPECT_EQ(command.MoveNext(), DB_S_ERRORSOCCURRED);
    // The surrogate pair is dropped whole rather than split, which leaves eight units.
    EXPECT_EQ(Utf16ToString(command.m_name), wxString(L"12345678"));
    // Nine characters exactly fill the buffer with its terminator, so nothing is cut.
    EXPECT_EQ(command.MoveNext(), S_OK);
    EXPECT_EQ(Utf16ToString(command.m_name), wxString(L"123456789"));
    EXPECT_EQ(command.m_nameStatus, DBSTATUS_S_OK);
}

// One input row and its expected bound values. Row splices the values after the key.
struct ConversionCase
{
    const char* name;
    const char* values; // ID, NAME, PRICE, WHEN_, WEIGHT
    std::int32_t id;
    std::int64_t price;
    DATE date;
    double weight;
    const char16_t* text;
};

// Lets googletest name a case by its name field in output.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandConversion : public CommandTest, public testing::WithParamInterface<ConversionCase>
{
};

TEST_P(CommandConversion, GivesTheBoundType)
{
    const ConversionCase& c = GetParam();
    Row(std::string("1, ") + c.values);
    CCommand<CAccessor<CSampleAccessor>> command;
    ASSERT_EQ(command.Open(m_session, kQuery), S_OK);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    EXPECT_EQ(command.m_id, c.id);
    EXPECT_EQ(command.m_price, c.price);
    EXPECT_DOUBLE_EQ(command.m_date, c.date);
    EXPECT_DOUBLE_EQ(command.m_weight, c.weight);
    EXPECT_EQ(std::u16string(command.m_name), std::u16string(c.text));
}

// Currency 12.5 gives 125000, and 3 gives 30000. 2024-03-05 is day 45356, and 18:00 adds 0.75. An
// ID of 12.5 rounds to 12 and 13.5 to 14, the even neighbour each time. '1899-12-30' is day 0.
// '-7.1234' gives -71234. A number bound to NAME reads back as its text. '2024-02-29T06:00' is
// 45351.25: five days before 2024-03-05, plus 0.25 for 06:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandConversion,
    testing::Values(
        ConversionCase{"Plain", "12, 'x', 12.5, '2024-03-05', 1.5", 12, 125000, 45356.0, 1.5, u"x"},
        ConversionCase{"IntegersRoundHalfToEven", "12.5, 'x', 3, '2024-03-05 18:00:00', 2", 12, 30000, 45356.75, 2.0,
                       u"x"},
        ConversionCase{"RoundsUpPastHalf", "13.5, 'x', '1.25', '1899-12-30', '2.5'", 14, 12500, 0.0, 2.5, u"x"},
        ConversionCase{"NumbersReadAsText", "'42', 3.25, '-7.1234', 45356.5, -1", 42, -71234, 45356.5, -1.0, u"3.25"},
        ConversionCase{"CurrencyFromReal", "0, 12, '19.99', '2024-02-29T06:00', 0", 0, 199900, 45351.25, 0.0, u"12"}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// Each price must land on its decimal ten-thousandth rounded half to even, whatever the binary
// product with 10000 comes to.
TEST_F(CommandTest, ARealPriceRoundsItsDecimalTenThousandthsHalfToEven)
{
    // Typed halves whose products land on either side of a half, both signs, and the largest amounts.
    struct Case
    {
        double price;
        std::int64_t tenThousandths;
    };
    // 1.00005 is 10000.5 ten-thousandths and rounds to the even 10000. 0.00015 is 1.5 and rounds
    // to 2. 2.00025 gives 20002. -0.00005 is -0.5 and gives 0. 0.1 + 0.2 prints as
    // 0.30000000000000004 yet reads as 3000. The ±919999999999999.5 cases still fit in int64.
    const Case cases[] = {{1.00005, 10000},
                          {-1.00005, -10000},
                          {0.00015, 2},
                          {-0.00015, -2},
                          {2.00025, 20002},
                          {123456.78905, 1234567890},
                          {123456.78915, 1234567892},
                          {-0.00005, 0},
                          {0.00004, 0},
                          {919999999999999.5, 9199999999999995000},
                          {-919999999999999.5, -9199999999999995000},
                          {0.1 + 0.2, 3000}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        char value[64];
        // %.17g writes enough digits for the text to read back as the same double.
        std::snprintf(value, sizeof value, "%.17g", cases[i].price);
        Row(std::to_string(i + 1) + ", 0, 'x', " + value + ", NULL, 0");
    }
    CCommand<CAccessor<CSampleAccessor>> command;
    ASSERT_EQ(command.Open(m_session, kQuery), S_OK);
    HRESULT hr = command.MoveFirst();
    for (const Case& c : cases)
    {
        ASSERT_EQ(hr, S_OK) << c.price;
        EXPECT_EQ(command.m_price, c.tenThousandths) << c.price;
        hr = command.MoveNext();
    }
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
}

TEST_F(CommandTest, AValueThatCannotBeConvertedReadsAsZeroWithAWarning)
{
    Row("1, 'seven', 'x', 'dear', 'someday', 'heavy'");
    // 99999999999 does not fit the 32-bit ID, and 2024-02-30 is not a real date.
    Row("2, 99999999999, 'x', 0, '2024-02-30', 0");
    CCommand<CAccessor<CSampleAccessor>> command;
    ASSERT_EQ(command.Open(m_session, kQuery), S_OK);
    EXPECT_EQ(command.MoveFirst(), DB_S_ERRORSOCCURRED);
    EXPECT_EQ(command.m_id, 0);
    // Unparsable text leaves the member at zero with DBSTATUS_E_CANTCONVERTVALUE, while the move
    // still gives a row.
    EXPECT_EQ(command.m_idStatus, DBSTATUS_E_CANTCONVERTVALUE);
    EXPECT_EQ(command.m_priceStatus, DBSTATUS_E_CANTCONVERTVALUE);
    EXPECT_EQ(command.m_dateStatus, DBSTATUS_E_CANTCONVERTVALUE);
    EXPECT_EQ(command.m_weightStatus, DBSTATUS_E_CANTCONVERTVALUE);
    EXPECT_EQ(command.MoveNext(), DB_S_ERRORSOCCURRED);
    // A number too large for its member gets DBSTATUS_E_DATAOVERFLOW, which is distinct from a
    // failed parse.
    EXPECT_EQ(command.m_idStatus, DBSTATUS_E_DATAOVERFLOW);
    EXPECT_EQ(command.m_dateStatus, DBSTATUS_E_CANTCONVERTVALUE);
}

TEST_F(CommandTest, MovesTellARowTheEndAndAFailureApart)
{
    Row("1, 1, 'a', 0, NULL, 0");
    Row("2, -9223372036854775808, 'b', 0, NULL, 0");
    CCommand<CAccessor<CSampleAccessor>> command;
    // abs() of the smallest integer fails while the second row is made.
    ASSERT_EQ(command.Open(m_session, L"SELECT abs(ID), NAME, PRICE, WHEN_, WEIGHT FROM T ORDER BY K"), S_OK);
    EXPECT_EQ(command.MoveFirst(), S_OK);
    // Failing to make a row is a failing HRESULT, unlike DB_S_ENDOFROWSET, and it leaves an error
    // record whose description mentions the overflow.
    const HRESULT failed = command.MoveNext();
    EXPECT_TRUE(FAILED(failed));
    std::vector<CDBErrorRecord> records;
    ASSERT_TRUE(CDBErrorInfo::Get(records));
    EXPECT_NE(records.front().description.Find(L"overflow"), wxNOT_FOUND);
    // Moving first again runs the query again.
    EXPECT_EQ(command.MoveFirst(), S_OK);
    EXPECT_EQ(Utf16ToString(command.m_name), wxString(L"a"));
}

TEST_F(CommandTest, AnEmptyRowsetEndsAtOnce)
{
    CCommand<CAccessor<CSampleAccessor>> command;
    ASSERT_EQ(command.Open(m_session, kQuery), S_OK);
    // With no rows, every move reports the end at once.
    EXPECT_EQ(command.MoveFirst(), DB_S_ENDOFROWSET);
    EXPECT_EQ(command.MoveNext(), DB_S_ENDOFROWSET);
    EXPECT_EQ(command.MoveFirst(), DB_S_ENDOFROWSET);
}

TEST_F(CommandTest, RefusesAMapThatNamesAMissingOrdinal)
{
    CCommand<CAccessor<CSampleAccessor>> command;
    // Four columns against a five-entry map: Open returns DB_E_BADORDINAL, leaves the command
    // closed and records an error.
    EXPECT_EQ(command.Open(m_session, L"SELECT ID, NAME, PRICE, WHEN_ FROM T"), DB_E_BADORDINAL);
    EXPECT_FALSE(command.IsOpen());
    EXPECT_TRUE(CDBErrorInfo::Has());
}

TEST_F(CommandTest, AFailedOpenLeavesTheCommandClosed)
{
    CCommand<CAccessor<CSampleAccessor>> command;
    EXPECT_EQ(command.Open(m_session, L"SELECT ID, NAME, PRICE, WHEN_, WEIGHT FROM MISSING"), DB_E_ERRORSINCOMMAND);
    EXPECT_FALSE(command.IsOpen());
    EXPECT_TRUE(FAILED(command.MoveFirst()));
    CSession closed;
    // A session that was never opened gives E_UNEXPECTED.
    EXPECT_EQ(command.Open(closed, kQuery), E_UNEXPECTED);
}

TEST_F(CommandTest, BindsValuesInQueries)
{
    Row("1, 1, 'it''s [x]', 0, NULL, 0");
    Row("2, 2, 'other', 0, NULL, 0");
    CCommand<CAccessor<CSampleAccessor>> command;
    // The text goes in as a bound parameter, so its quote and brackets need no escaping and match
    // the stored value exactly. Only row 1 matches.
    ASSERT_EQ(command.Open(m_session, L"SELECT ID, NAME, PRICE, WHEN_, WEIGHT FROM T WHERE NAME = ?", {L"it's [x]"}),
              S_OK);
    ASSERT_EQ(command.MoveFirst(), S_OK);
    EXPECT_EQ(command.m_id, 1);
    EXPECT_EQ(command.MoveNext(), DB_S_ENDOFROWSET);
}

TEST_F(CommandTest, ACommandWithoutRowsRunsOnOpen)
{
    // CNoAccessor binds no columns, so Open runs the statement and there is no row to move to.
    CCommand<CNoAccessor> command;
    ASSERT_EQ(command.Open(m_session, L"UPDATE [PREZZI] SET [PREZZI].CODART = \"NEW\" WHERE [PREZZI].IdPrezzo = 1"),
              S_OK);
    // The fixture's separate connection sees the new value, so Open committed the update.
    EXPECT_EQ(Fixture().QueryText("SELECT CODART FROM PREZZI WHERE IdPrezzo = 1"), "NEW");
    EXPECT_EQ(command.MoveFirst(), DB_S_ENDOFROWSET);
}
} // namespace
