#include "xlsx/book.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "support/pythonrunner.h"
#include "support/scratchdir.h"

namespace
{

// Runs a script that must succeed; the test fails with its error output otherwise.
std::string Python(const std::string& script, const std::vector<std::string>& args)
{
    PythonResult result = RunPython(script, args);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

// A book that releases itself at the end of the test.
struct BookPtr
{
    Book* book = xlCreateXMLBookW();
    ~BookPtr()
    {
        if (book)
            book->release();
    }
    Book* operator->() const { return book; }
};

// Writes a workbook with openpyxl: a first sheet "Data" of mixed cells, column widths, a bold
// header, and a second sheet. Cell A1..F3 hold the values the tests read.
const char* kMakeStyledWorkbook = R"PY(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
ws["B1"] = "stamp"
ws["A2"] = "IDTable"
ws["A2"].font = Font(bold=True)
ws["B2"] = "Codice"
ws["C2"].fill = PatternFill("solid", fgColor="FFFF00")
ws["A3"] = 42
ws["B3"] = "caffè & <crème>"
ws["C3"] = -12.3456
ws["D3"] = True
ws["E3"] = "  padded  "
ws.column_dimensions["B"].width = 33.5
ws.row_dimensions[2].height = 28
other = wb.create_sheet("Other")
other["A1"] = "untouched"
other["B2"] = 7
wb.save(sys.argv[1])
)PY";

} // namespace

TEST(Book, NewBookHasNoSheetAndCannotBeSaved)
{
    CScratchDir dir;
    BookPtr book;
    ASSERT_NE(book.book, nullptr);
    EXPECT_EQ(book->getSheet(0), nullptr);
    EXPECT_FALSE(book->save(wxString::FromUTF8(dir.File("new.xlsx"))));
    EXPECT_EQ(book->errorCode(), XlsxError::EmptyBook);
    EXPECT_FALSE(book->errorMessage().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.xlsx")));
}

TEST(Book, ReadsCellsWrittenByOpenpyxl)
{
    CScratchDir dir;
    const std::string path = dir.File("styled.xlsx");
    Python(kMakeStyledWorkbook, {path});
    BookPtr book;
    ASSERT_TRUE(book->load(wxString::FromUTF8(path))) << book->errorMessage();
    Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(book->getSheet(1), nullptr);
    EXPECT_EQ(sheet->readStr(0, 1).value_or("?"), "stamp");
    EXPECT_EQ(sheet->readStr(1, 0).value_or("?"), "IDTable");
    EXPECT_EQ(sheet->readNum(2, 0), 42.0);
    EXPECT_EQ(sheet->readStr(2, 1).value_or("?"), wxString::FromUTF8("caffè & <crème>"));
    EXPECT_EQ(sheet->readNum(2, 2), -12.3456);
    EXPECT_EQ(sheet->readNum(2, 3), 1.0);
    EXPECT_EQ(sheet->readStr(2, 3).value_or("?"), "TRUE");
    EXPECT_EQ(sheet->readStr(2, 4).value_or("?"), "  padded  ");
    // An empty cell (styled or not) holds no text and no number.
    EXPECT_FALSE(sheet->readStr(1, 2).has_value());
    EXPECT_FALSE(sheet->readStr(0, 0).has_value());
    EXPECT_EQ(sheet->readNum(1, 2), 0.0);
    EXPECT_EQ(sheet->readNum(1, 1), 0.0); // a text that is no number
    EXPECT_EQ(sheet->lastRow(), 3);
}

TEST(Book, WrittenCellsReadBackExactlyByOpenpyxl)
{
    CScratchDir dir;
    const std::string path = dir.File("styled.xlsx");
    const std::string out = dir.File("out.xlsx");
    Python(kMakeStyledWorkbook, {path});
    BookPtr book;
    ASSERT_TRUE(book->load(wxString::FromUTF8(path))) << book->errorMessage();
    Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);

    struct TextCase
    {
        int row, col;
        const char* utf8;
    };
    const TextCase texts[] = {
        {3, 0, "àèìòù ÀÉ ß €"},
        {3, 1, "a < b && c > \"d\" 'e'"},
        {3, 2, "  leading and trailing  "},
        {3, 3, ""},
        {3, 4, "line\nbreak\ttab"},
        {3, 5, "_x0041_ stays literal"},
        {3, 6, "日本語 and 😀"},
        {2, 1, "replaced"}, // over a loaded text
    };
    struct NumberCase
    {
        int row, col;
        double value;
    };
    const NumberCase numbers[] = {
        {4, 0, -1.0001},      {4, 1, 12.3456},   {4, 2, 1e20}, {4, 3, -0.000123},
        {4, 4, 2147483647.0}, {4, 5, 0.1 + 0.2}, {2, 0, 43.5}, // over a loaded number
    };
    for (const auto& t : texts)
        EXPECT_TRUE(sheet->writeStr(t.row, t.col, wxString::FromUTF8(t.utf8)));
    for (const auto& n : numbers)
        EXPECT_TRUE(sheet->writeNum(n.row, n.col, n.value));
    ASSERT_TRUE(book->save(wxString::FromUTF8(out))) << book->errorMessage();

    // openpyxl prints every cell as row,col,type,repr so the test compares exact values.
    const std::string dump = Python(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            print(c.row - 1, c.column - 1, type(c.value).__name__, repr(c.value), sep="|")
)PY",
                                    {out});
    auto expectLine = [&](int row, int col, const std::string& type, const std::string& repr) {
        const std::string line = std::to_string(row) + "|" + std::to_string(col) + "|" + type + "|" + repr + "\n";
        EXPECT_NE(dump.find(line), std::string::npos) << "missing " << line << "in\n" << dump;
    };
    expectLine(3, 0, "str", "'àèìòù ÀÉ ß €'");
    expectLine(3, 1, "str", "'a < b && c > \"d\" \\'e\\''");
    expectLine(3, 2, "str", "'  leading and trailing  '");
    expectLine(3, 4, "str", "'line\\nbreak\\ttab'");
    expectLine(3, 6, "str", "'日本語 and 😀'");
    expectLine(2, 1, "str", "'replaced'");
    expectLine(4, 0, "float", "-1.0001");
    expectLine(4, 1, "float", "12.3456");
    expectLine(4, 2, "float", "1e+20");
    expectLine(4, 3, "float", "-0.000123");
    expectLine(4, 4, "int", "2147483647");
    expectLine(4, 5, "float", "0.30000000000000004");
    expectLine(2, 0, "float", "43.5");
    expectLine(2, 2, "float", "-12.3456"); // untouched
    expectLine(0, 1, "str", "'stamp'");

    // Our own reader gives back what was written, the empty text and the escape-like text included.
    BookPtr again;
    ASSERT_TRUE(again->load(wxString::FromUTF8(out))) << again->errorMessage();
    Sheet* reread = again->getSheet(0);
    ASSERT_NE(reread, nullptr);
    for (const auto& t : texts)
        EXPECT_EQ(reread->readStr(t.row, t.col).value_or("<none>"), wxString::FromUTF8(t.utf8)) << t.utf8;
    for (const auto& n : numbers)
        EXPECT_EQ(reread->readNum(n.row, n.col), n.value);
    EXPECT_EQ(reread->lastRow(), 5);
}

TEST(Book, SaveKeepsStylesWidthsOtherSheetsAndUntouchedTexts)
{
    CScratchDir dir;
    const std::string path = dir.File("styled.xlsx");
    const std::string out = dir.File("out.xlsx");
    Python(kMakeStyledWorkbook, {path});
    BookPtr book;
    ASSERT_TRUE(book->load(wxString::FromUTF8(path))) << book->errorMessage();
    Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    sheet->writeStr(0, 5, "PREZZI");
    sheet->writeNum(1, 2, 9.5); // into the filled, empty cell: its fill stays
    for (int r = 5; r < 50; ++r)
        sheet->writeStr(r, 1, "row");
    ASSERT_TRUE(book->save(wxString::FromUTF8(out))) << book->errorMessage();

    const std::string report = Python(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Data"]
print(wb.sheetnames)
print(ws.column_dimensions["B"].width, ws.row_dimensions[2].height)
print(ws["A2"].font.b, ws["A2"].value, ws["C2"].fill.fgColor.rgb, ws["C2"].value)
print(ws["F1"].value, ws["B1"].value, ws["B50"].value, ws.max_row)
print(wb["Other"]["A1"].value, wb["Other"]["B2"].value)
)PY",
                                      {out});
    EXPECT_EQ(report, "['Data', 'Other']\n"
                      "33.5 28.0\n"
                      "True IDTable 00FFFF00 9.5\n"
                      "PREZZI stamp row 50\n"
                      "untouched 7\n");
}

TEST(Book, SaveReplacesAnExistingFileAndFailsWithoutTouchingOneItCannotReplace)
{
    CScratchDir dir;
    const std::string path = dir.File("styled.xlsx");
    Python(kMakeStyledWorkbook, {path});
    BookPtr book;
    ASSERT_TRUE(book->load(wxString::FromUTF8(path)));
    book->getSheet(0)->writeStr(0, 3, "3.2");
    // Saving over the loaded file itself works: the book does not read it again.
    ASSERT_TRUE(book->save(wxString::FromUTF8(path))) << book->errorMessage();
    BookPtr reread;
    ASSERT_TRUE(reread->load(wxString::FromUTF8(path)));
    EXPECT_EQ(reread->getSheet(0)->readStr(0, 3).value_or(""), "3.2");
    EXPECT_EQ(reread->getSheet(0)->readStr(1, 0).value_or(""), "IDTable");

    // A name with accents, in whatever locale the test runs.
    const wxString accented = wxString::FromUTF8(dir.File("Prezzi è già.xlsx").c_str());
    ASSERT_TRUE(book->save(accented)) << book->errorMessage();
    EXPECT_TRUE(std::filesystem::exists(dir.File("Prezzi è già.xlsx")));
    ASSERT_TRUE(reread->load(accented)) << reread->errorMessage();
    EXPECT_EQ(reread->getSheet(0)->readStr(0, 3).value_or(""), "3.2");

    // A folder that does not exist: the save fails and says so.
    EXPECT_FALSE(book->save(wxString::FromUTF8(dir.File("missing/out.xlsx"))));
    EXPECT_EQ(book->errorCode(), XlsxError::FileWrite);
}

// Rows written out as they are made (the export's long tables): what they held is what openpyxl,
// LibreOffice Calc and our reader read from the saved file, texts inline in their rows; once
// written out they can no longer be read or changed, and the rows above stay the sheet's.
TEST(Book, RowsWrittenOutReadBackInOtherProgramsAndOurs)
{
    CScratchDir dir;
    const std::string path = dir.File("styled.xlsx");
    const std::string out = dir.File("out.xlsx");
    Python(kMakeStyledWorkbook, {path});
    BookPtr book;
    ASSERT_TRUE(book->load(wxString::FromUTF8(path))) << book->errorMessage();
    Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->streamRows());
    const char* texts[] = {"àèìòù € 😀", "a < b && \"c\"", "  blanks  ", "", "_x0041_ literal", "tab\there",
                           "bell\x07 cut"};
    constexpr int kFirst = 3, kRows = 2000;
    for (int i = 0; i < kRows; ++i)
    {
        const int row = kFirst + i;
        // Columns out of order and a cell written twice: the row keeps column order, last value.
        ASSERT_TRUE(sheet->writeStr(row, 2, wxString::FromUTF8(texts[i % 7])));
        ASSERT_TRUE(sheet->writeNum(row, 0, i + 0.25));
        ASSERT_TRUE(sheet->writeStr(row, 1, std::u16string_view(u"first")));
        ASSERT_TRUE(sheet->writeStr(row, 1, std::u16string(u"code-") + static_cast<char16_t>(u'A' + i % 26)));
        if (i % 100 == 0)
        {
            ASSERT_TRUE(sheet->writeNum(row, 3, std::numeric_limits<double>::quiet_NaN()));
        }
    }
    EXPECT_FALSE(sheet->readStr(kFirst, 1).has_value());
    EXPECT_FALSE(sheet->writeNum(kFirst + 5, 0, 1));
    EXPECT_EQ(sheet->lastRow(), kFirst + kRows);
    ASSERT_TRUE(sheet->writeStr(0, 1, "stamp after the rows"));
    ASSERT_TRUE(book->save(wxString::FromUTF8(out))) << book->errorMessage();

    const std::string dump = Python(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(ws.max_row, ws.dimensions)
for r in (4, 5, 6, 7, 8, 9, 10, 103):
    print("|".join(repr(ws.cell(r, c).value) for c in range(1, 5)))
)PY",
                                    {out});
    // openpyxl shows the workbook escapes of "_" and control characters as they are written.
    EXPECT_EQ(dump, "2003 A1:E2003\n"
                    "0.25|'code-A'|'àèìòù € 😀'|'#NUM!'\n"
                    "1.25|'code-B'|'a < b && \"c\"'|None\n"
                    "2.25|'code-C'|'  blanks  '|None\n"
                    "3.25|'code-D'|''|None\n"
                    "4.25|'code-E'|'_x005F_x0041_ literal'|None\n"
                    "5.25|'code-F'|'tab\\there'|None\n"
                    "6.25|'code-G'|'bell_x0007_ cut'|None\n"
                    "99.25|'code-V'|'a < b && \"c\"'|None\n");

    BookPtr again;
    ASSERT_TRUE(again->load(wxString::FromUTF8(out))) << again->errorMessage();
    Sheet* reread = again->getSheet(0);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->lastRow(), kFirst + kRows);
    EXPECT_EQ(reread->readStr(0, 1).value_or(""), "stamp after the rows");
    EXPECT_EQ(reread->readStr(1, 0).value_or(""), "IDTable"); // the rows above are the sheet's own
    for (int i = 0; i < kRows; ++i)
    {
        ASSERT_EQ(reread->readNum(kFirst + i, 0), i + 0.25) << i;
        ASSERT_EQ(reread->readStr(kFirst + i, 2).value_or("<none>"), wxString::FromUTF8(texts[i % 7])) << i;
    }

    const PythonResult csv = RunPython(R"PY(
import csv, os, subprocess, sys
out = sys.argv[1]
subprocess.run(["soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + os.path.join(out, "profile"),
                "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false",
                "--outdir", os.path.join(out, "csv"), os.path.join(out, "out.xlsx")],
               check=True, capture_output=True, timeout=180)
rows = list(csv.reader(open(os.path.join(out, "csv", "out.csv"), encoding="utf-8", newline="")))
print(len(rows))
print("|".join(rows[3][:3]))
print("|".join(rows[-1][:3]))
)PY",
                                       {dir.Path()}, 300);
    ASSERT_EQ(csv.exitCode, 0) << csv.errors;
    EXPECT_EQ(csv.output, "2003\n0.25|code-A|àèìòù € 😀\n1999.25|code-X|_x0041_ literal\n");
}
