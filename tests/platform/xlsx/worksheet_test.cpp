/*
 * Tests CWorksheet on its own. Each test loads hand-written sheet XML against a CSharedStrings
 * pool and works through the Sheet interface that Api() returns. It then checks the values read,
 * the row bounds from lastRow and nextRow, or the XML that Write produces. Write takes a vector
 * that maps pool indices to the indices written out. The API addresses cells by zero-based row and
 * column, while the XML uses one-based, lettered references.
 */
#include "xlsx/detail/worksheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "xlsx/detail/sharedstrings.h"
#include "xlsx/xlsxerror.h"

namespace
{

// The XML declaration; the tests show Write repeats it when the loaded part had one, and leaves it
// out when the part had none.
constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// Every pool text written under its own index, so the expected XML can name pool indices.
std::vector<std::uint32_t> Identity(const vh::xlsx::detail::CSharedStrings& strings)
{
    // One slot per pool entry, filled 0, 1, 2, ..., so pool index i is written as i.
    std::vector<std::uint32_t> index(strings.Count());
    std::iota(index.begin(), index.end(), 0u);
    return index;
}

// Wraps <si> items in an <sst> root in the main namespace, as CSharedStrings::Load expects.
std::string Sst(const std::string& items)
{
    return std::string("<sst ") + kMain + ">" + items + "</sst>";
}

} // namespace

// The expected XML keeps the dimension, cols, row height and mergeCells of the loaded part. It
// drops the spans of row 1 and widens the dimension from A1:B2 to A1:C4 to cover the new cells.
TEST(Worksheet, WritesCellsIntoTheLoadedPartAndKeepsEverythingAroundThem)
{
    vh::xlsx::detail::CSharedStrings strings;
    strings.Load(Sst("<si><t>Header</t></si>"), "sst");
    vh::xlsx::detail::CWorksheet sheet(strings);
    sheet.Load(std::string(kDecl) + "<worksheet " + kMain +
                   "><dimension ref=\"A1:B2\"/>"
                   "<cols><col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/></cols><sheetData>"
                   "<row r=\"1\" spans=\"1:2\" ht=\"20\" customHeight=\"1\"><c r=\"A1\" s=\"2\" t=\"s\"><v>0</v></c>"
                   "<c r=\"B1\" s=\"3\"><v>7</v></c><c r=\"C1\"><v>8</v></c></row>"
                   "<row r=\"2\"><c r=\"A2\"><v>1.5</v></c></row></sheetData>"
                   "<mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells></worksheet>",
               "sheet");
    Sheet& api = sheet.Api();
    // Index (1, 1) is B2, placed after A2 in the row that already exists.
    api.writeNum(1, 1, -2.25);
    api.writeStr(3, 0, "a<b & \"c\"");
    api.writeStr(3, 2, " pad ");
    // Rows 0..0 and columns 1..2 are B1 and C1. B1 stays as an empty styled cell, and C1 has no
    // style, so nothing of it remains.
    api.clear(0, 0, 1, 2); // B1 keeps its format, C1 goes
    // A NaN cannot be a number value, so the cell is written as the error #NUM!.
    api.writeNum(2, 0, std::nan(""));

    EXPECT_EQ(sheet.Write(Identity(strings)),
              std::string(kDecl) + "<worksheet " + kMain +
                  "><dimension ref=\"A1:C4\"/>"
                  "<cols><col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/></cols><sheetData>"
                  "<row r=\"1\" ht=\"20\" customHeight=\"1\"><c r=\"A1\" s=\"2\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                  "s=\"3\"/></row>"
                  "<row r=\"2\"><c r=\"A2\"><v>1.5</v></c><c r=\"B2\"><v>-2.25</v></c></row>"
                  "<row r=\"3\"><c r=\"A3\" t=\"e\"><v>#NUM!</v></c></row>"
                  "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>1</v></c><c r=\"C4\" t=\"s\"><v>2</v></c></row>"
                  "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells></worksheet>");
    EXPECT_EQ(strings.Text(1), "a<b & \"c\"");
    EXPECT_EQ(strings.Text(2), " pad ");
}

TEST(Worksheet, KeepsThePrefixOfAPrefixedPartAndOrdersRowsAndCells)
{
    vh::xlsx::detail::CSharedStrings strings;
    vh::xlsx::detail::CWorksheet sheet(strings);
    // Rows and cells out of order, a repeated cell (the later wins), cells without references.
    sheet.Load(
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row r=\"3\"><x:c r=\"C3\"><x:v>3</x:v></x:c><x:c r=\"A3\"><x:v>1</x:v></x:c><x:c><x:v>2</x:v></x:c></x:row>"
        "<x:row r=\"1\"><x:c><x:v>10</x:v></x:c><x:c><x:v>11</x:v></x:c><x:c r=\"A1\"><x:v>12</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>",
        "sheet");
    // Cells without r take the column after the previous cell. So 10 lands at A1 and 11 at B1,
    // then the explicit A1 replaces 10 with 12.
    EXPECT_EQ(sheet.Api().readNum(0, 0), 12);
    EXPECT_EQ(sheet.Api().readNum(0, 1), 11);
    // Row 3 holds C3, then A3, then a cell without r right after A3, which therefore becomes B3 =
    // 2.
    EXPECT_EQ(sheet.Api().readNum(2, 1), 2);
    EXPECT_EQ(sheet.Api().lastRow(), 3);
    // No pool strings are used, so an empty mapping is enough. Rows and cells come out sorted,
    // each cell with its reference.
    EXPECT_EQ(sheet.Write({}),
              "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
              "<x:row r=\"1\"><x:c r=\"A1\"><x:v>12</x:v></x:c><x:c r=\"B1\"><x:v>11</x:v></x:c></x:row>"
              "<x:row r=\"3\"><x:c r=\"A3\"><x:v>1</x:v></x:c><x:c r=\"B3\"><x:v>2</x:v></x:c><x:c "
              "r=\"C3\"><x:v>3</x:v></x:c></x:row>"
              "</x:sheetData></x:worksheet>");
}

TEST(Worksheet, LastRowCountsValuesNotFormatsAndClearEmptiesRanges)
{
    vh::xlsx::detail::CSharedStrings strings;
    vh::xlsx::detail::CWorksheet sheet(strings);
    // Template-like: header in row 2 (index 1), formatted but empty cells down to row 40.
    sheet.Load(std::string("<worksheet ") + kMain +
                   "><sheetData>"
                   "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>IDTable</t></is></c></row>"
                   "<row r=\"40\"><c r=\"A40\" s=\"4\"/></row></sheetData></worksheet>",
               "sheet");
    Sheet& api = sheet.Api();
    // Row 40 holds only a styled empty cell, so it does not count and lastRow stays one past the
    // header row.
    EXPECT_EQ(api.lastRow(), 2);
    api.writeStr(5, 3, ""); // an empty text is a used cell
    EXPECT_EQ(api.lastRow(), 6);
    // A whole row emptied by clear no longer counts, so lastRow falls back to 2.
    EXPECT_TRUE(api.clear(5, 5, 0, 10));
    EXPECT_EQ(api.lastRow(), 2);
    // An empty range, and one beyond the limits, change nothing and do not fail.
    EXPECT_TRUE(api.clear(1, 1, 46, 45));
    EXPECT_EQ(api.readStr(1, 0).value_or(""), "IDTable");
    // The rows are clamped to 0..kMaxRows-1 and the columns to 1..kMaxColumns-1. The columns start
    // at 1, so A2 is outside the range and must survive.
    EXPECT_TRUE(api.clear(-5, kMaxRows + 5, 1, kMaxColumns * 2));
    EXPECT_EQ(api.readStr(1, 0).value_or(""), "IDTable");
    // Without arguments, clear empties the whole sheet.
    EXPECT_TRUE(api.clear());
    EXPECT_EQ(api.lastRow(), 0);
}

// The rows that hold data, found one after the other: a row with formats only, or an emptied row,
// is passed over like a missing one.
TEST(Worksheet, NextRowFindsTheRowsThatHoldValues)
{
    vh::xlsx::detail::CSharedStrings strings;
    vh::xlsx::detail::CWorksheet sheet(strings);
    sheet.Load(std::string("<worksheet ") + kMain +
                   "><sheetData>"
                   "<row r=\"3\"><c r=\"B3\"><v>1</v></c></row>"
                   "<row r=\"4\"><c r=\"A4\" s=\"4\"/></row>"
                   "<row r=\"7\"><c r=\"C7\"><f>A1</f></c></row>"
                   "<row r=\"9\"><c r=\"A9\"><v>2</v></c></row>"
                   "<row r=\"1000000\"><c r=\"A1000000\" t=\"inlineStr\"><is><t>far</t></is></c></row>"
                   "</sheetData></worksheet>",
               "sheet");
    Sheet& api = sheet.Api();
    std::vector<int> rows;
    // nextRow(r) gives the first row index at or after r that holds a value, and kMaxRows when
    // none is left. The loop therefore visits 2, 6, 8 and 999999, then stops at kMaxRows.
    for (int row = api.nextRow(0); row < kMaxRows; row = api.nextRow(row + 1))
        rows.push_back(row);
    EXPECT_EQ(rows, (std::vector<int>{2, 6, 8, 999999})) << "a formula without value counts, a format does not";
    // Row 8 emptied is skipped like a missing row, so the search from 7 jumps to 999999.
    api.clear(8, 8);
    EXPECT_EQ(api.nextRow(7), 999999);
    // A negative start searches from the top.
    EXPECT_EQ(api.nextRow(-3), 2);
    EXPECT_EQ(api.nextRow(kMaxRows), kMaxRows);
}

TEST(Worksheet, CellsOutsideTheLimitsAreNeitherWrittenNorRead)
{
    vh::xlsx::detail::CSharedStrings strings;
    vh::xlsx::detail::CWorksheet sheet(strings);
    sheet.Load(std::string("<worksheet ") + kMain + "><sheetData/></worksheet>", "sheet");
    Sheet& api = sheet.Api();
    struct Cell
    {
        int row, col;
    };
    // One cell just past each of the four limits; writes fail, string reads are empty, and number
    // reads give 0.
    for (Cell c : {Cell{-1, 0}, Cell{0, -1}, Cell{kMaxRows, 0}, Cell{0, kMaxColumns}})
    {
        EXPECT_FALSE(api.writeStr(c.row, c.col, "x"));
        EXPECT_FALSE(api.writeNum(c.row, c.col, 1));
        EXPECT_FALSE(api.readStr(c.row, c.col).has_value());
        EXPECT_EQ(api.readNum(c.row, c.col), 0);
    }
    EXPECT_EQ(api.lastRow(), 0);
    // Index (kMaxRows-1, kMaxColumns-1) is the last valid cell, XFD1048576.
    EXPECT_TRUE(api.writeNum(kMaxRows - 1, kMaxColumns - 1, 5));
    EXPECT_EQ(api.lastRow(), kMaxRows);
    EXPECT_EQ(sheet.Write({}), std::string("<worksheet ") + kMain +
                                   "><sheetData>"
                                   "<row r=\"1048576\"><c r=\"XFD1048576\"><v>5</v></c></row></sheetData></worksheet>");
}

TEST(Worksheet, ReadsConvertBetweenKinds)
{
    vh::xlsx::detail::CSharedStrings strings;
    vh::xlsx::detail::CWorksheet sheet(strings);
    sheet.Load(std::string("<worksheet ") + kMain + "><sheetData/></worksheet>", "sheet");
    Sheet& api = sheet.Api();
    struct Case
    {
        const char* text;
        double number;
    };
    // Text reads as a number only when the whole text, apart from spaces around it, is a decimal
    // number with an optional sign and exponent. Commas, hex, "nan", empty text and values out of
    // double range such as 1e999 all give 0.
    const Case texts[] = {{"12.5", 12.5}, {"  -3e2 ", -300}, {"+7", 7},  {"12,5", 0}, {"abc", 0},
                          {"", 0},        {"1e999", 0},      {"nan", 0}, {"0x10", 0}};
    int row = 0;
    for (const auto& c : texts)
        api.writeStr(row++, 0, c.text);
    row = 0;
    for (const auto& c : texts)
        EXPECT_EQ(api.readNum(row++, 0), c.number) << c.text;

    // Numbers read back as text in the listed spellings: integers without a decimal point, and
    // 1e20 in exponent form.
    const std::pair<double, const char*> numbers[] = {
        {12.3456, "12.3456"}, {-1.0001, "-1.0001"}, {1e20, "1e+20"}, {42, "42"}, {0.1, "0.1"}};
    for (const auto& [value, text] : numbers)
    {
        api.writeNum(row, 1, value);
        EXPECT_EQ(api.readStr(row, 1).value_or(""), text);
        ++row;
    }
}

TEST(Worksheet, ReadsTheSpellingsOtherWritersUse)
{
    vh::xlsx::detail::CSharedStrings strings;
    strings.Load(Sst("<si><t>s</t></si>"), "sst");
    vh::xlsx::detail::CWorksheet sheet(strings);
    sheet.Load(
        std::string("<worksheet ") + kMain +
            "><sheetData><row r=\"1\">"
            "<c r=\"A1\"><v/></c><c r=\"B1\" t=\"s\"><v></v></c><c r=\"C1\" t=\"b\"><v>true</v></c>"
            "<c r=\"D1\" t=\"b\"><v>false</v></c><c r=\"E1\" t=\"n\"><v> 1.5E+3 </v></c>"
            "<c r=\"F1\" t=\"str\"><v></v></c><c r=\"G1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>"
            "</row></sheetData></worksheet>",
        "sheet");
    Sheet& api = sheet.Api();
    // An empty <v/> on a plain cell is no value at all.
    EXPECT_FALSE(api.readStr(0, 0).has_value());
    EXPECT_FALSE(api.readStr(0, 1).has_value());
    // A boolean true reads as the number 1, and false reads as the text "FALSE".
    EXPECT_EQ(api.readNum(0, 2), 1);
    EXPECT_EQ(api.readStr(0, 3).value_or(""), "FALSE");
    EXPECT_EQ(api.readNum(0, 4), 1500);
    // A t="str" cell with an empty <v> is an empty text, which is a value, unlike A1 and B1.
    EXPECT_EQ(api.readStr(0, 5).value_or("<none>"), "");
    // The runs of rich inline text are joined in order.
    EXPECT_EQ(api.readStr(0, 6).value_or(""), "ab");
    EXPECT_EQ(api.lastRow(), 1);
}

// The same sheet object is loaded once per extent, so each round also shows that no cell of the
// round before survives.
TEST(Worksheet, TheDeclaredExtentChangesNothingAndAReloadStartsAfresh)
{
    // The extent only sizes the room for the rows: too large, too small, odd or missing, the
    // cells read are the same, and loading again leaves nothing of the sheet before.
    const char* extents[] = {"<dimension ref=\"A1:B1048576\"/>",
                             "<dimension ref=\"A1\"/>",
                             "<dimension ref=\"A1:B2\"/>",
                             "<dimension ref=\"nonsense\"/>",
                             "<dimension/>",
                             ""};
    vh::xlsx::detail::CSharedStrings strings;
    strings.Load(Sst("<si><t>s</t></si>"), "sst");
    vh::xlsx::detail::CWorksheet sheet(strings);
    for (const char* extent : extents)
    {
        std::string rows;
        // 300 rows; row r holds the number r in A and pool string 0 in B.
        for (int r = 1; r <= 300; ++r)
            rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
                    "</v></c><c r=\"B" + std::to_string(r) + "\" t=\"s\"><v>0</v></c></row>";
        sheet.Load(std::string(kDecl) + "<worksheet " + kMain + ">" + extent + "<sheetData>" + rows +
                       "</sheetData></worksheet>",
                   "sheet");
        Sheet& api = sheet.Api();
        EXPECT_EQ(api.lastRow(), 300) << extent;
        EXPECT_EQ(api.readNum(0, 0), 1) << extent;
        EXPECT_EQ(api.readNum(299, 0), 300) << extent;
        EXPECT_EQ(api.readStr(299, 1).value_or(L"?"), L"s") << extent;
        // Index 300 is past the last loaded row, so Find gives no cell.
        EXPECT_EQ(sheet.Find(300, 0), nullptr) << extent;
        // Rows written after the loaded ones, and one between them, land in order.
        api.writeNum(400, 0, 4);
        api.writeNum(150, 2, 3);
        EXPECT_EQ(api.readNum(400, 0), 4) << extent;
        EXPECT_EQ(api.readNum(150, 2), 3) << extent;
        EXPECT_EQ(api.readNum(150, 0), 151) << extent;
    }
}
