/*
 * Tests CConnectionString: Parse splits text into key and value pairs and Get looks a key up,
 * while QuoteValue quotes a value so that parsing gives it back unchanged.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "db/connectionstring.h"

namespace
{
struct ParseCase
{
    const wchar_t* text;
    const wchar_t* key;
    const wchar_t* expected;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << wxString(c.text).utf8_str().data();
}

class ConnectionStringParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ConnectionStringParse, GivesTheValueOfAKey)
{
    const ParseCase& c = GetParam();
    CConnectionString parts;
    ASSERT_TRUE(parts.Parse(c.text));
    EXPECT_EQ(parts.Get(c.key), wxString(c.expected));
}

// Keys match regardless of case. Spaces around keys and values are trimmed. Double or single
// quotes keep ';' inside a value, and a doubled quote stands for one. The last of a repeated key
// wins. A missing key gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionStringParse,
    testing::Values(
        ParseCase{L"Provider=Microsoft.JET.OLEDB.4.0;Data Source=C:\\db\\Prezzi.mdb;Jet OLEDB:Database Password=s3cret",
                  L"Jet OLEDB:Database Password", L"s3cret"},
        ParseCase{L"Provider=Microsoft.JET.OLEDB.4.0;Data Source=C:\\db\\Prezzi.mdb", L"data source",
                  L"C:\\db\\Prezzi.mdb"},
        ParseCase{L"  Provider = Microsoft.Jet.OLEDB.4.0 ; Data Source = a b.mdb ;", L"Data Source", L"a b.mdb"},
        ParseCase{L"Data Source=\"x;y.mdb\";Provider=P", L"Data Source", L"x;y.mdb"},
        ParseCase{L"Jet OLEDB:Database Password=\"say \"\"hi\"\"\"", L"Jet OLEDB:Database Password", L"say \"hi\""},
        ParseCase{L"Jet OLEDB:Database Password='it''s'", L"Jet OLEDB:Database Password", L"it's"},
        ParseCase{L"Provider=A;Provider=B", L"Provider", L"B"}, ParseCase{L"Provider=A", L"Data Source", L""}));

TEST(ConnectionString, RejectsMalformedText)
{
    CConnectionString parts;
    // Parse refuses a quote that never closes, a key without '=', and text after a closing quote.
    EXPECT_FALSE(parts.Parse(L"Data Source=\"unterminated"));
    EXPECT_FALSE(parts.Parse(L"Provider"));
    EXPECT_FALSE(parts.Parse(L"Data Source=\"a\"b"));
}

TEST(ConnectionString, QuotedValuesComeBackUnchanged)
{
    // Values holding ';', a key=value tail, quotes, padding or nothing must come back as given
    // after QuoteValue and Parse, without changing the following Data Source.
    const wchar_t* values[] = {L"plain", L"a;Data Source=/etc/passwd", L"he said \"x\"", L"it's", L" padded ", L""};
    for (const wchar_t* value : values)
    {
        CConnectionString parts;
        ASSERT_TRUE(parts.Parse(L"Provider=P;Jet OLEDB:Database Password=" + CConnectionString::QuoteValue(value) +
                                L";Data Source=real.mdb"))
            << value;
        EXPECT_EQ(parts.Get(L"Jet OLEDB:Database Password"), wxString(value));
        EXPECT_EQ(parts.Get(L"Data Source"), wxString(L"real.mdb")) << value;
    }
    EXPECT_EQ(CConnectionString::QuoteValue(L"plain"), wxString(L"plain"));
}
} // namespace
