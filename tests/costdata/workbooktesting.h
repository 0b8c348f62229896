/**
 * @file workbooktesting.h
 * @brief Shared helpers of the workbook tests: openpyxl as the second program that reads what the
 *        tool wrote and writes what the tool reads, and a scratch folder with the templates.
 */
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/pythonrunner.h"
#include "support/scratchdir.h"

namespace wbtest
{

/// A cell value as openpyxl sees it: a number or a text.
using CellValue = std::variant<double, std::string>;
/// Cells by (row, column), zero-based.
using CellMap = std::map<std::pair<int, int>, CellValue>;

inline std::string ScriptText()
{
    return ReadFileBytes(std::string(VARNHOLT_SOURCE_DIR) + "/tests/costdata/openpyxl_workbook.py");
}

/// Runs the openpyxl script; fails the test when it does not exit cleanly.
inline std::string RunScript(const std::vector<std::string>& args)
{
    const PythonResult result = RunPython(ScriptText(), args);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

/// What openpyxl reads from the first sheet of a workbook: its cells and the number of rows.
struct SheetDump
{
    CellMap cells;
    int maxRow = 0;
    std::map<std::pair<int, int>, std::string> kinds; ///< "n", "s", "f", "b"
};

inline SheetDump Dump(const std::string& path)
{
    SheetDump dump;
    const std::string output = RunScript({"dump", path});
    if (output.empty())
        return dump;
    const auto json = nlohmann::json::parse(output);
    dump.maxRow = json["max_row"].get<int>();
    for (const auto& cell : json["cells"])
    {
        const auto key = std::make_pair(cell[0].get<int>(), cell[1].get<int>());
        const std::string kind = cell[2].get<std::string>();
        dump.kinds[key] = kind;
        if (cell[3].is_number())
            dump.cells[key] = cell[3].get<double>();
        else
            dump.cells[key] = cell[3].get<std::string>();
    }
    return dump;
}

/// @return the cells of one row, by column
inline std::map<int, CellValue> Row(const SheetDump& dump, int row)
{
    std::map<int, CellValue> out;
    for (const auto& [key, value] : dump.cells)
        if (key.first == row)
            out[key.second] = value;
    return out;
}

/// One cell that openpyxl writes: a number, a text, or a formula with its cached value.
struct Formula
{
    std::string formula;
    nlohmann::json cached;
};

/// Builds the JSON cell list of a sheet for the "write" command.
class SheetSpec
{
public:
    SheetSpec& Num(int row, int col, double value)
    {
        m_cells.push_back({row, col, value});
        return *this;
    }
    SheetSpec& Text(int row, int col, const std::string& value)
    {
        m_cells.push_back({row, col, value});
        return *this;
    }
    SheetSpec& Calc(int row, int col, const std::string& formula, nlohmann::json cached)
    {
        m_cells.push_back({row, col, {{"f", formula}, {"v", cached}}});
        return *this;
    }
    /// A formula saved without a cached value, as a program that never calculated the book saves it.
    SheetSpec& Uncalculated(int row, int col, const std::string& formula)
    {
        m_cells.push_back({row, col, {{"f", formula}}});
        return *this;
    }
    /// Any value openpyxl takes: true/false become booleans, "#N/A" an error cell.
    SheetSpec& Value(int row, int col, nlohmann::json value)
    {
        m_cells.push_back({row, col, std::move(value)});
        return *this;
    }
    const nlohmann::json& Cells() const { return m_cells; }

private:
    nlohmann::json m_cells = nlohmann::json::array();
};

/// Writes a workbook with openpyxl; @p sharedStrings turns the texts into a shared-strings part.
inline void WriteWithOpenpyxl(const CScratchDir& dir, const std::string& path, const SheetSpec& sheet,
                              bool sharedStrings = false)
{
    nlohmann::json spec;
    spec["strings"] = sharedStrings ? "shared" : "inline";
    spec["sheets"] = nlohmann::json::array({sheet.Cells()});
    const std::string specPath = dir.File("spec.json");
    WriteFileBytes(specPath, spec.dump());
    RunScript({"write", specPath, path});
}

/// Writes several workbooks in one openpyxl run (path and first sheet each), inline strings.
inline void WriteManyWithOpenpyxl(const CScratchDir& dir, const std::vector<std::pair<std::string, SheetSpec>>& books)
{
    nlohmann::json spec;
    spec["books"] = nlohmann::json::array();
    for (const auto& [path, sheet] : books)
        spec["books"].push_back(
            {{"path", path}, {"strings", "inline"}, {"sheets", nlohmann::json::array({sheet.Cells()})}});
    const std::string specPath = dir.File("many.json");
    WriteFileBytes(specPath, spec.dump());
    RunScript({"write-many", specPath});
}

/// Changes cells of the first sheet with openpyxl and saves in place; a null value empties a cell.
inline void EditWithOpenpyxl(const CScratchDir& dir, const std::string& path, const nlohmann::json& edits)
{
    const std::string editsPath = dir.File("edits.json");
    WriteFileBytes(editsPath, edits.dump());
    RunScript({"edit", path, editsPath});
}

/// A scratch folder made the current directory, with the repository's templates in ./Excel.
class CWorkbookDir : public CScratchDir
{
public:
    CWorkbookDir() : CScratchDir(true)
    {
        namespace fs = std::filesystem;
        fs::create_directory(File("Excel"));
        for (const auto& entry : fs::directory_iterator(std::string(VARNHOLT_SOURCE_DIR) + "/Excel"))
            fs::copy_file(entry.path(), fs::path(File("Excel")) / entry.path().filename());
    }
};

inline CellValue N(double value)
{
    return value;
}

inline CellValue T(const std::string& value)
{
    return value;
}

} // namespace wbtest
