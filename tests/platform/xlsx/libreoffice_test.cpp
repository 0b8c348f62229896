/*
 * Round-trips a workbook through LibreOffice Calc in both directions, using the embedded Python
 * script. The "make" run has openpyxl write 3000 rows and Calc save them again into
 * lo/source.xlsx. It prints the rows as openpyxl was given them, and Book must read Calc's file
 * back to exactly those values. The test then changes two cells of row 10, adds a cell in row 3000
 * and saves ours.xlsx. The "csv" run has Calc turn that file into CSV, which must match the JSON
 * except for the edits. The runs must come in this order, since "csv" reads the ours.xlsx the test
 * writes into the same scratch directory.
 */
#include "xlsx/book.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/pythonrunner.h"
#include "support/scratchdir.h"

namespace
{

// "make": openpyxl writes awkward texts and numbers, LibreOffice Calc saves them again as its own
// workbook (shared strings, its own styles and row attributes), and the values come out as JSON.
// "csv": LibreOffice reads a workbook and gives its first sheet as UTF-8 CSV, as JSON rows.
const char* kLibreOffice = R"PY(
import csv, json, os, subprocess, sys
out, mode = sys.argv[1], sys.argv[2]

def soffice(target, source, outdir):
    subprocess.run(["soffice", "--headless", "--norestore",
                    "-env:UserInstallation=file://" + os.path.join(out, "profile"),
                    "--convert-to", target, "--outdir", outdir, source],
                   check=True, capture_output=True, timeout=180)

if mode == "make":
    import openpyxl
    texts = ["it's \"quoted\"", "a & b < c > d", "  blanks around  ", "Città über 5€ 𝄞", "line\nbreak",
             "007", "tab\there", "x" * 300, "€"]
    # Calc keeps 15 significant digits: every number here has no more.
    numbers = [0.1, -2.5, 1e-7, 123456789.125, 12.3456, -0.0, 1e14, 42.0]
    wb = openpyxl.Workbook()
    ws = wb.active
    rows = []
    for r in range(3000):
        text = texts[r % len(texts)]
        repeated = "code-%d" % (r % 50)
        number = numbers[r % len(numbers)] + r
        ws.append([text, number, repeated])
        rows.append([text, number, repeated])
    source = os.path.join(out, "source.xlsx")
    wb.save(source)
    os.makedirs(os.path.join(out, "lo"), exist_ok=True)
    soffice("xlsx:Calc MS Excel 2007 XML", source, os.path.join(out, "lo"))
    print(json.dumps(rows))
else:
    soffice("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false",
            os.path.join(out, "ours.xlsx"), os.path.join(out, "csv"))
    with open(os.path.join(out, "csv", "ours.csv"), encoding="utf-8", newline="") as f:
        print(json.dumps(list(csv.reader(f))))
)PY";

// JSON strings and paths are UTF-8 bytes, so texts such as "Città über 5€" are turned into
// wxString as UTF-8 rather than in the local encoding before they are compared.
wxString Utf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

} // namespace

TEST(LibreOffice, ItsWorkbookLoadsWithEveryValueAndOursReadsBackInIt)
{
    CScratchDir dir;
    const PythonResult made = RunPython(kLibreOffice, {dir.Path(), "make"}, 300);
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    // Holds the values before Calc saved them; column 1 of row r is numbers[r % 8] + r, so row 9
    // is -2.5 + 9 = 6.5.
    const nlohmann::json rows = nlohmann::json::parse(made.output);
    ASSERT_EQ(rows.size(), 3000u);

    Book* book = xlCreateXMLBookW();
    ASSERT_NE(book, nullptr);
    // Loads the workbook Calc wrote, not openpyxl's source; the conversion keeps the base name and
    // only changes the directory.
    ASSERT_TRUE(book->load(Utf8(dir.File("lo/source.xlsx")))) << book->errorMessage();
    Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    {
        const auto& row = rows[static_cast<std::size_t>(r)];
        EXPECT_EQ(sheet->readStr(r, 0).value_or(wxS("<none>")), Utf8(row[0].get<std::string>())) << r;
        // Calc writes each number again in its own decimal form, so a few units of last-place
        // difference are allowed; the script keeps every number within 15 significant digits.
        EXPECT_DOUBLE_EQ(sheet->readNum(r, 1), row[1].get<double>()) << r;
        EXPECT_EQ(sheet->readStr(r, 2).value_or(wxS("<none>")), Utf8(row[2].get<std::string>())) << r;
    }
    // For rows filled at indices 0 to 2999, lastRow gives 3000, one past the last filled row.
    EXPECT_EQ(sheet->lastRow(), 3000);

    // Changed and added cells, saved by us, are what LibreOffice reads; the rest is unchanged.
    const wxString changed = wxString::FromUTF8("changé & <new> \"q\"");
    ASSERT_TRUE(sheet->writeStr(10, 0, changed));
    ASSERT_TRUE(sheet->writeNum(10, 1, 0.5));
    // Row 3000 is a new row holding only column C, which makes the sheet one row longer.
    ASSERT_TRUE(sheet->writeStr(3000, 2, wxS("added")));
    ASSERT_TRUE(book->save(Utf8(dir.File("ours.xlsx")))) << book->errorMessage();
    book->release();

    const PythonResult read = RunPython(kLibreOffice, {dir.Path(), "csv"}, 300);
    ASSERT_EQ(read.exitCode, 0) << read.errors;
    const nlohmann::json csv = nlohmann::json::parse(read.output);
    // 3000 source rows plus the added one; the loop below stops at 3000, so only the check after
    // it looks at the added row.
    ASSERT_EQ(csv.size(), 3001u);
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        const auto& expected = rows[r];
        const auto& got = csv[r];
        ASSERT_EQ(got.size(), 3u) << r;
        if (r == 10)
        {
            EXPECT_EQ(Utf8(got[0].get<std::string>()), changed);
            // CSV gives numbers as text; 0.5 is exact in binary, so an exact comparison holds
            // after stod.
            EXPECT_EQ(std::stod(got[1].get<std::string>()), 0.5);
        }
        else
        {
            // Both sides are UTF-8 bytes from JSON, so the texts are compared byte for byte.
            EXPECT_EQ(got[0].get<std::string>(), expected[0].get<std::string>()) << r;
            EXPECT_DOUBLE_EQ(std::stod(got[1].get<std::string>()), expected[1].get<double>()) << r;
        }
        EXPECT_EQ(got[2].get<std::string>(), expected[2].get<std::string>()) << r;
    }
    EXPECT_EQ(csv[3000][2].get<std::string>(), "added");
}
