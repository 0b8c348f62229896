/*
 * Turns one SQLite column value into the OLE DB type a binding asks for. Texts go straight to
 * ReadText; every other type first maps SQLite NULL to DBSTATUS_S_ISNULL. The integer and floating
 * types then share ColumnNumber, integers add a range check for their width in StoreInteger,
 * currency scales units to ten-thousandths, and dates take ISO text or an OLE date number. Results
 * are copied with memcpy, so the destination needs no alignment, and a failing status leaves it
 * unwritten.
 */
#include "db/detail/columnread.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/colecurrency.h"
#include "core/utf16.h"
#include "db/detail/valueconvert.h"

namespace vh::db::detail
{
namespace
{
std::string_view ColumnText(sqlite3_value* column)
{
    // The text is fetched before its byte count, so the count is that of the UTF-8 form; a null
    // pointer gives an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(column))) : std::string_view();
}

// The column as a double, for the numeric bindings; false when it is no number.
bool ColumnNumber(sqlite3_value* column, int storage, double& number, long long& integer, bool& isInteger)
{
    isInteger = false;
    if (storage == SQLITE_INTEGER)
    {
        integer = sqlite3_value_int64(column);
        number = static_cast<double>(integer);
        isInteger = true;
        return true;
    }
    if (storage == SQLITE_FLOAT)
    {
        number = sqlite3_value_double(column);
        return std::isfinite(number);
    }
    // Text counts only when ParseDouble takes it and the result is finite; a blob is never a
    // number.
    if (storage == SQLITE_TEXT)
        return ParseDouble(ColumnText(column), number) && std::isfinite(number);
    return false;
}

template <class T>
DBSTATUS StoreInteger(sqlite3_value* column, int storage, void* value)
{
    double number = 0;
    long long integer = 0;
    bool isInteger = false;
    if (!ColumnNumber(column, storage, number, integer, isInteger))
        return DBSTATUS_E_CANTCONVERTVALUE;
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. For std::int16_t the test
    // rejects values below -32768 and from 32768 up, so 32767.6, rounded to 32768, overflows; the
    // check is made on the double, before any cast that could not hold it.
    if (!isInteger)
    {
        // Half to even, as OLE's conversions round.
        number = std::nearbyint(number);
        // -min is a power of two, exact as a double, one past the largest value.
        if (number < static_cast<double>(std::numeric_limits<T>::min()) ||
            number >= -static_cast<double>(std::numeric_limits<T>::min()))
            return DBSTATUS_E_DATAOVERFLOW;
        integer = static_cast<long long>(number);
    }
    // Integers stored as such are checked here: 40000 into DBTYPE_I2 overflows.
    if (integer < static_cast<long long>(std::numeric_limits<T>::min()) ||
        integer > static_cast<long long>(std::numeric_limits<T>::max()))
        return DBSTATUS_E_DATAOVERFLOW;
    const T result = static_cast<T>(integer);
    std::memcpy(value, &result, sizeof result);
    return DBSTATUS_S_OK;
}
} // namespace

DBSTATUS ReadColumn(sqlite3_value* column, DBTYPE type, std::size_t width, void* value)
{
    if (type == DBTYPE_WSTR)
        return ReadText(column, static_cast<char16_t*>(value), width);
    const int storage = sqlite3_value_type(column);
    if (storage == SQLITE_NULL)
        return DBSTATUS_S_ISNULL;
    switch (type)
    {
    case DBTYPE_I4:
        return StoreInteger<std::int32_t>(column, storage, value);
    case DBTYPE_I2:
        return StoreInteger<std::int16_t>(column, storage, value);
    case DBTYPE_I8:
        return StoreInteger<std::int64_t>(column, storage, value);
    case DBTYPE_R8:
    case DBTYPE_R4: {
        double number = 0;
        long long integer = 0;
        bool isInteger = false;
        if (!ColumnNumber(column, storage, number, integer, isInteger))
            return DBSTATUS_E_CANTCONVERTVALUE;
        if (type == DBTYPE_R4)
        {
            const auto single = static_cast<float>(number);
            std::memcpy(value, &single, sizeof single);
        }
        else
        {
            std::memcpy(value, &number, sizeof number);
        }
        return DBSTATUS_S_OK;
    }
    case DBTYPE_CY: {
        std::int64_t tenThousandths = 0;
        if (storage == SQLITE_INTEGER)
        {
            // Whole units times 10000, so 12 gives 120000. The limit is the int64 range divided by
            // 10000, 922337203685477 units, so the product cannot overflow.
            const long long units = sqlite3_value_int64(column);
            if (units > std::numeric_limits<std::int64_t>::max() / 10000 ||
                units < std::numeric_limits<std::int64_t>::min() / 10000)
                return DBSTATUS_E_DATAOVERFLOW;
            tenThousandths = units * 10000;
        }
        else if (storage == SQLITE_FLOAT)
        {
            const double units = sqlite3_value_double(column);
            // Non-finite values and magnitudes of 9.2e14 units or more are refused before
            // COleCurrency::FromDouble converts them.
            if (!std::isfinite(units) || std::fabs(units) >= 9.2e14)
                return DBSTATUS_E_DATAOVERFLOW;
            tenThousandths = COleCurrency::FromDouble(units).GetTenThousandths();
        }
        else if (storage == SQLITE_TEXT)
        {
            if (!ParseCurrency(ColumnText(column), tenThousandths))
                return DBSTATUS_E_CANTCONVERTVALUE;
        }
        else
        {
            return DBSTATUS_E_CANTCONVERTVALUE;
        }
        std::memcpy(value, &tenThousandths, sizeof tenThousandths);
        return DBSTATUS_S_OK;
    }
    case DBTYPE_DATE:
        if (storage == SQLITE_TEXT)
        {
            // The usual form of a stored date: no broken-down copy is made of it.
            DATE date = 0;
            if (!ParseIsoOleDate(ColumnText(column), date))
                return DBSTATUS_E_CANTCONVERTVALUE;
            std::memcpy(value, &date, sizeof date);
            return DBSTATUS_S_OK;
        }
        // Only non-text dates fall through, so the text branch below serves DBTYPE_DBTIMESTAMP
        // alone.
        [[fallthrough]];
    case DBTYPE_DBTIMESTAMP: {
        DBTIMESTAMP timestamp;
        DATE date = 0;
        if (storage == SQLITE_TEXT)
        {
            if (!ParseIsoDateTime(ColumnText(column), timestamp, date))
                return DBSTATUS_E_CANTCONVERTVALUE;
        }
        else if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
        {
            // A number in a date column is taken as an OLE date.
            date = sqlite3_value_double(column);
            // Written as a negated and, so NaN also fails; an accepted number yields both the OLE
            // date and the broken-down timestamp.
            if (!(date >= -657434.0 && date < 2958466.0))
                return DBSTATUS_E_DATAOVERFLOW;
            timestamp = TimestampFromOleDate(date);
        }
        else
        {
            return DBSTATUS_E_CANTCONVERTVALUE;
        }
        if (type == DBTYPE_DATE)
            std::memcpy(value, &date, sizeof date);
        else
            std::memcpy(value, &timestamp, sizeof timestamp);
        return DBSTATUS_S_OK;
    }
    default:
        // Any other requested type is refused without touching the buffer.
        return DBSTATUS_E_CANTCONVERTVALUE;
    }
}
} // namespace vh::db::detail
