/*
 * Builds and inspects SQLite cost databases for tests. The constructor deletes any file at the
 * path and creates it afresh, optionally keyed with the cipher codec, then runs a schema script;
 * OpenExisting opens a file already present. The query helpers return every column as text.
 * AddSampleRows fills a table with deterministic values chosen by column name and type, and
 * numbering continues across calls through Impl::added. AddSampleData seeds the category lookups,
 * then every cost table of the schema it detects by table names.
 */
#include "support/costfixture.h"

// SQLITE_HAS_CODEC has to be defined before sqlite3.h so that the header declares sqlite3_key.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "support/scratchdir.h"

namespace
{
struct DatabaseCloser
{
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using unique_sqlite3 = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using unique_stmt = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Throws with SQLite's message for the connection, or a fixed text when there is no handle.
[[noreturn]] void Fail(sqlite3* db, const std::string& what)
{
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

unique_sqlite3 OpenKeyed(const std::string& path, const std::string& password, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails, so it is owned at once and closed
    // on every path.
    unique_sqlite3 db(raw);
    if (rc != SQLITE_OK)
        Fail(db.get(), "cannot open " + path);
    if (!password.empty())
    {
        if (sqlite3_key(db.get(), password.data(), static_cast<int>(password.size())) != SQLITE_OK)
            Fail(db.get(), "cannot key " + path);
        // The cost databases' format: 4 KiB cipher pages, set with the key as the program does.
        if (sqlite3_exec(db.get(), "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(db.get(), "cannot set the cipher page size of " + path);
    }
    return db;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The n of "VARCHAR(n)"; 0 when the type gives no length.
size_t DeclaredLength(const std::string& type)
{
    const size_t open = type.find('(');
    if (open == std::string::npos)
        return 0;
    // Parses the digits after '(': "VARCHAR(50)" gives 50 and "DECIMAL(10,2)" gives 10.
    return static_cast<size_t>(std::strtoul(type.c_str() + open + 1, nullptr, 10));
}

struct ColumnInfo
{
    std::string name;
    std::string type; // upper case
    bool key = false;
};
} // namespace

struct CCostFixture::Impl
{
    unique_sqlite3 db;
    // Rows added per table so far; the next AddSampleRows call for that table continues from here.
    std::map<std::string, size_t> added; // rows added per table, for continued numbering
};

CCostFixture::CCostFixture(const std::string& path, CostSchema schema, const std::string& password)
    : m_impl(std::make_unique<Impl>())
{
    std::error_code ignored;
    // Removing the old file makes the schema script run on an empty database. The error code keeps
    // a missing file from throwing.
    std::filesystem::remove(path, ignored);
    m_impl->db = OpenKeyed(path, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // An empty result counts as a schema that could not be read.
    const std::string schemaText = ReadFileBytes(SchemaPath(schema));
    if (schemaText.empty())
        throw std::runtime_error("cannot read the schema " + SchemaPath(schema));
    Exec(schemaText);
}

CCostFixture CCostFixture::OpenExisting(const std::string& path, const std::string& password)
{
    CCostFixture fixture;
    fixture.m_impl = std::make_unique<Impl>();
    fixture.m_impl->db = OpenKeyed(path, password, SQLITE_OPEN_READWRITE);
    // Reading sqlite_master makes SQLite use the key; with a wrong key the query fails and
    // QueryRows throws.
    fixture.QueryInt("SELECT count(*) FROM sqlite_master");
    return fixture;
}

CCostFixture::~CCostFixture() = default;
CCostFixture::CCostFixture(CCostFixture&&) noexcept = default;
CCostFixture& CCostFixture::operator=(CCostFixture&&) noexcept = default;

void CCostFixture::Exec(const std::string& sql)
{
    char* message = nullptr;
    // sqlite3_exec runs every statement in the text, so a whole schema script goes through in one
    // call.
    if (sqlite3_exec(m_impl->db.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
    {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        // Only the first 200 characters of the SQL go into the message, which keeps schema scripts
        // from flooding it.
        throw std::runtime_error("SQL failed: " + text + " in: " + sql.substr(0, 200));
    }
}

std::vector<std::vector<std::string>> CCostFixture::QueryRows(const std::string& sql)
{
    sqlite3* db = m_impl->db.get();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        Fail(db, "cannot prepare " + sql);
    unique_stmt statement(raw);
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
    {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(raw); ++i)
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
            // SQL NULL becomes "<null>". The byte count keeps any embedded NUL in the text.
            row.push_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(raw, i))) : "<null>");
        }
        rows.push_back(std::move(row));
    }
    // The loop stops at the first result other than a row, and anything but SQLITE_DONE is an
    // error.
    if (rc != SQLITE_DONE)
        Fail(db, "cannot run " + sql);
    return rows;
}

std::string CCostFixture::QueryText(const std::string& sql)
{
    const auto rows = QueryRows(sql);
    if (rows.empty() || rows[0].empty())
        return "<none>";
    return rows[0][0];
}

long long CCostFixture::QueryInt(const std::string& sql)
{
    const auto rows = QueryRows(sql);
    if (rows.empty() || rows[0].empty())
        return 0;
    return std::atoll(rows[0][0].c_str());
}

void CCostFixture::AddSampleRows(const std::string& table, size_t count)
{
    sqlite3* db = m_impl->db.get();
    std::vector<ColumnInfo> columns;
    // In table_info, column 1 is the name, 2 the declared type and 5 the column's place in the
    // primary key, where 0 means not a key. Brackets quote names with spaces, such as "COMPONENTI
    // STRUTTURA".
    for (const auto& row : QueryRows("PRAGMA table_info([" + table + "])"))
        columns.push_back(ColumnInfo{row[1], Upper(row[2]), row[5] != "0"});
    if (columns.empty())
        throw std::runtime_error("no table " + table);

    // One INSERT covers every column in declared order, with one ? each, and is prepared once and
    // reused for all rows.
    std::string sql = "INSERT INTO [" + table + "] (";
    std::string marks;
    for (size_t j = 0; j < columns.size(); ++j)
    {
        sql += (j ? ",[" : "[") + columns[j].name + "]";
        marks += j ? ",?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        Fail(db, "cannot prepare " + sql);
    unique_stmt statement(raw);

    // A reference into the map, so a table not seen before starts at 0 and the count is kept for
    // the next call.
    size_t& first = m_impl->added[table];
    // One transaction for all rows of the call.
    Exec("BEGIN");
    for (size_t r = first; r < first + count; ++r)
    {
        const auto i = static_cast<long long>(r);
        for (size_t j = 0; j < columns.size(); ++j)
        {
            const ColumnInfo& column = columns[j];
            const std::string name = Upper(column.name);
            const int index = static_cast<int>(j) + 1;
            const bool integer = column.type.find("INT") != std::string::npos;
            // Integer keys and COMPANY get r + 1, so they stay unique across calls. Example: after
            // 5 rows, a call for 3 more binds 6, 7 and 8.
            if (integer && (column.key || name == "COMPANY"))
                sqlite3_bind_int64(raw, index, i + 1);
            else if (name == "CATEGORIA1" || name == "TIPOCOMP")
                sqlite3_bind_int64(raw, index, 1 + i % 3);
            else if (name == "CATEGORIA2")
                sqlite3_bind_int64(raw, index, 10 + i % 6);
            else if (name == "CATEGORIA3")
                sqlite3_bind_int64(raw, index, 100 + i % 12);
            else if (name == "IDLISTINO")
                sqlite3_bind_int64(raw, index, 1 + i % 2);
            else if (name == "MAT")
                sqlite3_bind_int64(raw, index, 1 + (i / 2) % 2);
            else if (integer)
                sqlite3_bind_int64(raw, index, (i * 7 + static_cast<long long>(j)) % 100);
            else if (column.type == "CURRENCY")
                sqlite3_bind_double(raw, index, static_cast<double>(i % 1000) + 0.25);
            else if (column.type == "DATETIME")
                sqlite3_bind_text(raw, index, "2024-03-05", -1, SQLITE_STATIC);
            else if (column.type == "DOUBLE")
                sqlite3_bind_double(raw, index, static_cast<double>(i % 1000) + static_cast<double>(j) / 4.0);
            else
            {
                // E.g. "CODICE-12", cut to the declared length when the type gives one that the
                // text exceeds.
                std::string text = column.name + "-" + std::to_string(i);
                if (const size_t length = DeclaredLength(column.type); length && text.size() > length)
                    text.resize(length);
                // SQLITE_TRANSIENT makes SQLite copy the text, since the local string dies before
                // the step.
                sqlite3_bind_text(raw, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(raw) != SQLITE_DONE)
            Fail(db, "cannot insert into " + table);
        // Reset keeps the bindings, and the next row binds every column again anyway.
        sqlite3_reset(raw);
    }
    Exec("COMMIT");
    // The count moves on only after the commit.
    first += count;
}

void CCostFixture::AddSampleData(size_t rowsPerTable)
{
    // The schema is told by its tables: CATEGORIA1 belongs to the prices schema and DBPASSWD to
    // the third one.
    const bool prices = !QueryRows("SELECT name FROM sqlite_master WHERE name = 'CATEGORIA1'").empty();
    const bool product = !QueryRows("SELECT name FROM sqlite_master WHERE name = 'DBPASSWD'").empty();
    // A database with DBPASSWD gets sample rows in that table only.
    if (product)
    {
        AddSampleRows("DBPASSWD", rowsPerTable);
        return;
    }
    Exec("INSERT INTO [VERSIONE] (DATA, VERSIONE) VALUES ('05/03/2024', '2.7.11')");
    if (prices)
    {
        // Lookup rows whose ids match the category values that AddSampleRows binds, plus the ids
        // 101, 102, 1001..1003, 2001, 2002, 2000, 3000 and 3001 for the structure components and
        // mixing-chamber lists.
        Exec("INSERT INTO CATEGORIA1 (IDCAT, DESCRIZIONE) VALUES (1, 'Ventilatori'), (2, 'Batterie'), (3, 'Filtri'),"
             " (101, 'Componenti struttura'), (102, 'Camere di miscela')");
        for (int id = 10; id < 16; ++id)
            Exec("INSERT INTO CATEGORIA2 (IDSottoCat, IDCat, Descrizione) VALUES (" + std::to_string(id) + ", " +
                 std::to_string(1 + (id - 10) % 3) + ", 'Sottocategoria " + std::to_string(id) + "')");
        Exec("INSERT INTO CATEGORIA2 (IDSottoCat, IDCat, Descrizione) VALUES (1001, 101, 'Tipo 1'), (1002, 101, 'Tipo "
             "2'),"
             " (1003, 101, 'Tipo 3'), (2001, 102, 'Listino 1'), (2002, 102, 'Listino 2')");
        for (int id = 100; id < 112; ++id)
            Exec("INSERT INTO CATEGORIA3 (ID, IDcat2, DESCRIZIONE) VALUES (" + std::to_string(id) + ", " +
                 std::to_string(10 + (id - 100) % 6) + ", 'Gruppo " + std::to_string(id) + "')");
        Exec("INSERT INTO CATEGORIA3 (ID, IDcat2, DESCRIZIONE) VALUES (2000, 2001, 'Acciaio'), (2001, 2001, 'Inox'),"
             " (3000, 2002, 'Acciaio'), (3001, 2002, 'Inox')");
    }
    for (const std::string& table : CostTables(prices ? CostSchema::Prezzi : CostSchema::Macchine))
        AddSampleRows(table, rowsPerTable);
}

void CCostFixture::Close()
{
    m_impl->db.reset();
}

std::string CCostFixture::SchemaPath(CostSchema schema)
{
    // Prezzi reads prezzi.sql, Macchine reads macchine.sql, and any other value reads
    // vovodido.sql.
    const char* name = schema == CostSchema::Prezzi     ? "prezzi.sql"
                       : schema == CostSchema::Macchine ? "macchine.sql"
                                                        : "vovodido.sql";
    return std::string(VARNHOLT_SOURCE_DIR) + "/costdata/schema/" + name;
}

// The cost tables of each schema; any other schema has none.
std::vector<std::string> CCostFixture::CostTables(CostSchema schema)
{
    switch (schema)
    {
    case CostSchema::Prezzi:
        return {"PREZZI", "COMPONENTI STRUTTURA", "PREZZI CAMERA DI MISCELA"};
    case CostSchema::Macchine:
        return {"LAMIERATI",        "FORI PER LAMIERE",           "INFO LEN SEZIONI", "PERDITE DI CARICO VAR",
                "ATTENUAZIONI_SEZ", "CARATTERISTICHE_STRUTTURALI"};
    default:
        return {};
    }
}
