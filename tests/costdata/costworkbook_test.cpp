// The workbook object: templates, template copy, load, save and the table type of the stamp.

#include "costdata/costworkbook.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "costdata/detail/workbookcells.h"
#include "support/messageboxscript.h"
#include "workbooktesting.h"
#include "xlsx/book.h"

using namespace wbtest;

namespace
{

// One row of the parameter table: the table type passed to PrepareFile, the template's file name
// under the Excel folder, and the text expected in row 1, column 0 of the copied sheet.
struct TemplateCase
{
    int type;
    const char* file;
    const char* idHeader;
};

// Empty fixture; each instance takes its TemplateCase from GetParam.
class CostWorkbookTemplate : public ::testing::TestWithParam<TemplateCase>
{
};

} // namespace

// Every template, copied and loaded, carries its id header in row 1, column 0, leaves the stamp
// cells free and has nothing below row 1, so an export into it starts at row 2.
TEST_P(CostWorkbookTemplate, CopiedTemplateHasIdHeaderAndNoDataRows)
{
    const TemplateCase& c = GetParam();
    CWorkbookDir dir;
    // Records every message box raised during the test, with its text and flags, so a silent
    // success can be checked by an empty list.
    CMessageBoxScript boxes;
    CCostWorkbook workbook;
    // Copying is requested (first argument true); the next line proves the output is a
    // byte-for-byte copy of the template for this type.
    ASSERT_TRUE(workbook.PrepareFile(true, c.type));
    EXPECT_EQ(ReadFileBytes(dir.File("AHU_Costs.xlsx")), ReadFileBytes(dir.File(std::string("Excel/") + c.file)));
    // LoadOutput fills m_pBook from the copied output, which is what the sheet checks below read.
    workbook.LoadOutput();
    Sheet* sheet = workbook.m_pBook->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(vh::costdata::detail::CellText(*sheet, 1, 0), wxString(c.idHeader));
    EXPECT_EQ(GetIdHeader(c.type), wxString(c.idHeader));
    // lastRow counts rows, so 2 means only rows 0 (the stamp) and 1 (the header) are in use.
    EXPECT_EQ(sheet->lastRow(), 2);
    // Row 0, columns 1, 3 and 5 are the stamp cells; column 5 is where GetTableType reads the
    // table name.
    for (int col : {1, 3, 5})
        EXPECT_FALSE(sheet->readStr(0, col).has_value()) << "stamp column " << col;
    EXPECT_TRUE(boxes.Boxes().empty());
    workbook.ReleaseBook();
}

// The name generator uses the numeric type, so every instance gets its own name, including the
// out-of-range kCostTableCount.
INSTANTIATE_TEST_SUITE_P(
    AllTables, CostWorkbookTemplate,
    ::testing::Values(TemplateCase{ctPrezzi, "AHU_Costs_Template.xlsx", "IDTable"},
                      TemplateCase{ctComponentiStruttura, "AHU_Component_Costs_Template.xlsx", "Code"},
                      TemplateCase{ctPrezziCameraDiMiscela, "AHU_Mixture_Chambers_Costs_Template.xlsx", "ID Damper"},
                      TemplateCase{ctLamierati, "AHU_Lam_Template.xlsx", "ID LAMIERA"},
                      TemplateCase{ctForiPerLamiere, "AHU_Fori_Template.xlsx", "ID FORO"},
                      TemplateCase{ctInfoLenSezioni, "AHU_Len_Template.xlsx", "ID LEN"},
                      TemplateCase{ctPerditeDiCaricoVar, "AHU_Pc_Template.xlsx", "ID SEZIONE"},
                      TemplateCase{ctAttenuazioniSez, "AHU_Att_Template.xlsx", "ID ATT"},
                      TemplateCase{ctCaratteristicheStrutturali, "AHU_MbEu_Template.xlsx", "IDCARATTSTRUT"},
                      // An unknown type takes the price template.
                      TemplateCase{kCostTableCount, "AHU_Costs_Template.xlsx", "IDTable"}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return "Type" + std::to_string(info.param.type); });

// Row 1, columns 2 to 45 must read col*100, for 44 price headers: column 2 reads "200", column 45
// reads "4500", and column 46 holds nothing.
TEST(CostWorkbook, MixtureTemplateNamesAllFortyFourPriceColumns)
{
    CWorkbookDir dir;
    const SheetDump dump = Dump(dir.File("Excel/AHU_Mixture_Chambers_Costs_Template.xlsx"));
    const auto header = Row(dump, 1);
    for (int col = 2; col <= 45; ++col)
        EXPECT_EQ(header.at(col), T(std::to_string((col)*100))) << "column " << col;
    EXPECT_EQ(header.count(46), 0u);
}

// Both sides out of range, one past the last type and -1, fall back to the price table's header.
TEST(CostWorkbook, IdHeaderOfUnknownTypeIsPrices)
{
    EXPECT_EQ(GetIdHeader(kCostTableCount), "IDTable");
    EXPECT_EQ(GetIdHeader(-1), "IDTable");
    EXPECT_EQ(GetIdHeader(kCostTableCount), GetIdHeader(ctPrezzi));
}

// With copying off, PrepareFile still succeeds, creates no output, and leaves an existing file
// alone even when its content is not a workbook.
TEST(CostWorkbook, PrepareWithoutCopyTouchesNothing)
{
    CWorkbookDir dir;
    CMessageBoxScript boxes;
    CCostWorkbook workbook;
    EXPECT_TRUE(workbook.PrepareFile(false, ctLamierati));
    EXPECT_FALSE(std::filesystem::exists(dir.File("AHU_Costs.xlsx")));
    // Bytes that are no workbook, so any rewrite by PrepareFile would show.
    WriteFileBytes(dir.File("AHU_Costs.xlsx"), "not a workbook");
    EXPECT_TRUE(workbook.PrepareFile(false, ctLamierati));
    EXPECT_EQ(ReadFileBytes(dir.File("AHU_Costs.xlsx")), "not a workbook");
    EXPECT_TRUE(boxes.Boxes().empty());
    workbook.ReleaseBook();
}

// An earlier output is overwritten by the template when copying is on.
TEST(CostWorkbook, PrepareReplacesExistingOutput)
{
    CWorkbookDir dir;
    WriteFileBytes(dir.File("AHU_Costs.xlsx"), "an older export");
    CCostWorkbook workbook;
    EXPECT_TRUE(workbook.PrepareFile(true, ctForiPerLamiere));
    EXPECT_EQ(ReadFileBytes(dir.File("AHU_Costs.xlsx")), ReadFileBytes(dir.File("Excel/AHU_Fori_Template.xlsx")));
    workbook.ReleaseBook();
}

TEST(CostWorkbook, PrepareFailureNamesPathWithoutSlashDots)
{
    CWorkbookDir dir;
    CMessageBoxScript boxes;
    CCostWorkbook workbook;
    // From "./nowhere/./AHU_Costs.xlsx" the message must drop the inner "/." but keep the leading
    // "./", giving "./nowhere/AHU_Costs.xlsx".
    workbook.m_strOutputPath = "./nowhere/./AHU_Costs.xlsx";
    EXPECT_FALSE(workbook.PrepareFile(true, ctPrezzi));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "An error occured while generating the file ./nowhere/AHU_Costs.xlsx, the exporting "
              "of the file has stopped.\nIf there is any instance of the file open please close it.");
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONERROR);
    workbook.ReleaseBook();
}

// A template that cannot be read leaves the existing output exactly as it was.
TEST(CostWorkbook, PrepareFailureKeepsExistingOutput)
{
    CWorkbookDir dir;
    CMessageBoxScript boxes;
    // Removing this template makes the copy fail for ctInfoLenSezioni.
    std::filesystem::remove(dir.File("Excel/AHU_Len_Template.xlsx"));
    WriteFileBytes(dir.File("AHU_Costs.xlsx"), "keep me");
    CCostWorkbook workbook;
    EXPECT_FALSE(workbook.PrepareFile(true, ctInfoLenSezioni));
    EXPECT_EQ(ReadFileBytes(dir.File("AHU_Costs.xlsx")), "keep me");
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // Only the output and the Excel folder may remain, so a failed copy leaves no other file
    // behind in the directory.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_TRUE(entry.path().filename() == "AHU_Costs.xlsx" || entry.path().filename() == "Excel") << entry.path();
    workbook.ReleaseBook();
}

// No output file exists here, so LoadOutput fails and shows a plain MB_OK box.
TEST(CostWorkbook, LoadFailureIsTold)
{
    CWorkbookDir dir;
    CMessageBoxScript boxes;
    CCostWorkbook workbook;
    workbook.LoadOutput();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "An error occured while opening the file AHU_Costs.xlsx, make sure the file is present.");
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_OK);
    workbook.ReleaseBook();
}

// Save(true) is quiet: it hides the success box, yet a failed save is shown whatever the argument.
TEST(CostWorkbook, SaveTellsSuccessUnlessQuietAndFailureAlways)
{
    CWorkbookDir dir;
    CMessageBoxScript boxes;
    CCostWorkbook workbook;
    ASSERT_TRUE(workbook.PrepareFile(true, ctPrezzi));
    workbook.LoadOutput();
    workbook.Save(true);
    EXPECT_TRUE(boxes.Boxes().empty());
    workbook.Save(false);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "AHU_Costs.xlsx succesfully exported!");
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_ICONINFORMATION);

    // A folder that does not exist makes the save fail; the failure text quotes the path.
    workbook.m_strOutputPath = "missing-folder/AHU_Costs.xlsx";
    workbook.Save(true);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text,
              "An error occured while saving the file \"missing-folder/AHU_Costs.xlsx\", make sure it is not open!");
    EXPECT_EQ(boxes.Boxes()[1].flags, MB_OK);
    workbook.ReleaseBook();
}

// The stamp name must match exactly: lowercase, a trailing space, an unknown name and no name all
// give ctPrezzi.
TEST(CostWorkbook, TableTypeComesFromExactStampName)
{
    CWorkbookDir dir;
    const std::vector<std::pair<std::string, int>> cases = {
        {"PREZZI", ctPrezzi},
        {"COMPONENTI STRUTTURA", ctComponentiStruttura},
        {"PREZZI CAMERA DI MISCELA", ctPrezziCameraDiMiscela},
        {"LAMIERATI", ctLamierati},
        {"FORI PER LAMIERE", ctForiPerLamiere},
        {"INFO LEN SEZIONI", ctInfoLenSezioni},
        {"PERDITE DI CARICO VAR", ctPerditeDiCaricoVar},
        {"ATTENUAZIONI_SEZ", ctAttenuazioniSez},
        {"CARATTERISTICHE_STRUTTURALI", ctCaratteristicheStrutturali},
        {"lamierati", ctPrezzi},
        {"LAMIERATI ", ctPrezzi},
        {"SOMETHING ELSE", ctPrezzi},
        {"", ctPrezzi}};
    for (const auto& [name, type] : cases)
    {
        const std::string path = dir.File("stamp.xlsx");
        SheetSpec sheet;
        // A cell in row 1 gives the sheet content even when the stamp cell is left out.
        sheet.Text(1, 0, "x");
        // For the empty case the stamp cell is left absent rather than written as empty text.
        if (!name.empty())
            sheet.Text(0, 5, name);
        WriteWithOpenpyxl(dir, path, sheet);
        CCostWorkbook workbook;
        // A new CCostWorkbook already owns a book, so the file is loaded straight into it without
        // LoadOutput.
        ASSERT_TRUE(workbook.m_pBook->load(path));
        EXPECT_EQ(workbook.GetTableType(), type) << '"' << name << '"';
        workbook.ReleaseBook();
    }
}

// A fresh book has no sheet; GetTableType then falls back to ctPrezzi, and ReleaseBook sets
// m_pBook to null.
TEST(CostWorkbook, TableTypeOfBookWithoutSheetIsPrices)
{
    CCostWorkbook workbook;
    ASSERT_NE(workbook.m_pBook, nullptr);
    EXPECT_EQ(workbook.m_pBook->getSheet(0), nullptr);
    EXPECT_EQ(workbook.GetTableType(), ctPrezzi);
    workbook.ReleaseBook();
    EXPECT_EQ(workbook.m_pBook, nullptr);
}

TEST(CostWorkbook, DatesOfStampAndPriceRows)
{
    // Stamp dates are day/month/year without padding ("5/3/2024"), record dates pad to two digits
    // ("05/03/2024"), and the time of day is dropped from both.
    const COleDateTime fifthOfMarch(2024, 3, 5, 14, 30, 0);
    EXPECT_EQ(vh::costdata::detail::FormatStampDate(fifthOfMarch), "5/3/2024");
    EXPECT_EQ(vh::costdata::detail::FormatRecordDate(fifthOfMarch), "05/03/2024");
    COleDateTime invalid;
    // An invalid date yields -1 for each part.
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(vh::costdata::detail::FormatRecordDate(invalid), "-1/-1/-1");
}

// Truncates toward zero (3.9 gives 3, -2.7 gives -2), saturates at the int32 limits for ±1e12, and
// maps NaN to 0.
TEST(CostWorkbook, NumbersBecomeInt32TowardZero)
{
    EXPECT_EQ(vh::costdata::detail::ToInt32(3.9), 3);
    EXPECT_EQ(vh::costdata::detail::ToInt32(-2.7), -2);
    EXPECT_EQ(vh::costdata::detail::ToInt32(12.9), 12);
    EXPECT_EQ(vh::costdata::detail::ToInt32(1e12), 2147483647);
    EXPECT_EQ(vh::costdata::detail::ToInt32(-1e12), -2147483647 - 1);
    EXPECT_EQ(vh::costdata::detail::ToInt32(std::nan("")), 0);
}

TEST(CostWorkbook, FieldTextKeepsEveryCharacter)
{
    // Empty, ASCII and multibyte text must all survive the round trip through a 40-wide fixed
    // field unchanged.
    for (const wxString& text : {wxString(), wxString("plain"), wxString::FromUTF8("Zürich 5 €"),
                                 wxString::FromUTF8("pair \xF0\x9F\x98\x80 end")})
    {
        CFixedText<40> field;
        field = text;
        EXPECT_EQ(vh::costdata::detail::FieldText(field), text);
    }
}

// Each number reaches the traits of its own type, and a number outside the nine reaches none.
TEST(CostTables, VisitReachesTheTraitsOfEachType)
{
    // Runs from -1 through kCostTableCount to cover both out-of-range ends; the first callback
    // returns the static type of the traits it receives, the second is the fallback result of
    // -100.
    for (int type = -1; type <= kCostTableCount; ++type)
    {
        const int reached = VisitCostTable(
            type, [](auto table) { return static_cast<int>(decltype(table)::type); }, [] { return -100; });
        EXPECT_EQ(reached, CostTableOf(type) != nullptr ? type : -100) << type;
    }
    int visited = 0;
    // ForEachCostTable must visit each table once, in order, with cloud slots numbered 1 to
    // kCostTableCount.
    ForEachCostTable([&](auto table) {
        EXPECT_EQ(table.Info().type, decltype(table)::type);
        EXPECT_EQ(table.Info().cloudSlot, visited + 1);
        ++visited;
    });
    EXPECT_EQ(visited, kCostTableCount);
}
