/**
 * @file costfixture.h
 * @brief Builds real cost database files (SQLCipher) for tests, benchmarks and the demo.
 *
 * The schemas are the SQL files of the repository (costdata/schema/prezzi.sql, macchine.sql,
 * vovodido.sql). The fixture talks to SQLCipher directly, not through the data-access layer,
 * so tests can check the layer against an independent reader.
 *
 * Sample rows are deterministic: row i (0-based) of a table holds, per column,
 * - an INTEGER PRIMARY KEY or the first INTEGER key column: i + 1;
 * - another integer column at position j: (i * 7 + j) % 100;
 * - a REAL/DOUBLE column: (i % 1000) + j / 4.0;
 * - a CURRENCY column: (i % 1000) + 0.25;
 * - a DATETIME column: "2024-03-05";
 * - a text column: "<COLUMN>-<i>" cut to its declared VARCHAR length.
 * AddSampleData also writes the category tables (CATEGORIA1 rows 1 to 3 plus 101 and 102),
 * VERSIONE ("05/03/2024", "2.7.11") and, in the product database, DBPASSWD.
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
    Prezzi,    ///< "Prezzi.mdb": price tables
    Macchine,  ///< "Macchine.mdb": machine tables
    Vovodido   ///< "Archivi/VOVODIDO.mdb": the product database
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
