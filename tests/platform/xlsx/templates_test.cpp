/*
 * Loads each installed cost template through the Book interface and writes an export-like stamp
 * and two data rows into its first sheet. It saves the result as a copy, then runs openpyxl
 * through the Python helper to compare the copy with the untouched template. Each parameter
 * carries a template's file and the text expected in its first header cell. The suite is
 * instantiated once per listed template, and each test name is derived from the file name.
 */
#include "xlsx/book.h"

#include <gtest/gtest.h>

#include "support/pythonrunner.h"
#include "support/scratchdir.h"

namespace
{

// One template: its file name under Excel/ in the source tree, and the text its A2 cell holds.
struct Template
{
    const char* file;
    const char* idHeader;
};

// Prints a case by its file name in test output.
void PrintTo(const Template& t, std::ostream* os)
{
    *os << t.file;
}

class InstalledTemplate : public testing::TestWithParam<Template>
{
};

} // namespace

// An export into each installed template: the stamp and two rows go in, the template's header
// row, formats, widths and frozen panes stay, and the first free row is right before and after.
TEST_P(InstalledTemplate, TakesAnExportAndKeepsItsLayout)
{
    CScratchDir dir;
    const std::string path = std::string(VARNHOLT_SOURCE_DIR) + "/Excel/" + GetParam().file;
    const std::string out = dir.File("out.xlsx");
    Book* book = xlCreateXMLBookW();
    // A template that does not load stops this case, and the book's own message is printed.
    ASSERT_TRUE(book->load(wxString::FromUTF8(path))) << book->errorMessage();
    Sheet* sheet = book->getSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->readStr(1, 0).value_or(""), GetParam().idHeader);
    // lastRow is one past the last row index holding a value. Here 2 means the header sits at
    // index 1 (A2) with nothing below it, so index 2 is the first free row.
    ASSERT_EQ(sheet->lastRow(), 2);
    sheet->writeStr(0, 1, "5/3/2024");
    sheet->writeStr(0, 3, "3.2");
    sheet->writeStr(0, 5, "TABLE");
    sheet->writeNum(2, 0, 1);
    sheet->writeStr(2, 1, wxString::FromUTF8("Cod è"));
    sheet->writeNum(3, 0, 2);
    // Rows 1..1 and columns 4..45 are emptied, E2 onward; the script expects E2's value gone but
    // its fill kept.
    sheet->clear(1, 1, 4, 45); // what the mixing-box export does to unused price headers
    // The rows written at indices 2 and 3 move the first free row to 4.
    EXPECT_EQ(sheet->lastRow(), 4);
    ASSERT_TRUE(book->save(wxString::FromUTF8(out))) << book->errorMessage();
    book->release();

    // The script gets the template as argv[1] and the saved copy as argv[2]. It prints one line
    // per aspect: header values, header formats, panes and widths, the stamp, and the data rows
    // with max_row.
    PythonResult check = RunPython(R"PY(
import sys, openpyxl
before = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
after = openpyxl.load_workbook(sys.argv[2]).worksheets[0]
print(after["A2"].value == before["A2"].value, after["B2"].value == before["B2"].value, after["E2"].value)
print(after["A2"].font.b == before["A2"].font.b, after["A2"].fill.fgColor.rgb == before["A2"].fill.fgColor.rgb,
      after["E2"].fill.fgColor.rgb == before["E2"].fill.fgColor.rgb)
print(after.freeze_panes, [after.column_dimensions[c].width == before.column_dimensions[c].width for c in "ABCDEF"])
print(after["A1"].value == before["A1"].value, after["B1"].value, after["D1"].value, after["F1"].value)
print(after["A3"].value, after["B3"].value, after["A4"].value, after.max_row)
)PY",
                                   {path, out});
    ASSERT_EQ(check.exitCode, 0) << check.errors;
    // max_row is 4 because openpyxl counts rows from 1, so the last written index 3 is row 4.
    EXPECT_EQ(check.output, "True True None\n"
                            "True True True\n"
                            "B3 [True, True, True, True, True, True]\n"
                            "True 5/3/2024 3.2 TABLE\n"
                            "1 Cod è 2 4\n");
}

INSTANTIATE_TEST_SUITE_P(
    Xlsx, InstalledTemplate,
    testing::Values(Template{"AHU_Costs_Template.xlsx", "IDTable"},
                    Template{"AHU_Component_Costs_Template.xlsx", "Code"},
                    Template{"AHU_Mixture_Chambers_Costs_Template.xlsx", "ID Damper"},
                    Template{"AHU_Lam_Template.xlsx", "ID LAMIERA"}, Template{"AHU_Fori_Template.xlsx", "ID FORO"},
                    Template{"AHU_Len_Template.xlsx", "ID LEN"}, Template{"AHU_Pc_Template.xlsx", "ID SEZIONE"},
                    Template{"AHU_Att_Template.xlsx", "ID ATT"}, Template{"AHU_MbEu_Template.xlsx", "IDCARATTSTRUT"}),
    [](const testing::TestParamInfo<Template>& info) {
        // The extension is cut at the first dot, so "AHU_Costs_Template.xlsx" gives
        // "AHU_Costs_Template". Any other character gtest does not accept in a name becomes '_'.
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });
