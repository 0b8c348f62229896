// The threaded workbook load against the same reads on one thread, on workbooks written by
// openpyxl: every part the same bytes, every fault the same code, and a book loaded whole (the
// sheet read on its own thread) gives every cell that a read of the same file in pieces gives.
#include "xlsx/detail/partreadahead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/pythonrunner.h"
#include "support/scratchdir.h"
#include "xlsx/book.h"
#include "xlsx/sheet.h"
#include "xlsx/xlsxerror.h"

namespace
{
using vh::xlsx::detail::CPartReadAhead;
using vh::xlsx::detail::CZipArchive;
using vh::xlsx::detail::kMaxPartBytes;
using vh::xlsx::detail::ReadPart;

constexpr int kRows = 6000;

/// A price sheet of kRows rows (codes, accented descriptions, numbers, dates, a formula), a
/// second sheet, shared strings and styles, written by openpyxl.
std::string WriteWorkbook(const std::string& path)
{
    const PythonResult result = RunPython(R"PY(
import sys, datetime, openpyxl
from openpyxl.styles import Font
rows = int(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Prezzi"
ws.append(["Codice", "Descrizione", "Prezzo", "Data", "Quantità", "Totale"])
ws["A1"].font = Font(bold=True)
for i in range(rows):
    ws.append(["PRZ-%06d" % i, "Ventilatore più silenzioso, così è: àèéìòù € %d 😀" % (i % 97),
               i * 1.25, datetime.date(2024, 1 + i % 12, 1 + i % 28), i % 13, "=C%d*E%d" % (i + 2, i + 2)])
other = wb.create_sheet("Note")
other["A1"] = "seconda"
wb.save(sys.argv[1])
)PY",
                                          {path, std::to_string(kRows)});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The code of the CXlsxException that @p read throws, XlsxError::None when it throws none.
template <class Read>
XlsxError CodeOf(Read read)
{
    try
    {
        read();
    }
    catch (const vh::xlsx::detail::CXlsxException& e)
    {
        return e.Code();
    }
    return XlsxError::None;
}

/// Flips a byte in the middle of the stored data of entry @p name (local header sizes as
/// zipfile writes them).
void Damage(std::string& bytes, const std::string& name)
{
    std::size_t at = 0;
    for (;;)
    {
        at = bytes.find(std::string("PK\x03\x04", 4), at);
        ASSERT_NE(at, std::string::npos) << name << " not found";
        const auto u16 = [&](std::size_t o) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + o]) |
                                            static_cast<unsigned char>(bytes[at + o + 1]) << 8);
        };
        std::uint32_t compressed = 0;
        std::memcpy(&compressed, bytes.data() + at + 18, 4);
        const std::size_t nameLength = u16(26), extraLength = u16(28);
        if (bytes.compare(at + 30, nameLength, name) == 0)
        {
            bytes[at + 30 + nameLength + extraLength + compressed / 2] ^= 0x55;
            return;
        }
        at += 30 + nameLength + extraLength + compressed;
    }
}
} // namespace

TEST(PartReadAhead, EveryPartIsWhatAReadOnTheCallersThreadGives)
{
    CScratchDir dir;
    const std::string bytes = WriteWorkbook(dir.File("prices.xlsx"));
    ASSERT_FALSE(bytes.empty());
    const CZipArchive archive = CZipArchive::OpenFromMemory(bytes);
    ASSERT_GT(archive.EntryCount(), 5u);
    bool sawLargeSheet = false;
    for (std::uint64_t i = 0; i < archive.EntryCount(); ++i)
    {
        const std::string name = archive.EntryName(i);
        const std::optional<std::string> here = ReadPart(archive, name, kMaxPartBytes);
        ASSERT_TRUE(here.has_value()) << name;
        CPartReadAhead ahead(archive, name, kMaxPartBytes);
        const std::optional<std::string> there = ahead.Take();
        ASSERT_TRUE(there.has_value()) << name;
        EXPECT_TRUE(*there == *here) << name;
        sawLargeSheet = sawLargeSheet || (name == "xl/worksheets/sheet1.xml" && here->size() > 500'000);
    }
    EXPECT_TRUE(sawLargeSheet);

    // Names compare without case; a part the archive lacks is nothing on both ways.
    CPartReadAhead upper(archive, "XL/WORKSHEETS/SHEET1.XML", kMaxPartBytes);
    EXPECT_EQ(upper.Take(), ReadPart(archive, "xl/worksheets/sheet1.xml", kMaxPartBytes));
    CPartReadAhead missing(archive, "xl/worksheets/sheet9.xml", kMaxPartBytes);
    EXPECT_FALSE(missing.Take().has_value());
    EXPECT_FALSE(ReadPart(archive, "xl/worksheets/sheet9.xml", kMaxPartBytes).has_value());
}

TEST(PartReadAhead, FaultsAreTheOnesOfAReadOnTheCallersThread)
{
    CScratchDir dir;
    std::string bytes = WriteWorkbook(dir.File("prices.xlsx"));
    const std::string sheet = "xl/worksheets/sheet1.xml";
    {
        const CZipArchive archive = CZipArchive::OpenFromMemory(bytes);
        // A part beyond the limit.
        const auto here = CodeOf([&] { ReadPart(archive, sheet, 1000); });
        EXPECT_EQ(here, XlsxError::PartTooLarge);
        EXPECT_EQ(CodeOf([&] { CPartReadAhead(archive, sheet, 1000).Take(); }), here);
    }
    Damage(bytes, sheet);
    const CZipArchive damaged = CZipArchive::OpenFromMemory(bytes);
    const auto here = CodeOf([&] { ReadPart(damaged, sheet, kMaxPartBytes); });
    EXPECT_EQ(here, XlsxError::NotZip);
    EXPECT_EQ(CodeOf([&] { CPartReadAhead(damaged, sheet, kMaxPartBytes).Take(); }), here);
    // The other parts of the damaged file still read the same both ways.
    CPartReadAhead strings(damaged, "xl/sharedStrings.xml", kMaxPartBytes);
    EXPECT_EQ(strings.Take(), ReadPart(damaged, "xl/sharedStrings.xml", kMaxPartBytes));
}

TEST(PartReadAhead, TheArchiveMayGoWhileThePartIsReadAndAnUntakenReadIsWaitedFor)
{
    CScratchDir dir;
    const std::string bytes = WriteWorkbook(dir.File("prices.xlsx"));
    const std::string sheet = "xl/worksheets/sheet1.xml";
    std::optional<std::string> expected;
    std::unique_ptr<CPartReadAhead> ahead;
    {
        const CZipArchive archive = CZipArchive::OpenFromMemory(bytes);
        expected = ReadPart(archive, sheet, kMaxPartBytes);
        ahead = std::make_unique<CPartReadAhead>(archive, sheet, kMaxPartBytes);
    }
    EXPECT_EQ(ahead->Take(), expected);
    {
        const CZipArchive archive = CZipArchive::OpenFromMemory(bytes);
        CPartReadAhead dropped(archive, sheet, kMaxPartBytes);
        CPartReadAhead droppedFault(archive, sheet, 10);
    } // both waited for here, the fault dropped
}

TEST(PartReadAhead, ABookLoadedWholeHoldsTheCellsOfTheSameFileReadInPieces)
{
    CScratchDir dir;
    const std::string path = dir.File("prices.xlsx");
    WriteWorkbook(path);
    Book* whole = xlCreateXMLBookW();
    Book* pieces = xlCreateXMLBookW();
    ASSERT_TRUE(whole->load(wxString::FromUTF8(path))) << whole->errorMessage();
    ASSERT_TRUE(pieces->loadForReading(wxString::FromUTF8(path))) << pieces->errorMessage();
    Sheet* a = whole->getSheet(0);
    Sheet* b = pieces->getSheet(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->lastRow(), kRows + 1);
    int texts = 0;
    for (int row = 0; row < kRows + 1; ++row)
    {
        for (int col = 0; col < 6; ++col)
        {
            const std::optional<wxString> textA = a->readStr(row, col);
            const std::optional<wxString> textB = b->readStr(row, col);
            ASSERT_EQ(textA, textB) << row << "," << col;
            ASSERT_EQ(a->readNum(row, col), b->readNum(row, col)) << row << "," << col;
            texts += textA.has_value();
        }
    }
    EXPECT_EQ(b->lastRow(), kRows + 1);
    EXPECT_GT(texts, 2 * kRows);
    EXPECT_EQ(a->readStr(1, 1), wxString::FromUTF8("Ventilatore più silenzioso, così è: àèéìòù € 0 😀"));
    whole->release();
    pieces->release();
}
