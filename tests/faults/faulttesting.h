/**
 * @file faulttesting.h
 * @brief Set-up shared by the fault tests: a working folder's templates and a workbook made by the
 *        tool's own export from a price database.
 */
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "costdata/costdatabase.h"
#include "costdata/costworkbook.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"
#include "support/costarrayset.h"
#include "support/scratchdir.h"

namespace faulttest
{
/// @brief Copies the workbook templates into "Excel/" of the current folder.
inline void CopyTemplates()
{
    namespace fs = std::filesystem;
    fs::create_directory("Excel");
    for (const auto& entry : fs::directory_iterator(std::string(VARNHOLT_SOURCE_DIR) + "/Excel"))
        fs::copy_file(entry.path(), fs::path("Excel") / entry.path().filename(), fs::copy_options::overwrite_existing);
}

/// @return true when a file holds @p text as it is or in UTF-16
inline bool HoldsText(const std::string& path, const std::string& text)
{
    std::string utf16;
    for (char c : text)
        utf16 += std::string{c, '\0'};
    const std::string bytes = ReadFileBytes(path);
    return bytes.find(text) != std::string::npos || bytes.find(utf16) != std::string::npos;
}

/// @brief Writes "AHU_Costs.xlsx" in the current folder with every PREZZI row of a database,
///        each price raised by @p raiseUnits (ten-thousandths), as an export would.
/// @return the number of rows written
inline std::ptrdiff_t ExportPrices(const std::string& dbPath, const std::string& key, std::int64_t raiseUnits)
{
    CCostDatabase db;
    EXPECT_TRUE(db.Open(wxString::FromUTF8(dbPath), wxString::FromUTF8(key)));
    CCostArraySet a;
    CCommand<CDynamicAccessor> query;
    EXPECT_EQ(query.Open(db.m_session, "SELECT IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART FROM [PREZZI]"), S_OK);
    InfoPrice record;
    for (HRESULT hr = query.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = query.MoveNext())
    {
        record.Clear();
        query.GetValue(1, &record.IdPrezzo);
        record.CodInterno = query.GetValueText(2);
        query.GetValue(3, &record.Prezzo);
        record.Prezzo += raiseUnits;
        record.Data.ParseIsoText(query.GetValueText(4));
        record.DESCR = query.GetValueText(5);
        record.CODART = query.GetValueText(6);
        a.prices.Add(record);
    }
    query.Close();
    const wxString version = db.GetDbVersion();
    CCostWorkbook workbook;
    EXPECT_TRUE(workbook.PrepareFile(true, 0));
    workbook.LoadOutput();
    workbook.ExportTable(version, 0, a.prices, a.components, a.mixtures, a.lamierati, a.fori, a.len, a.pc, a.att,
                         a.eurovent);
    workbook.Save(true);
    workbook.ReleaseBook();
    return a.prices.GetSize();
}
} // namespace faulttest
