// The import of a downloaded version's workbooks into a real encrypted price database.

#include "costdata/workbooktransfer.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "costdata/costdatabase.h"
#include "support/costarrayset.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "support/pythonrunner.h"
#include "support/scratchdir.h"
#include "xlsx/book.h"

namespace
{

const char* const kPassword = "wb-transfer-key";

/// Writes a workbook whose first sheet is streamed row by row into openpyxl's package, so that a
/// sheet part of hundreds of megabytes costs a few seconds and no memory.
///   prices <path> <rows> <indent>: PREZZI rows 1.. with price 2.5 + id, each cell on a line of
///     its own indented by that many blanks, as a writer that indents its XML lays them out
///   components <path> <rows> <fault row>: COMPONENTI STRUTTURA rows whose price at the fault row
///     (a sheet row, 1-based) is "7,5", which no number is
const char* const kSheetWriter = R"PY(
import sys, zipfile, openpyxl
mode, path, rows, extra = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
base = path + ".base"
wb = openpyxl.Workbook()
wb.active["A1"] = 1
wb.save(base)

def text(ref, value):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, value)

def num(ref, value):
    return '<c r="%s"><v>%s</v></c>' % (ref, value)

def row(r, cells, indent=""):
    return ('<row r="%d">' % r + "".join(indent + c for c in cells) + indent + "</row>").encode()

with zipfile.ZipFile(base) as source, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
    for item in source.infolist():
        if item.filename != "xl/worksheets/sheet1.xml":
            out.writestr(item, source.read(item.filename))
            continue
        with out.open("xl/worksheets/sheet1.xml", "w") as sheet:
            sheet.write(b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                        b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
            if mode == "prices":
                table, header = "PREZZI", ["IDTable", "CodInterno", "Data", "Prezzo", "CODART", "DESCR"]
            else:
                table, header = "COMPONENTI STRUTTURA", ["Code", "Article", "Type", "Price", "Weight"]
            sheet.write(row(1, [text("B1", "5/3/2024"), text("D1", "2.7.11"), text("F1", table)]))
            sheet.write(row(2, [text(chr(65 + i) + "2", h) for i, h in enumerate(header)]))
            indent = "\n" + " " * extra if mode == "prices" else ""
            for i in range(1, rows + 1):
                r = i + 2
                if mode == "prices":
                    cells = [num("A%d" % r, i), text("B%d" % r, "INT-%d" % i), text("C%d" % r, "05/03/2024"),
                             num("D%d" % r, 2.5 + i), text("E%d" % r, "ART-%d" % i), text("F%d" % r, "price %d" % i)]
                else:
                    price = "7,5" if r == extra else "%d.25" % i
                    cells = [text("A%d" % r, "C-%d" % i), text("B%d" % r, "A-%d" % i), num("C%d" % r, 1),
                             num("D%d" % r, price), num("E%d" % r, 2)]
                sheet.write(row(r, cells, indent))
            sheet.write(b"</sheetData></worksheet>")
)PY";

/// A scratch folder with an encrypted price database holding price and component rows, open.
class ImportCostWorkbooksTest : public ::testing::Test, protected CCostArraySet
{
protected:
    void SetUp() override
    {
        CCostFixture fixture(m_dir.File("Prezzi.mdb"), CostSchema::Prezzi, kPassword);
        std::string sql = "DELETE FROM [VERSIONE]; INSERT INTO [VERSIONE] (DATA, VERSIONE) VALUES ('05/03/2024', '3.2');";
        for (int i = 1; i <= kPriceRows; ++i)
            sql += "INSERT INTO [PREZZI] (IdPrezzo, CodInterno, Prezzo, CODART) VALUES (" + std::to_string(i) +
                   ", 'INT-" + std::to_string(i) + "', 1, 'OLD-" + std::to_string(i) + "');";
        for (int i = 1; i <= 3; ++i)
            sql += "INSERT INTO [COMPONENTI STRUTTURA] (CODICE, CODARTICOLO, TIPOCOMP, PREZZO, PESO) VALUES ('C-" +
                   std::to_string(i) + "', 'A-" + std::to_string(i) + "', 1, 1, 1);";
        fixture.Exec("BEGIN;" + sql + "COMMIT;");
        fixture.Close();
        ASSERT_TRUE(m_db.Open(wxString(m_dir.File("Prezzi.mdb")), kPassword));
    }

    void TearDown() override { m_db.Close(); }

    /// Writes a workbook with kSheetWriter.
    std::string Make(const std::string& mode, const std::string& name, int rows, int extra)
    {
        const std::string path = m_dir.File(name);
        const PythonResult made = RunPython(kSheetWriter, {mode, path, std::to_string(rows), std::to_string(extra)});
        EXPECT_EQ(made.exitCode, 0) << made.errors;
        return path;
    }

    CCostImportResult Import(const std::vector<CVersionWorkbook>& workbooks)
    {
        const CCostArrays arrays{prices, components, mixtures, lamierati, fori, len, pc, att, eurovent};
        return ImportCostWorkbooks(m_db, workbooks, wxString(m_dir.File("backup.mdb")), arrays);
    }

    /// Every price and component row, read past the tool.
    std::vector<std::vector<std::string>> Rows()
    {
        CCostFixture check = CCostFixture::OpenExisting(m_dir.File("Prezzi.mdb"), kPassword);
        auto rows = check.QueryRows("SELECT IdPrezzo, CodInterno, Prezzo, CODART, Data FROM [PREZZI] ORDER BY 1");
        for (auto& row : check.QueryRows("SELECT * FROM [COMPONENTI STRUTTURA] ORDER BY 1"))
            rows.push_back(row);
        return rows;
    }

    static constexpr int kPriceRows = 9000;
    CScratchDir m_dir;
    CCostDatabase m_db;
    CMessageBoxScript boxes;
};

} // namespace

// A sheet part past what a workbook loaded whole may hold (9,000 price rows laid out over 275 MiB)
// is read in pieces, as "Import from Excel" reads it, and its prices reach the database.
TEST_F(ImportCostWorkbooksTest, AVersionWhoseSheetIsTooLargeToLoadWholeIsImported)
{
    const std::string path = Make("prices", "AHU_Costs1.xlsx", kPriceRows, 4570);
    {
        Book* whole = xlCreateXMLBookW();
        EXPECT_FALSE(whole->load(path)) << "the workbook must be past the whole load's limit";
        EXPECT_EQ(whole->errorCode(), XlsxError::PartTooLarge);
        whole->release();
    }

    const CCostImportResult result = Import({{0, wxString(path)}});

    EXPECT_EQ(result.outcome, CostImport::Imported) << result.reason;
    EXPECT_TRUE(boxes.Boxes().empty());
    CCostFixture check = CCostFixture::OpenExisting(m_dir.File("Prezzi.mdb"), kPassword);
    EXPECT_EQ(check.QueryInt("SELECT count(*) FROM [PREZZI] WHERE Prezzo = IdPrezzo + 2.5 AND CODART = 'ART-' || "
                             "IdPrezzo"),
              kPriceRows);
    EXPECT_EQ(check.QueryText("SELECT CODART FROM [PREZZI] WHERE IdPrezzo = 9000"), "ART-9000");
    EXPECT_EQ(prices.GetSize(), 0) << "the written records are let go";
}

// A version whose second workbook cannot be read: the reason names the table's label, the file
// and the cause; the first workbook's rows, written in the same transaction, are rolled back.
TEST_F(ImportCostWorkbooksTest, AnUnreadableWorkbookIsNamedAndNothingIsImported)
{
    struct Case
    {
        const char* name;
        CostImport outcome;
        const char* cause;
        bool told; ///< a fault found in the rows is told on the way
    };
    const Case cases[] = {
        {"cut in half", CostImport::NotOpened, "not a valid zip archive", false},
        {"fault deep in its rows", CostImport::Refused, "7,5", true},
    };
    const std::string priceBook = Make("prices", "AHU_Costs1.xlsx", 3, 1);
    const std::string damaged = m_dir.File("AHU_Costs2.xlsx");
    const auto before = Rows();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMessageBoxScript local;
        if (c.outcome == CostImport::NotOpened)
        {
            Make("components", "AHU_Costs2.xlsx", 3, 0);
            const std::string bytes = ReadFileBytes(damaged);
            WriteFileBytes(damaged, bytes.substr(0, bytes.size() / 2));
        }
        else
            Make("components", "AHU_Costs2.xlsx", 30000, 21000);

        const CCostImportResult result = Import({{0, wxString(priceBook)}, {1, wxString(damaged)}});

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.path, wxString(damaged));
        EXPECT_TRUE(result.reason.StartsWith("Componenti Struttura (" + damaged + ") could not be read: "))
            << result.reason;
        EXPECT_TRUE(result.reason.Contains(c.cause)) << result.reason;
        EXPECT_EQ(Rows(), before);
        EXPECT_FALSE(m_db.m_session.InTransaction());
        if (c.told)
        {
            ASSERT_EQ(local.Boxes().size(), 1u);
            EXPECT_EQ(local.Boxes()[0].flags, MB_ICONERROR);
            EXPECT_EQ(local.Texts()[0], "An error occured while opening the file \"AHU_Costs.xlsx\", make sure that "
                                        "the path to the file is correct!\n" +
                                            result.reason);
        }
        else
            EXPECT_TRUE(local.Boxes().empty());
    }
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("backup.mdb")));
}
