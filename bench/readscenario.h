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

protected:
    explicit CReadScenario(long rows) : m_rows(rows) {}

    /// Makes @p file with @p m_rows sample rows in @p table and opens it both ways.
    void Build(const char* file, CostSchema schema, const char* table)
    {
        m_path = m_dir.File(file);
        CCostFixture fixture(m_path, schema, kKey);
        fixture.AddSampleRows(table, static_cast<std::size_t>(m_rows));
        fixture.Close();
        if (!m_db.Open(wxString::FromUTF8(m_path), wxString::FromUTF8(kKey)))
            throw std::runtime_error("the layer cannot open the database");
        m_raw = OpenRaw(m_path, kKey);
    }

    long m_rows;
    CScratchDir m_dir;
    std::string m_path;
    CCostDatabase m_db;
    unique_sqlite3 m_raw;
    long m_sink = 0;
    std::ptrdiff_t m_capacity = 0; ///< of the record array after the last run into it
};
} // namespace bench
