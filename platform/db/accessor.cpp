#include "db/accessor.h"

#include <cstring>

#include "db/detail/columnread.h"
#include "db/detail/connection.h"
#include "db/errorinfo.h"

namespace
{
// Size of the member that each binding type needs; 0 for types a static map cannot bind.
std::size_t MemberSize(const DBBinding& binding)
{
    switch (binding.type)
    {
    case DBTYPE_I2:
        return sizeof(std::int16_t);
    case DBTYPE_I4:
        return sizeof(std::int32_t);
    case DBTYPE_I8:
    case DBTYPE_CY:
        return sizeof(std::int64_t);
    case DBTYPE_R4:
        return sizeof(float);
    case DBTYPE_R8:
    case DBTYPE_DATE:
        return sizeof(double);
    case DBTYPE_DBTIMESTAMP:
        return sizeof(DBTIMESTAMP);
    case DBTYPE_WSTR:
        return binding.width * sizeof(char16_t);
    default:
        return 0;
    }
}

// Zero-fills a bound number: the usual sizes as single stores, not a library call per column.
void ClearMember(void* value, std::size_t size)
{
    switch (size)
    {
    case 2:
        std::memset(value, 0, 2);
        break;
    case 4:
        std::memset(value, 0, 4);
        break;
    case 8:
        std::memset(value, 0, 8);
        break;
    default:
        std::memset(value, 0, size);
        break;
    }
}
} // namespace

HRESULT vh::db::detail::CheckBindings(const CRowset& rowset, std::span<const DBBinding> bindings)
{
    const DBORDINAL columns = rowset.GetColumnCount();
    for (const DBBinding& binding : bindings)
    {
        if (binding.ordinal == 0 || binding.ordinal > columns)
            return RecordError(DB_E_BADORDINAL,
                               wxString::Format(wxS("Column %lu is bound but the rowset has %lu columns."),
                                                static_cast<unsigned long>(binding.ordinal),
                                                static_cast<unsigned long>(columns)),
                               kGuidIRowset);
        const std::size_t size = MemberSize(binding);
        if (size == 0 || size > binding.valueSize || (binding.type == DBTYPE_WSTR && binding.width == 0))
            return RecordError(E_INVALIDARG,
                               wxString::Format(wxS("The member bound to column %lu does not fit its type."),
                                                static_cast<unsigned long>(binding.ordinal)),
                               kGuidIRowset);
    }
    return S_OK;
}

HRESULT vh::db::detail::FetchBoundRow(const CRowset& rowset, std::span<const DBBinding> bindings, void* accessor)
{
    auto* base = static_cast<unsigned char*>(accessor);
    sqlite3_stmt* statement = rowset.GetHandle();
    HRESULT hr = S_OK;
    for (const DBBinding& binding : bindings)
    {
        void* value = base + binding.valueOffset;
        sqlite3_value* column = sqlite3_column_value(statement, static_cast<int>(binding.ordinal - 1));
        DBSTATUS status;
        // A text is written with its terminator, so only an empty text must be made for NULL;
        // clearing the rest of a wide buffer (up to 512 bytes a column) on every row would cost
        // more than reading the row.
        if (binding.type == DBTYPE_WSTR)
        {
            *static_cast<char16_t*>(value) = 0;
            status = ReadText(column, static_cast<char16_t*>(value), binding.width);
        }
        else
        {
            ClearMember(value, binding.valueSize);
            status = ReadColumn(column, binding.type, binding.width, value);
        }
        if (binding.statusOffset != DBBinding::kNoStatus)
            std::memcpy(base + binding.statusOffset, &status, sizeof status);
        if (status != DBSTATUS_S_OK && status != DBSTATUS_S_ISNULL)
            hr = DB_S_ERRORSOCCURRED;
    }
    return hr;
}
