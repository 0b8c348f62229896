/*
 * Tests reading and saving on a workbook written part by part in Python, so the file holds
 * features a spreadsheet program writes and openpyxl does not. The first sheet listed in
 * workbook.xml, "Prima", is reached through relationship rId7 whose target is absolute, while
 * sheet1.xml belongs to "Seconda"; getSheet(0) must read the former. One test reads every kind of
 * cell as text and number, one edits and saves and then inspects the zip and openpyxl's view of
 * it, and one checks that readNumStrict gives a number only for a number, a formula's number or a
 * text spelling one.
 */
#include "xlsx/book.h"

#include <optional>

#include <gtest/gtest.h>

#include "support/pythonrunner.h"
#include "support/scratchdir.h"

namespace
{

// A workbook written part by part as a spreadsheet program would: the first sheet listed lives
// in a part with an unusual name given as an absolute target while "sheet1.xml" is the second sheet; rich
// and phonetic shared strings, inline strings, booleans, errors, formulas with cached values (one
// shared formula) and a calculation chain.
const char* kMakeHandmade = R"PY(
import sys, zipfile
M = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
parts = {
"[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
  '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
  '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
  '<Override PartName="/xl/sheets/prima_foglio.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
  '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
  '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
  '<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>',
"_rels/.rels": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
  f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
"xl/workbook.xml": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook {M} {R}><sheets>'
  '<sheet name="Prima" sheetId="2" r:id="rId7"/><sheet name="Seconda" sheetId="1" r:id="rId1"/></sheets></workbook>',
"xl/_rels/workbook.xml.rels": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
  f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
  f'<Relationship Id="rId7" Type="{REL}/worksheet" Target="/xl/sheets/prima_foglio.xml"/>'
  f'<Relationship Id="rId3" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
  f'<Relationship Id="rId4" Type="{REL}/calcChain" Target="calcChain.xml"/></Relationships>',
"xl/sharedStrings.xml": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst {M} count="3" uniqueCount="3">'
  '<si><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space="preserve"> plain</t></r><rPh sb="0" eb="1"><t>ignored</t></rPh></si>'
  '<si><t>plain shared</t></si><si><t>second sheet text</t></si></sst>',
"xl/sheets/prima_foglio.xml": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet {M} {R}><dimension ref="A1:D4"/><sheetData>'
  '<row r="1" spans="1:4"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>inline \u00e9</t></is></c><c r="C1" t="b"><v>1</v></c><c r="D1" t="e"><v>#N/A</v></c></row>'
  '<row r="2"><c r="A2"><v>10</v></c><c r="B2"><f>A2*2</f><v>20</v></c><c r="C2" t="str"><f>"t"&amp;"en"</f><v>ten</v></c><c r="D2"><f t="shared" ref="D2:D4" si="0">A2+1</f><v>11</v></c></row>'
  '<row r="3"><c r="A3" t="s"><v>1</v></c><c r="B3" t="inlineStr"><is><t>  42.5 </t></is></c><c r="D3"><f t="shared" si="0"/><v>12</v></c></row>'
  '<row r="4"><c r="D4"><f t="shared" si="0"/><v>13</v></c></row></sheetData></worksheet>',
"xl/worksheets/sheet1.xml": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet {M}><sheetData><row r="1"><c r="A1" t="s"><v>2</v></c></row></sheetData></worksheet>',
"xl/calcChain.xml": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<calcChain {M}><c r="B2" i="2"/><c r="C2"/><c r="D2"/><c r="D3"/><c r="D4"/></calcChain>',
}
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text.encode("utf-8"))
)PY";

} // namespace

// Every expected value comes from the "Prima" part; a reader that took sheet1.xml would find only
// "second sheet text".
TEST(Book, ReadsEveryCellKindFromTheFirstListedSheet)
{
    CScratchDir dir;
    const std::string path = dir.File("handmade.xlsx");
    PythonResult made = RunPython(kMakeHandmade, {path});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    Book* book = xlCreateXMLBookW();
    ASSERT_TRUE(book->load(wxString::FromUTF8(path))) << book->errorMessage();
    Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);

    // Row and column are zero-based, so {0, 0} is A1; number is what readNum must give, 0 where
    // the cell holds no number.
    struct Case
    {
        int row, col;
        const char* text;
        double number;
    };
    // readNum is lenient: the boolean TRUE reads as 1, the error and the texts as 0, and the
    // inline text "  42.5 " as 42.5 despite its blanks.
    const Case cases[] = {
        {0, 0, "Bold plain", 0}, // runs joined, phonetic hint left out
        {0, 1, "inline é", 0},   {0, 2, "TRUE", 1},         {0, 3, "#N/A", 0},
        {1, 0, "10", 10},        {1, 1, "20", 20},                                   // cached value of a formula
        {1, 2, "ten", 0},                                                            // cached text of a formula
        {1, 3, "11", 11},        {2, 0, "plain shared", 0}, {2, 1, "  42.5 ", 42.5}, // a number typed as text
        {2, 3, "12", 12},        {3, 3, "13", 13},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(sheet->readStr(c.row, c.col).value_or("<none>"), wxString::FromUTF8(c.text)) << c.text;
        EXPECT_EQ(sheet->readNum(c.row, c.col), c.number) << c.text;
    }
    // Row 4 has only D4, so A4 has no cell and no text.
    EXPECT_FALSE(sheet->readStr(3, 0).has_value());
    // The last row element is r="4", and lastRow() reports 4.
    EXPECT_EQ(sheet->lastRow(), 4);
    book->release();
}

// Saves after edits and checks the file at the part level and through openpyxl.
TEST(Book, SaveKeepsFormulasDropsTheCalculationChainAndMendsABrokenSharedFormula)
{
    CScratchDir dir;
    const std::string path = dir.File("handmade.xlsx");
    const std::string out = dir.File("out.xlsx");
    PythonResult made = RunPython(kMakeHandmade, {path});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    Book* book = xlCreateXMLBookW();
    ASSERT_TRUE(book->load(wxString::FromUTF8(path))) << book->errorMessage();
    Sheet* sheet = book->getSheet(0);
    // D2 holds the shared formula with ref D2:D4 that D3 and D4 only point to by si="0"; the
    // expected output shows D3 and D4 keep just their cached 12 and 13 once D2 is a plain number.
    sheet->writeNum(1, 3, 100); // over the cell that defines the shared formula
    sheet->writeStr(4, 0, "new text");
    // This text is already shared-string 1, so the count below shows it is not added again.
    sheet->writeStr(4, 1, "plain shared"); // the same as a loaded string
    ASSERT_TRUE(book->save(wxString::FromUTF8(out))) << book->errorMessage();
    // The book is released before the check so the saved file is complete when Python opens it.
    book->release();

    // The check script takes the source as argv[1] and the saved file as argv[2], fails on any
    // part lxml cannot parse, then prints the dropped parts, the calcChain references, whether the
    // second sheet's part is byte-identical, the shared string count and whether a phonetic run
    // remains, and finally cell values.
    PythonResult check = RunPython(R"PY(
import sys, zipfile, openpyxl
from lxml import etree
src, out = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
for name in out.namelist():
    etree.fromstring(out.read(name))           # every part is well-formed
print(sorted(set(src.namelist()) - set(out.namelist())))
print(b"calcChain" in out.read("[Content_Types].xml"), b"calcChain" in out.read("xl/_rels/workbook.xml.rels"))
print(src.read("xl/worksheets/sheet1.xml") == out.read("xl/worksheets/sheet1.xml"))
sst = out.read("xl/sharedStrings.xml")
print(sst.count(b"<si>"), b"<rPh" in sst)
wb = openpyxl.load_workbook(sys.argv[2])
ws = wb["Prima"]
print(ws["B2"].value, ws["C2"].value, ws["D2"].value, ws["D3"].value, ws["D4"].value)
print(ws["A1"].value, ws["A5"].value, ws["B5"].value, wb["Seconda"]["A1"].value)
)PY",
                                   {path, out});
    ASSERT_EQ(check.exitCode, 0) << check.errors;
    // Only calcChain.xml is gone and no reference to it remains; the untouched second sheet is
    // copied byte for byte; the phonetic run stays in the saved shared strings though reading
    // leaves it out; B2 and C2 keep their formulas.
    EXPECT_EQ(check.output, "['xl/calcChain.xml']\n"
                            "False False\n"
                            "True\n"
                            // 3 loaded, 2 loaded inline texts, "new text"; the repeat is shared
                            "6 True\n"
                            "=A2*2 =\"t\"&\"en\" 100 12 13\n"
                            "Bold plain new text plain shared second sheet text\n");
}

// Only a number, a formula's number or a text that spells a number gives a strict number.
TEST(Book, StrictNumberReadsOnlyWhatIsANumber)
{
    CScratchDir dir;
    const std::string path = dir.File("handmade.xlsx");
    PythonResult made = RunPython(kMakeHandmade, {path});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    Book* book = xlCreateXMLBookW();
    // Loading is only asserted here; the first test already checks the values as text.
    ASSERT_TRUE(book->load(path));
    const Sheet* sheet = book->getSheet(0);
    struct Case
    {
        int row, col;
        // nullopt where the strict read must give no number at all, unlike readNum, which gives 0
        // or 1 for such cells.
        std::optional<double> number;
        const char* what;
    };
    // The boolean and the formula with a text give no number here, though readNum gives 1 and 0;
    // an absent cell and row -1 give nothing rather than an error.
    const Case cases[] = {
        {1, 0, 10.0, "number"},
        {1, 1, 20.0, "formula with its number"},
        {2, 1, 42.5, "text spelling a number"},
        {0, 0, std::nullopt, "rich shared text"},
        {0, 1, std::nullopt, "inline text"},
        {0, 2, std::nullopt, "boolean"},
        {0, 3, std::nullopt, "error"},
        {1, 2, std::nullopt, "formula with a text"},
        {2, 2, std::nullopt, "missing cell"},
        {-1, 0, std::nullopt, "outside the sheet"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sheet->readNumStrict(c.row, c.col), c.number) << c.what;
    // Released by hand, so a failed load assertion above leaves it unreleased.
    book->release();
}
