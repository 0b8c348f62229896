/*
 * Tests CSharedStrings on parts given as literal XML. Load fills a table of entries addressed by
 * index, Text gives an entry's plain text, Intern gives the index of an equal plain entry or
 * appends a new one, and Write serializes the table. The cases cover rich and escaped entries,
 * appending each new text only once, refusing malformed parts with MalformedXml, and ignoring
 * declared counts.
 */
#include "xlsx/detail/sharedstrings.h"

#include <gtest/gtest.h>

#include "xlsx/xlsxerror.h"

namespace
{
constexpr const char* kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
}

TEST(SharedStrings, KeepsLoadedEntriesAndAppendsNewOnesOnce)
{
    vh::xlsx::detail::CSharedStrings strings;
    strings.Load(std::string("<?xml version=\"1.0\"?><sst ") + kMain +
                     " count=\"3\" uniqueCount=\"3\">"
                     "<si><t>plain</t></si>"
                     "<si><r><rPr><b/></rPr><t>Bo</t></r><r><t>ld</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>"
                     "<si><t xml:space=\"preserve\"> a_x000D_b </t></si></sst>",
                 "sst");
    ASSERT_EQ(strings.Count(), 3u);
    EXPECT_EQ(strings.Text(0), "plain");
    // The runs "Bo" and "ld" are joined, and the phonetic text "x" inside rPh is left out.
    EXPECT_EQ(strings.Text(1), "Bold");
    // The _x000D_ escape becomes a carriage return, and xml:space="preserve" keeps the blanks
    // around it.
    EXPECT_EQ(strings.Text(2), " a\rb ");

    EXPECT_EQ(strings.Intern(std::string_view("plain")), 0u);
    // Entry 1 reads "Bold" but has formatted runs, so a plain entry 3 is appended instead.
    EXPECT_EQ(strings.Intern(std::string_view("Bold")), 3u); // a formatted entry is not reused
    EXPECT_EQ(strings.Intern(wxString::FromUTF8("caffè")), 4u);
    // The wxString and string_view overloads find the same entry, so no second "caffè" is added.
    EXPECT_EQ(strings.Intern(std::string_view("caffè")), 4u);
    EXPECT_EQ(strings.Intern(std::string_view("_x0041_ & <")), 5u);
    EXPECT_EQ(strings.Count(), 6u);

    // Loaded entries come out exactly as they were read, and new entries come out as plain text.
    // The literal "_x0041_" becomes "_x005F_x0041_" so it is not taken as an escape when read
    // again. Only uniqueCount is written.
    EXPECT_EQ(strings.Write({3, 4, 5}),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst ") + kMain +
                  " uniqueCount=\"6\"><si><t>plain</t></si>"
                  "<si><r><rPr><b/></rPr><t>Bo</t></r><r><t>ld</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>"
                  "<si><t xml:space=\"preserve\"> a_x000D_b </t></si>"
                  "<si><t>Bold</t></si><si><t>caffè</t></si><si><t>_x005F_x0041_ &amp; &lt;</t></si></sst>");
}

TEST(SharedStrings, RefusesMalformedParts)
{
    // Well-formed but nested far deeper than any workbook part.
    std::string deep = "<sst>";
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    deep += "</sst>";
    // The cases are: an unclosed t, an unknown entity, a reference to character zero, two roots, a
    // wrong root, empty input, a repeated attribute and an unclosed root.
    const std::string bad[] = {
        deep,
        "<sst><si><t>open</si></sst>",
        "<sst><si><t>&nosuch;</t></si></sst>",
        "<sst><si><t>&#0;</t></si></sst>",
        "<sst></sst><sst/>",
        "<table/>",
        "",
        "<sst a=\"1\" a=\"2\"/>",
        "<sst><si><t>x</t></si>",
    };
    for (const std::string& xml : bad)
    {
        vh::xlsx::detail::CSharedStrings strings;
        try
        {
            strings.Load(xml, "sst");
            // Reaching here means Load accepted a part it must refuse.
            ADD_FAILURE() << "accepted " << xml;
        }
        catch (const vh::xlsx::detail::CXlsxException& e)
        {
            EXPECT_EQ(e.Code(), XlsxError::MalformedXml) << xml;
        }
    }
}

TEST(SharedStrings, ADeclaredCountIsOnlyAHint)
{
    // Counts far above, below or beside what the part holds change nothing of what is read.
    const char* declared[] = {"999999999999", "0", "1", "-5", "x", "18446744073709551616"};
    for (const char* count : declared)
    {
        vh::xlsx::detail::CSharedStrings strings;
        strings.Load(std::string("<sst ") + kMain + " uniqueCount=\"" + count +
                         "\"><si><t>a</t></si><si><t>bb</t></si><si/></sst>",
                     "sst");
        ASSERT_EQ(strings.Count(), 3u) << count;
        EXPECT_EQ(strings.Text(0), "a");
        EXPECT_EQ(strings.Text(1), "bb");
        // An empty si still counts as an entry, with empty text.
        EXPECT_EQ(strings.Text(2), "");
        // New texts are appended after the entries actually read, whatever count was declared.
        EXPECT_EQ(strings.Intern(std::string_view("new")), 3u);
        EXPECT_EQ(strings.Text(3), "new");
    }
}
