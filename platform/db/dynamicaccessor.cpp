/*
 * Chooses one DBTYPE for each column of a rowset and reads each row into per-column storage.
 * BindColumns must run first: it takes the type from the column's declared SQL type or, for an
 * expression, from the storage class of the pending first row. GetData then fills every column,
 * keeping text columns as UTF-16 and passing the others to ReadColumn. The getters look columns up
 * by 1-based ordinal and read what the last GetData left.
 */
#include "db/dynamicaccessor.h"

#include <cstdio>

#include "db/detail/columnread.h"
#include "db/detail/connection.h"
#include "core/utf16.h"
#include "db/detail/valueconvert.h"

namespace
{
bool Contains(const wxString& upper, const wchar_t* word)
{
    return upper.find(word) != wxString::npos;
}

// The tests run in order and match substrings, so the order settles overlaps: "SMALLINT" and
// "BIGINT" also contain "INT" and are tested first. "DATETIME" and "TIMESTAMP" reach
// DBTYPE_DBTIMESTAMP through "DATE" and "TIME", and "BYTE" must match exactly. "VARCHAR(20)"
// matches none and falls to DBTYPE_WSTR.
DBTYPE TypeFromDeclaration(const char* declared)
{
    const wxString upper = wxString::FromUTF8(declared).Upper();
    if (Contains(upper, L"SMALLINT") || Contains(upper, L"TINYINT") || upper == wxS("BYTE"))
        return DBTYPE_I2;
    if (Contains(upper, L"BIGINT"))
        return DBTYPE_I8;
    if (Contains(upper, L"INT") || Contains(upper, L"COUNTER"))
        return DBTYPE_I4;
    if (Contains(upper, L"CURRENCY") || Contains(upper, L"MONEY"))
        return DBTYPE_CY;
    if (Contains(upper, L"DATE") || Contains(upper, L"TIME"))
        return DBTYPE_DBTIMESTAMP;
    if (Contains(upper, L"REAL") || Contains(upper, L"DOUB") || Contains(upper, L"FLOA") ||
        Contains(upper, L"NUMERIC") || Contains(upper, L"DECIMAL"))
        return DBTYPE_R8;
    return DBTYPE_WSTR;
}
} // namespace

HRESULT CDynamicAccessor::BindColumns(CRowset& rowset)
{
    m_columns.clear();
    sqlite3_stmt* statement = rowset.GetHandle();
    const auto count = static_cast<int>(rowset.GetColumnCount());
    m_columns.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        Column& column = m_columns[static_cast<size_t>(i)];
        const char* name = sqlite3_column_name(statement, i);
        column.name = name ? wxString::FromUTF8(name) : wxString();
        if (const char* declared = sqlite3_column_decltype(statement, i))
        {
            column.type = TypeFromDeclaration(declared);
        }
        else if (rowset.IsFirstRowPending())
        {
            // An expression has no declared type; its first value decides.
            switch (sqlite3_column_type(statement, i))
            {
            // Only the first row's storage class counts: an expression that gives an integer there
            // is read as DBTYPE_I4 in every later row, whatever those rows store.
            case SQLITE_INTEGER:
                column.type = DBTYPE_I4;
                break;
            case SQLITE_FLOAT:
                column.type = DBTYPE_R8;
                break;
            default:
                column.type = DBTYPE_WSTR;
                break;
            }
        }
        else
        {
            // With no row to look at there is no storage class to inspect, so an undeclared column
            // falls back to text.
            column.type = DBTYPE_WSTR;
        }
    }
    return S_OK;
}

HRESULT CDynamicAccessor::GetData(CRowset& rowset)
{
    sqlite3_stmt* statement = rowset.GetHandle();
    HRESULT hr = S_OK;
    for (size_t i = 0; i < m_columns.size(); ++i)
    {
        Column& column = m_columns[i];
        // Value and text are reset for every row, so a NULL or failed read never shows the
        // previous row's data.
        column.value = Slot{};
        column.text.clear();
        const int column0 = static_cast<int>(i);
        if (column.type == DBTYPE_WSTR)
        {
            const int storage = sqlite3_column_type(statement, column0);
            if (storage == SQLITE_NULL)
            {
                column.status = DBSTATUS_S_ISNULL;
                continue;
            }
            // sqlite3_column_text is called before sqlite3_column_bytes so that the byte count
            // belongs to the UTF-8 form just fetched; a null pointer is read as the empty text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column0));
            const auto bytes = static_cast<size_t>(sqlite3_column_bytes(statement, column0));
            Utf8ToUtf16(std::string_view(text ? text : "", text ? bytes : 0), column.text);
            column.status = DBSTATUS_S_OK;
            continue;
        }
        column.status = vh::db::detail::ReadColumn(sqlite3_column_value(statement, column0), column.type, 0, &column.value);
        if (column.status != DBSTATUS_S_OK && column.status != DBSTATUS_S_ISNULL)
            hr = DB_S_ERRORSOCCURRED;
    }
    // A column that fails to convert does not stop the loop: the other columns are still read, and
    // only the result becomes DB_S_ERRORSOCCURRED.
    return hr;
}

void CDynamicAccessor::ReleaseAccessor()
{
    m_columns.clear();
}

wxString CDynamicAccessor::GetColumnName(DBORDINAL ordinal) const
{
    if (ordinal == 0 || ordinal > m_columns.size())
        return wxString();
    return m_columns[ordinal - 1].name;
}

bool CDynamicAccessor::GetColumnType(DBORDINAL ordinal, DBTYPE* type) const
{
    if (ordinal == 0 || ordinal > m_columns.size())
        return false;
    *type = m_columns[ordinal - 1].type;
    return true;
}

bool CDynamicAccessor::GetStatus(DBORDINAL ordinal, DBSTATUS* status) const
{
    if (ordinal == 0 || ordinal > m_columns.size())
        return false;
    *status = m_columns[ordinal - 1].status;
    return true;
}

const void* CDynamicAccessor::GetValue(DBORDINAL ordinal) const
{
    if (ordinal == 0 || ordinal > m_columns.size())
        return nullptr;
    const Column& column = m_columns[ordinal - 1];
    if (column.type == DBTYPE_WSTR)
        return column.text.c_str();
    return &column.value;
}

wxString CDynamicAccessor::GetValueText(DBORDINAL ordinal) const
{
    if (ordinal == 0 || ordinal > m_columns.size())
        return wxString();
    const Column& column = m_columns[ordinal - 1];
    if (column.status != DBSTATUS_S_OK)
        return wxString();
    char buffer[64];
    switch (column.type)
    {
    case DBTYPE_WSTR:
        return Utf16ToString(column.text.c_str());
    case DBTYPE_I2:
        return wxString::Format(wxS("%d"), column.value.i2);
    case DBTYPE_I4:
        return wxString::Format(wxS("%d"), column.value.i4);
    case DBTYPE_I8:
        return wxString::Format(wxS("%lld"), static_cast<long long>(column.value.i8));
    case DBTYPE_R8:
        std::snprintf(buffer, sizeof buffer, "%.15g", column.value.r8);
        return wxString::FromAscii(buffer);
    case DBTYPE_CY: {
        // The magnitude is negated in unsigned arithmetic so even the most negative int64 has one;
        // -12345 ten-thousandths prints as "-1.2345".
        const long long v = column.value.i8;
        const unsigned long long magnitude =
            v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", v < 0 ? "-" : "", magnitude / 10000, magnitude % 10000);
        return wxString::FromAscii(buffer);
    }
    case DBTYPE_DBTIMESTAMP: {
        const DBTIMESTAMP& t = column.value.timestamp;
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
        return wxString::FromAscii(buffer);
    }
    default:
        return wxString();
    }
}
