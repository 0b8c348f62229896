// The master cost CSV parser on its own; the import command's tests cover it against a server.
#include <string_view>

#include <gtest/gtest.h>

#include "app/maindlg/mastercostfile.h"

using namespace std::string_view_literals;

namespace
{
struct ParseCase
{
    std::string_view text;
    int failedLine; // 0: every line parsed
    std::vector<std::pair<double, const char*>> records;
};
} // namespace

TEST(MasterCostFile, ParsesRecordsAndNamesTheFirstLineWithoutAPrice)
{
    const ParseCase cases[] = {
        {"h\r\n1;2;3;12,5;A\r\n\r\n1,2,3,7.25,B,\r\nno separator\r\n", 0, {{12.5, "A"}, {7.25, "B"}}},
        {"h\n1;2;3;1.23456;C;;\n", 0, {{1.2346, "C;"}}},
        {"", 0, {}},
        {"only a header; with a separator", 0, {}},
        // A price too large for a currency column once rounded, and prices that are no numbers.
        {"h\n1;2;3;1;A\n1;2;3;1e305;B\n", 3, {{1, "A"}}},
        {"h\n1;2;3;1e15;A\n", 2, {}}, // finite, but past the largest currency amount
        {"h\n1;2;3;-922337203685477.5;A\n1;2;3;0.03125;B\n", 0, {{-922337203685477.5, "A"}, {0.0312, "B"}}},
        // A zero byte inside a price, or right after it, leaves a text that is no number.
        {"h\n1;2;3;7;A\n1;2;3;12\0,5;B\n"sv, 3, {{7, "A"}}},
        {"h\n1;2;3;12\0;B\n"sv, 2, {}},
        {"h\n1;2;3;\0;B\n"sv, 2, {}},
        {"h\n1;2;3;nan;A\n", 2, {}},
        {"h\n1;2;3;inf;A\n", 2, {}},
        {"h\n1;2;3; ;A\n", 2, {}},
        {"h\n1;2;3\n", 2, {}},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<CMasterCostRecord> records;
        EXPECT_EQ(ParseMasterCostText(c.text, records), c.failedLine);
        ASSERT_EQ(records.size(), c.records.size());
        for (size_t i = 0; i < records.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(records[i].price, c.records[i].first);
            EXPECT_EQ(records[i].code, c.records[i].second);
        }
    }
}
