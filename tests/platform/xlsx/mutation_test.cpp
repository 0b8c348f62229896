#include <gtest/gtest.h>

#include <random>

#include "xlsx/detail/sharedstrings.h"
#include "xlsx/detail/worksheet.h"
#include "xlsx/xlsxerror.h"

namespace
{

constexpr const char* kSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<dimension ref=\"A1:D3\"/><cols><col min=\"1\" max=\"1\" width=\"20\"/></cols><sheetData>"
    "<row r=\"1\" ht=\"20\" customHeight=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t "
    "xml:space=\"preserve\"> x&amp;y </t></is></c>"
    "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"e\"><v>#N/A</v></c></row>"
    "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>1.5E3</v></c><c r=\"B2\"><f>A2*2</f><v>3000</v></c><c r=\"C2\" "
    "t=\"str\"><f>\"a\"</f><v>a</v></c>"
    "<c r=\"D2\"><f t=\"shared\" ref=\"D2:D3\" si=\"0\">A2+1</f><v>1501</v></c></row>"
    "<row r=\"3\"><c r=\"D3\"><f t=\"shared\" si=\"0\"/><v>2</v></c><c r=\"A3\" t=\"s\"><v>1</v></c></row>"
    "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A5:B5\"/></mergeCells></worksheet>";
constexpr const char* kStrings =
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><r><rPr><b/></rPr><t>Bold</t></r>"
    "<r><t>_x000D_ plain</t></r><rPh sb=\"0\" "
    "eb=\"1\"><t>ph</t></rPh></si><si><t><![CDATA[cd<ata>]]>&#233;</t></si></sst>";

// One random edit of the kinds that break parsers: a changed byte, a markup character put in,
// a range cut out, a range repeated.
void Mutate(std::string& text, std::mt19937& random)
{
    if (text.empty())
    {
        text = "<";
        return;
    }
    std::uniform_int_distribution<size_t> at(0, text.size() - 1);
    const char markup[] = "<>/&;\"'=_x0123456789:\xC3\xFF ";
    switch (random() % 4)
    {
    case 0:
        text[at(random)] = static_cast<char>(random());
        break;
    case 1:
        text.insert(at(random), 1, markup[random() % (sizeof markup - 1)]);
        break;
    case 2: {
        size_t from = at(random);
        text.erase(from, random() % 16);
        break;
    }
    default: {
        size_t from = at(random);
        text.insert(at(random), text.substr(from, random() % 32));
        break;
    }
    }
}

} // namespace

// Thousands of damaged sheets and string tables: each is refused with an error code, or read,
// and then what is written back is well-formed and reads again.
TEST(Mutation, DamagedPartsAreRefusedOrReadNeverCrash)
{
    std::mt19937 random(20240305);
    int refused = 0, read = 0;
    for (int round = 0; round < 20000; ++round)
    {
        std::string sheetXml = kSheet, stringsXml = kStrings;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits)
            Mutate(random() % 3 ? sheetXml : stringsXml, random);
        try
        {
            vh::xlsx::detail::CSharedStrings strings;
            strings.Load(stringsXml, "sst");
            vh::xlsx::detail::CWorksheet sheet(strings);
            sheet.Load(sheetXml, "sheet");
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                {
                    (void)sheet.Api().readStr(r, c);
                    (void)sheet.Api().readNum(r, c);
                }
            sheet.Api().writeStr(4, 0, "new");
            std::vector<std::uint32_t> index(strings.Count());
            for (std::uint32_t i = 0; i < strings.Count(); ++i)
                index[i] = i;
            const std::string written = sheet.Write(index);
            const std::string writtenStrings = strings.Write({});
            vh::xlsx::detail::CSharedStrings again;
            vh::xlsx::detail::CWorksheet reread(again);
            try
            {
                again.Load(writtenStrings, "sst again");
            }
            catch (const vh::xlsx::detail::CXlsxException& e)
            {
                FAIL() << "written strings do not read again: " << e.what() << "\n" << writtenStrings;
            }
            try
            {
                reread.Load(written, "sheet again");
            }
            catch (const vh::xlsx::detail::CXlsxException& e)
            {
                // The strings written are the loaded ones only, so a reference to a new text may
                // be out of range; the XML itself must be sound.
                ASSERT_NE(e.Code(), XlsxError::MalformedXml) << e.what() << "\n" << written;
            }
            ++read;
        }
        catch (const vh::xlsx::detail::CXlsxException& e)
        {
            ASSERT_NE(e.Code(), XlsxError::None);
            ++refused;
        }
    }
    // Both outcomes must occur, or the edits are not reaching the parsers.
    EXPECT_GT(refused, 1000);
    EXPECT_GT(read, 1000);
}
