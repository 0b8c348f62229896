// A workbook opened for reading (Book::loadForReading): its sheet read from the file in pieces as
// rows are asked for, on sheets written raw so that rows, faults and piece ends fall where the
// test puts them.
#include "xlsx/book.h"

#include <gtest/gtest.h>

#include <string>

#include "support/pythonrunner.h"
#include "support/scratchdir.h"

namespace
{

// Writes a workbook whose sheet holds the given XML between <sheetData> and </sheetData>, and a
// shared-strings part with one entry "shared". argv: path, file holding the rows' XML.
const char* kRawWorkbook = R"PY(
import sys, zipfile
path, rows = sys.argv[1], open(sys.argv[2], encoding="utf-8").read()
sheet = ('<?xml version="1.0" encoding="UTF-8"?>'
         '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
         + rows + '</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>')
parts = {
  "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>',
  "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
  "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
  "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>',
  "xl/sharedStrings.xml": '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>shared</t></si></sst>',
  "xl/worksheets/sheet1.xml": sheet,
}
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
)PY";

/// A row as the tests write it: an id, an inline text and (in column C) the shared string.
std::string Row(int index, const std::string& text)
{
    const std::string r = std::to_string(index + 1);
    return "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + std::to_string(index) + "</v></c><c r=\"B" + r +
           "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c><c r=\"C" + r + "\" t=\"s\"><v>0</v></c></row>";
}

class ReadInPieces : public testing::Test
{
protected:
    /// Makes the workbook of @p rows and opens it for reading.
    void Open(const std::string& rows)
    {
        const std::string rowsFile = m_dir.File("rows.xml");
        WriteFileBytes(rowsFile, rows);
        const PythonResult made = RunPython(kRawWorkbook, {m_path, rowsFile});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        ASSERT_TRUE(m_book->loadForReading(wxString::FromUTF8(m_path))) << m_book->errorMessage();
        m_sheet = m_book->getSheet(0);
        ASSERT_NE(m_sheet, nullptr);
    }
    void TearDown() override { m_book->release(); }

    CScratchDir m_dir;
    std::string m_path = m_dir.File("pieces.xlsx");
    Book* m_book = xlCreateXMLBookW();
    Sheet* m_sheet = nullptr;
};

std::string Text(int index)
{
    return "text of row " + std::to_string(index) + " àè &amp; " + std::string(static_cast<std::size_t>(index % 90), 'x');
}

} // namespace

// Many pieces and far more rows than are kept: read forward, then back, then forward again; the
// rows skipped in the file are passed over; nothing can be written or saved.
TEST_F(ReadInPieces, ReadsEveryRowForwardAndBackAsALoadDoes)
{
    constexpr int kRows = 40000;
    std::string rows;
    for (int i = 0; i < kRows; ++i)
        if (i % 1000 != 999) // a gap every thousand rows
            rows += Row(i, Text(i));
    Open(rows);

    EXPECT_EQ(m_sheet->readStr(1, 2).value_or(""), "shared");
    int expected = 0;
    for (int row = m_sheet->nextRow(0); row < kMaxRows; row = m_sheet->nextRow(row + 1), ++expected)
    {
        if (expected % 1000 == 999)
            ++expected;
        ASSERT_EQ(row, expected);
        ASSERT_EQ(m_sheet->readNum(row, 0), row);
        ASSERT_EQ(m_sheet->readStr(row, 1).value_or("").utf8_string(), "text of row " + std::to_string(row) + " àè & " +
                                                                          std::string(static_cast<std::size_t>(row % 90), 'x'));
    }
    EXPECT_EQ(expected, kRows - 1); // the last row is a gap
    EXPECT_EQ(m_book->errorCode(), XlsxError::None);
    // Back: the first rows are kept; a row passed long ago is read again from the start.
    EXPECT_EQ(m_sheet->readNum(0, 0), 0);
    EXPECT_EQ(m_sheet->readNum(12345, 0), 12345);
    EXPECT_EQ(m_sheet->readStr(30000, 1).value_or("").utf8_string().substr(0, 17), "text of row 30000");
    EXPECT_EQ(m_sheet->lastRow(), kRows - 1);
    EXPECT_EQ(m_sheet->readNum(39998, 0), 39998);

    EXPECT_FALSE(m_sheet->writeNum(3, 0, 1));
    EXPECT_FALSE(m_sheet->writeStr(3, 1, "changed"));
    EXPECT_EQ(m_sheet->readNum(3, 0), 3);
    EXPECT_FALSE(m_book->save(wxString::FromUTF8(m_dir.File("copy.xlsx"))));
}

// A row end inside a comment at the end of the first piece must not cut the piece there.
TEST_F(ReadInPieces, ARowEndInACommentAtThePieceEndIsNoRowEnd)
{
    std::string rows;
    int i = 0;
    // The part's start before the rows is 170 bytes; the comment straddles the first MiB.
    while (170 + rows.size() < (1u << 20) - 300)
        rows += Row(i, Text(i)), ++i;
    const int before = i;
    rows += "<!-- " + std::string(200, 'y') + " </row> " + std::string(400, 'z') + " -->";
    for (int k = 0; k < 50; ++k)
        rows += Row(i, Text(i)), ++i;
    Open(rows);

    int count = 0;
    for (int row = m_sheet->nextRow(0); row < kMaxRows; row = m_sheet->nextRow(row + 1))
        ASSERT_EQ(m_sheet->readNum(row, 0), count++);
    EXPECT_EQ(count, before + 50);
    EXPECT_EQ(m_book->errorCode(), XlsxError::None) << m_book->errorMessage();
}

// A fault far down the sheet (a bad number, rows out of order, an unclosed row) is found when the
// read reaches the piece that holds it: the rows end there, and the book tells the fault.
TEST_F(ReadInPieces, AFaultIsToldWhenTheReadReachesIt)
{
    struct Case
    {
        const char* name;
        std::string bad;
        XlsxError code;
    };
    const Case cases[] = {
        {"bad number", "<row r=\"30001\"><c r=\"A30001\"><v>12,5</v></c></row>", XlsxError::BadCell},
        {"out of order", Row(10, "again"), XlsxError::BadCell},
        {"unclosed", "<row r=\"30001\"><c r=\"A30001\"><v>1</v></c>", XlsxError::MalformedXml},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string rows;
        for (int i = 0; i < 30000; ++i)
            rows += Row(i, Text(i));
        rows += c.bad;
        for (int i = 30002; i < 30100; ++i)
            rows += Row(i, Text(i));
        m_book->release();
        m_book = xlCreateXMLBookW();
        Open(rows);
        EXPECT_EQ(m_sheet->readNum(10, 0), 10); // megabytes above the fault
        EXPECT_EQ(m_book->errorCode(), XlsxError::None);
        int last = -1;
        for (int row = m_sheet->nextRow(0); row < kMaxRows; row = m_sheet->nextRow(row + 1))
            last = row;
        EXPECT_LT(last, 30002);
        EXPECT_EQ(m_book->errorCode(), c.code) << m_book->errorMessage();
        EXPECT_FALSE(m_book->errorMessage().empty());
        EXPECT_FALSE(m_sheet->readStr(1, 1).has_value());
    }
}
