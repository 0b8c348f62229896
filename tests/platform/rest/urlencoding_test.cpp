/*
 * Checks the URL helpers: EncodeFilterForUrl percent-encodes an OData filter but keeps the valid
 * %XX escapes a caller already wrote, PercentEncode escapes all but unreserved characters and the
 * ones passed to keep, PercentDecode undoes valid escapes only, and QuoteODataString quotes a text
 * by doubling its apostrophes.
 */
#include <gtest/gtest.h>

#include "rest/odatafilter.h"
#include "rest/detail/urlencoding.h"

using vh::rest::detail::EncodeFilterForUrl;
using vh::rest::detail::PercentDecode;
using vh::rest::detail::PercentEncode;

TEST(UrlEncoding, FilterKeepsCallersEscapesAndEncodesTheRest)
{
    // A % counts as an escape only before two hex digits, so "50%" and "%zz" get %25 while "%20"
    // stays; apostrophes and parentheses pass unencoded.
    const std::pair<std::string, std::string> cases[] = {
        {"PartitionKey%20eq%20'00042'", "PartitionKey%20eq%20'00042'"},
        {"PartitionKey eq '00042'", "PartitionKey%20eq%20'00042'"},
        {"Tabella eq 'PREZZI%20CAMERA DI'", "Tabella%20eq%20'PREZZI%20CAMERA%20DI'"},
        {"a eq 'x&y=z#w+v'", "a%20eq%20'x%26y%3Dz%23w%2Bv'"},
        {"a eq '50%'", "a%20eq%20'50%25'"},
        {"a eq '%zz'", "a%20eq%20'%25zz'"},
        {"a eq 'O''Brien'", "a%20eq%20'O''Brien'"},
        {"a eq 'caf\xC3\xA9'", "a%20eq%20'caf%C3%A9'"},
        {"(a eq 1)", "(a%20eq%201)"},
    };
    for (const auto& [filter, encoded] : cases)
        EXPECT_EQ(EncodeFilterForUrl(filter), encoded) << filter;
}

TEST(UrlEncoding, PercentEncodeKeepsOnlyUnreservedAndChosenCharacters)
{
    EXPECT_EQ(PercentEncode("a b/c'd~e"), "a%20b%2Fc%27d~e");
    EXPECT_EQ(PercentEncode("dir/file name.xlsx", "/"), "dir/file%20name.xlsx");
    // Lower-case hex decodes too; "%zz" and a trailing "%" stay as written.
    EXPECT_EQ(PercentDecode("a%20b%2fc%zz%"), "a b/c%zz%");
}

TEST(UrlEncoding, ODataStringsDoubleTheirApostrophes)
{
    EXPECT_EQ(QuoteODataString("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuoteODataString(""), "''");
    EXPECT_EQ(QuoteODataString("''"), "''''''");
}
