/*
 * Makes the workbook loader read one damaged file per case and checks that load fails with the
 * expected XlsxError and a message, keeps no sheet and refuses to save. The embedded Python script
 * builds a valid openpyxl workbook, then writes only the file named by its second argument, by
 * dropping, replacing or adding zip parts or by flipping checksum bytes. BadWorkbook's SetUp runs
 * the script into a fresh scratch directory before each case, so a test sees only its own file. A
 * last test checks that a failed load after a good one empties the book and that a later good load
 * clears the error.
 */
#include "xlsx/book.h"

#include <gtest/gtest.h>

#include "support/pythonrunner.h"
#include "support/scratchdir.h"

namespace
{

// Builds one damaged workbook per case from a valid openpyxl workbook, by rewriting its zip.
const char* kMakeBadWorkbooks = R"PY(
import io, sys, zipfile, openpyxl
# openpyxl writes texts as inline strings and numbers with t="n"; the cases below rely on that.
out, wanted = sys.argv[1], sys.argv[2]
wb = openpyxl.Workbook()
wb.active["A1"] = "text"
wb.active["B2"] = 5
buf = io.BytesIO()
wb.save(buf)
base = zipfile.ZipFile(io.BytesIO(buf.getvalue()))
parts = {n: base.read(n) for n in base.namelist()}

def write(name, replace=None, drop=(), extra=None):
    if name != wanted:
        return
    with zipfile.ZipFile(f"{out}/{name}.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
        for n, data in parts.items():
            if n in drop:
                continue
            z.writestr(n, (replace or {}).get(n, data))
        if extra:
            extra(z)

if wanted == "notzip":
    open(f"{out}/notzip.xlsx", "wb").write(b"This is plain text, not a workbook.\n" * 10)
if wanted == "empty":
    open(f"{out}/empty.xlsx", "wb").write(b"")
if wanted == "truncated":
    open(f"{out}/truncated.xlsx", "wb").write(buf.getvalue()[: len(buf.getvalue()) // 2])
if wanted == "noworkbook":
    with zipfile.ZipFile(f"{out}/noworkbook.xlsx", "w") as z:
        z.writestr("readme.txt", "no workbook here")
write("norels", drop=("_rels/.rels",))
write("workbookmissing", drop=("xl/workbook.xml",))
write("sheetmissing", drop=("xl/worksheets/sheet1.xml",))
write("nosheetlisted", replace={"xl/workbook.xml":
    b'<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets/></workbook>'})
sheet = parts["xl/worksheets/sheet1.xml"].decode()
def sheetcase(name, data):
    write(name, replace={"xl/worksheets/sheet1.xml": data.encode()})
sheetcase("unclosed", sheet.replace("</sheetData>", ""))
sheetcase("mismatched", sheet.replace("</row>", "</rox>", 1))
sheetcase("badentity", sheet.replace("<sheetData>", "<sheetData><row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t>&bogus;</t></is></c></row>", 1))
sheetcase("dtd", '<!DOCTYPE lol [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;">]>' + sheet.replace("<v>5</v>", "<v>&lol2;</v>"))
sheetcase("nosheetdata", sheet.split("<sheetData>")[0] + "</worksheet>")
sheetcase("col_XFE", sheet.replace('r="A1"', 'r="XFE1"'))
sheetcase("row_0", sheet.replace('<row r="1"', '<row r="0"').replace('r="A1"', 'r="A0"'))
sheetcase("row_2000000", sheet.replace('<row r="1"', '<row r="2000000"').replace('r="A1"', 'r="A2000000"'))
sheetcase("cell_outside_row", sheet.replace('r="A1"', 'r="A7"'))
sheetcase("badnumber", sheet.replace("<v>5</v>", "<v>five</v>"))
sheetcase("sst_index", sheet.replace('t="n"><v>5</v>', 't="s"><v>99</v>'))
sheetcase("badtype", sheet.replace('t="n"', 't="q"'))
write("badworkbookxml", replace={"xl/workbook.xml": b"<workbook><sheets><sheet"})
write("badcontenttypes", replace={"[Content_Types].xml": b"<Types"})
# Cases with a shared strings part, which is read beside the worksheet.
sst_rels = parts["xl/_rels/workbook.xml.rels"].decode().replace("</Relationships>",
    '<Relationship Id="rIdSst" Target="sharedStrings.xml" '
    'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"/></Relationships>')
sst_sheet = sheet.replace('t="n"><v>5</v>', 't="s"><v>0</v>')
def sstcase(name, sst, drop=(), sheet_data=sst_sheet):
    write(name, drop=drop, replace={"xl/_rels/workbook.xml.rels": sst_rels.encode(),
                                    "xl/worksheets/sheet1.xml": sheet_data.encode()},
          extra=lambda z: z.writestr("xl/sharedStrings.xml", sst))
good_sst = b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>shared</t></si></sst>'
sstcase("sst_malformed", b"<sst><si><t>open</si></sst>")
sstcase("sst_malformed_sheetmissing", b"<sst><si><t>open</si></sst>", drop=("xl/worksheets/sheet1.xml",))
sstcase("sst_index_past_end", good_sst, sheet_data=sheet.replace('t="n"><v>5</v>', 't="s"><v>1</v>'))
if wanted in ("sheet_crc", "sst_crc"):
    # A part whose bytes do not match the checksum the archive gives for it.
    target = "xl/worksheets/sheet1.xml" if wanted == "sheet_crc" else "xl/sharedStrings.xml"
    wanted = "sheet_crc_base"
    write("sheet_crc_base", replace={"xl/_rels/workbook.xml.rels": sst_rels.encode(),
                                     "xl/worksheets/sheet1.xml": sst_sheet.encode()},
          extra=lambda z: z.writestr("xl/sharedStrings.xml", good_sst))
    path = f"{out}/sheet_crc_base.xlsx"
    data = bytearray(open(path, "rb").read())
    info = zipfile.ZipFile(path).getinfo(target)
    data[info.header_offset + 14] ^= 0xFF  # the local header's CRC-32
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        length = int.from_bytes(data[at + 28:at + 30], "little")
        if data[at + 46:at + 46 + length] == target.encode():
            data[at + 16] ^= 0xFF  # the central directory's CRC-32
        at = data.find(b"PK\x01\x02", at + 46)
    open(f"{out}/{'sheet_crc' if target.endswith('sheet1.xml') else 'sst_crc'}.xlsx", "wb").write(data)
def bomb(z):
    # 300 MiB of blanks inflate from a few hundred kilobytes.
    with z.open("xl/worksheets/sheet1.xml", "w") as f:
        chunk = b" " * (1 << 20)
        for _ in range(300):
            f.write(chunk)
write("bomb", drop=("xl/worksheets/sheet1.xml",), extra=bomb)
)PY";

// One parameter of the suite: which file to build and the error its load must give.
struct BadCase
{
    // Both the script's selector and the file's stem; "missing-file" matches no branch of the
    // script, so no file is made and the load must fail to read it.
    const char* name;
    // The code errorCode() must return after the failed load.
    XlsxError error;
};

// Prints a case by its name in test output.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case gets its own scratch directory and has its file built there before the test body runs.
class BadWorkbook : public testing::TestWithParam<BadCase>
{
protected:
    void SetUp() override
    {
        // The script reads the directory as argv[1] and the case name as argv[2], and writes
        // "<dir>/<name>.xlsx".
        PythonResult made = RunPython(kMakeBadWorkbooks, {m_dir.Path(), GetParam().name});
        // A fatal failure here skips the test body, so a broken generator shows its Python errors
        // instead of a misleading load result.
        ASSERT_EQ(made.exitCode, 0) << made.errors;
    }
    CScratchDir m_dir;
};

} // namespace

// Checks every outcome of a failed load, not only its return value.
TEST_P(BadWorkbook, LoadFailsWithItsReasonAndLeavesNoSheet)
{
    const BadCase& c = GetParam();
    Book* book = xlCreateXMLBookW();
    ASSERT_NE(book, nullptr);
    // The same stem the script used, so the path points at the file made for this case.
    const wxString path = wxString::FromUTF8(m_dir.File(std::string(c.name) + ".xlsx"));
    EXPECT_FALSE(book->load(path));
    // The message is printed on mismatch to tell which check in the loader fired.
    EXPECT_EQ(book->errorCode(), c.error) << book->errorMessage();
    EXPECT_FALSE(book->errorMessage().empty());
    // A null first sheet shows that nothing read before the failure was kept.
    EXPECT_EQ(book->getSheet(0), nullptr);
    // Nothing half-loaded can be saved over a good file.
    EXPECT_FALSE(book->save(wxString::FromUTF8(m_dir.File(std::string(c.name) + "-out.xlsx"))));
    book->release();
}

// Expected codes: empty, truncated and checksum-damaged files all count as NotZip; the inflated
// blanks give PartTooLarge; "sst_malformed_sheetmissing" expects NoSheet, so the missing worksheet
// wins over the broken shared strings part.
INSTANTIATE_TEST_SUITE_P(
    Xlsx, BadWorkbook,
    testing::Values(BadCase{"missing-file", XlsxError::FileRead}, BadCase{"notzip", XlsxError::NotZip},
                    BadCase{"empty", XlsxError::NotZip}, BadCase{"truncated", XlsxError::NotZip},
                    BadCase{"noworkbook", XlsxError::NoWorkbook}, BadCase{"norels", XlsxError::NoWorkbook},
                    BadCase{"workbookmissing", XlsxError::NoWorkbook}, BadCase{"sheetmissing", XlsxError::NoSheet},
                    BadCase{"nosheetlisted", XlsxError::NoSheet}, BadCase{"unclosed", XlsxError::MalformedXml},
                    BadCase{"mismatched", XlsxError::MalformedXml}, BadCase{"badentity", XlsxError::MalformedXml},
                    BadCase{"dtd", XlsxError::MalformedXml}, BadCase{"nosheetdata", XlsxError::MalformedXml},
                    BadCase{"badworkbookxml", XlsxError::MalformedXml},
                    BadCase{"badcontenttypes", XlsxError::MalformedXml}, BadCase{"col_XFE", XlsxError::BadCell},
                    BadCase{"row_0", XlsxError::BadCell}, BadCase{"row_2000000", XlsxError::BadCell},
                    BadCase{"cell_outside_row", XlsxError::BadCell}, BadCase{"badnumber", XlsxError::BadCell},
                    BadCase{"sst_index", XlsxError::BadCell}, BadCase{"badtype", XlsxError::BadCell},
                    BadCase{"bomb", XlsxError::PartTooLarge}, BadCase{"sst_malformed", XlsxError::MalformedXml},
                    BadCase{"sst_malformed_sheetmissing", XlsxError::NoSheet},
                    BadCase{"sst_index_past_end", XlsxError::BadCell}, BadCase{"sheet_crc", XlsxError::NotZip},
                    BadCase{"sst_crc", XlsxError::NotZip}),
    [](const testing::TestParamInfo<BadCase>& info) {
        // Test names may hold only letters, digits and underscores, so "missing-file" becomes
        // "missing_file" while "col_XFE" stays.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// One book is reused across loads, to check that each load starts from an empty state.
TEST(Book, FailedLoadEmptiesABookThatHeldAWorkbook)
{
    CScratchDir dir;
    // argv[1] gets a valid workbook with "x" in A1 and argv[2] a plain text file holding "junk".
    PythonResult made = RunPython("import sys, openpyxl\nwb = openpyxl.Workbook()\nwb.active['A1'] = 'x'\n"
                                  "wb.save(sys.argv[1])\nopen(sys.argv[2], 'w').write('junk')\n",
                                  {dir.File("good.xlsx"), dir.File("bad.xlsx")});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    Book* book = xlCreateXMLBookW();
    ASSERT_TRUE(book->load(wxString::FromUTF8(dir.File("good.xlsx"))));
    EXPECT_EQ(book->errorCode(), XlsxError::None);
    // The failing load must discard the sheets of the workbook loaded before it.
    EXPECT_FALSE(book->load(wxString::FromUTF8(dir.File("bad.xlsx"))));
    EXPECT_EQ(book->getSheet(0), nullptr);
    // A good load after the failed one must clear the earlier error message as well.
    ASSERT_TRUE(book->load(wxString::FromUTF8(dir.File("good.xlsx"))));
    EXPECT_TRUE(book->errorMessage().empty());
    // Row 0, column 0 is A1; value_or("") turns a missing cell into a mismatch rather than a
    // crash.
    EXPECT_EQ(book->getSheet(0)->readStr(0, 0).value_or(""), "x");
    book->release();
}
