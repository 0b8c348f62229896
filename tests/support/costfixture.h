/**
 * @file costfixture.h
 * @brief Builds real cost database files (SQLCipher) for tests, benchmarks and the demo.
 *
 * The schemas are the SQL files of the repository (costdata/schema/prezzi.sql, macchine.sql,
 * vovodido.sql). The fixture talks to SQLCipher directly, not through the data-access layer,
 * so tests can check the layer against an independent reader.
 *
 * Sample rows are deterministic: row i (0-based, counted per table across AddSampleRows calls)
 * holds, per column at position j (0-based),
 * - an integer key column, or COMPANY: i + 1;
 * - CATEGORIA1 and TIPOCOMP: 1 + i % 3; CATEGORIA2: 10 + i % 6; CATEGORIA3: 100 + i % 12;
 *   IDLISTINO: 1 + i % 2; MAT: 1 + (i / 2) % 2 (each pointing at a row of the category tables);
 * - another INTEGER column: (i * 7 + j) % 100;
 * - a DOUBLE column: (i % 1000) + j / 4.0; a CURRENCY column: (i % 1000) + 0.25;
 * - a DATETIME column: "2024-03-05";
 * - a text column: "<COLUMN>-<i>" cut to its declared VARCHAR length (text keys stay unique).
 * AddSampleData also writes VERSIONE ("05/03/2024", "2.7.11") and, in the price database, the
 * category tables: CATEGORIA1 1 to 3, 101 (components) and 102 (mixing boxes); CATEGORIA2 10 to
 * 15 (below 1 + (id - 10) % 3), 1001 to 1003 (below 101), 2001 and 2002 (below 102); CATEGORIA3
 * 100 to 111 (below 10 + (id - 100) % 6), 2000 and 2001 (below 2001), 3000 and 3001 (below 2002).
 * For the product database it writes DBPASSWD rows only.
 *
 * Ownership: owns one SQLite connection. Not thread-safe.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

/// The three databases of the system.
enum class CostSchema
{
    Prezzi,   ///< "Prezzi.mdb": price tables
    Macchine, ///< "Macchine.mdb": machine tables
    Vovodido  ///< "Archivi/VOVODIDO.mdb": the product database
};

/// A database file made from a schema, open for setup and checks.
class CCostFixture
{
public:
    /**
     * @brief Creates (replaces) a database file with a schema.
     * @param[in] path the file
     * @param[in] schema which database
     * @param[in] password the SQLCipher key; empty makes a plain file
     * @throw std::runtime_error on any failure
     */
    CCostFixture(const std::string& path, CostSchema schema, const std::string& password = "");

    /**
     * @brief Opens an existing file for checks.
     * @throw std::runtime_error when it cannot be opened with @p password
     */
    static CCostFixture OpenExisting(const std::string& path, const std::string& password = "");

    ~CCostFixture();
    CCostFixture(CCostFixture&&) noexcept;
    CCostFixture& operator=(CCostFixture&&) noexcept;
    CCostFixture(const CCostFixture&) = delete;
    CCostFixture& operator=(const CCostFixture&) = delete;

    /// @brief Runs SQL (several statements allowed). @throw std::runtime_error on failure
    void Exec(const std::string& sql);

    /// @return the first column of the first row as text; "<none>" without row, "<null>" for NULL.
    std::string QueryText(const std::string& sql);

    /// @return the first column of the first row as integer (0 without row).
    long long QueryInt(const std::string& sql);

    /// @return every row, each column as text ("<null>" for NULL).
    std::vector<std::vector<std::string>> QueryRows(const std::string& sql);

    /**
     * @brief Adds @p count sample rows to one table (one transaction, one prepared statement),
     *        continuing the numbering after the rows already added by this fixture.
     */
    void AddSampleRows(const std::string& table, std::size_t count);

    /// @brief Fills the category and version tables and adds @p rowsPerTable rows to each cost table.
    void AddSampleData(std::size_t rowsPerTable);

    /// @brief Closes the connection (the file stays).
    void Close();

    /// @return the path of a schema file in the source tree.
    static std::string SchemaPath(CostSchema schema);

    /// @return the cost tables of a schema (empty for the product database).
    static std::vector<std::string> CostTables(CostSchema schema);

private:
    CCostFixture() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
