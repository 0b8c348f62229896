/**
 * @file readscenario.h
 * @brief What the read benchmarks' scenarios share: one table of sample rows in a keyed database
 *        made by the fixture builder, opened through the data-access layer and raw for the
 *        reference loop.
 */
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "benchsupport.h"
#include "costdata/costdatabase.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"

namespace bench
{
class CReadScenario
{
public:
    long Sink() const { return m_sink; }

    /// @return the database file
    const std::string& Path() const { return m_path; }

    /// Opens an existing database both ways (a fresh process's first run).
    void Attach(const std::string& path)
    {
        m_path = path;
        Open();
    }

protected:
    explicit CReadScenario(long rows) : m_rows(rows) {}

    /// Makes @p file with @p m_rows sample rows in @p table and opens it both ways.
    void Build(const char* file, CostSchema schema, const char* table)
    {
        m_path = m_dir.File(file);
        CCostFixture fixture(m_path, schema, kKey);
        fixture.AddSampleRows(table, static_cast<std::size_t>(m_rows));
        if (!m_rewrite.empty())
            fixture.Exec(m_rewrite);
        fixture.Close();
        Open();
    }

    void Open()
    {
        if (!m_db.Open(wxString::FromUTF8(m_path), wxString::FromUTF8(kKey)))
            throw std::runtime_error("the layer cannot open the database");
        m_raw = OpenRaw(m_path, kKey);
    }

    /// SQL run on the sample rows before the database is opened (another row set)
    std::string m_rewrite;

    long m_rows;
    CScratchDir m_dir;
    std::string m_path;
    CCostDatabase m_db;
    unique_sqlite3 m_raw;
    long m_sink = 0;
    std::ptrdiff_t m_capacity = 0; ///< of the record array after the last run into it
};
} // namespace bench
