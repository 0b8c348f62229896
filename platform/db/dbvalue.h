/**
 * @file dbvalue.h
 * @brief A value bound to a parameter marker ("?") of a statement.
 *
 * Values from outside the program (workbook cells, CSV fields, texts a user typed) are bound,
 * never formatted into statement text. How each kind is stored:
 * - integer: SQLite integer; double: SQLite real; text: UTF-8 text, exactly as given;
 * - currency (count of ten-thousandths): the amount in units as a real (12.5 for 125000);
 * - date (OLE date): ISO-8601 text, "YYYY-MM-DD" at midnight, else "YYYY-MM-DD HH:MM:SS";
 * - null: SQL NULL.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <wx/string.h>

#include "db/oledbtypes.h"

/// One bound value. A plain value class.
class CDBValue
{
public:
    /// The kinds of value.
    enum class Kind
    {
        Null,
        Integer,
        Double,
        Text,
        Currency,
        Date
    };

    /// @brief A null value.
    CDBValue() = default;
    /// @brief An integer.
    CDBValue(int value) : m_kind(Kind::Integer), m_value(static_cast<std::int64_t>(value)) {}
    /// @brief An integer.
    CDBValue(std::int64_t value) : m_kind(Kind::Integer), m_value(value) {}
    /// @brief A double.
    CDBValue(double value) : m_kind(Kind::Double), m_value(value) {}
    /// @brief A text.
    CDBValue(const wxString& value);
    /// @brief A text.
    CDBValue(const wchar_t* value) : CDBValue(wxString(value)) {}
    /// @brief A text given as UTF-8 (text that is not valid UTF-8 is the empty text).
    CDBValue(const char* value) : CDBValue(wxString::FromUTF8(value)) {}

    /// @return a text given as UTF-16 (an unpaired surrogate stands as U+FFFD)
    static CDBValue Utf16(std::u16string_view text);

    /// @return a text given as valid UTF-8, bound as it is (the caller has checked it)
    static CDBValue Utf8(std::string text);

    /// @return a null value.
    static CDBValue Null() { return CDBValue(); }

    /// @return a currency value from its count of ten-thousandths.
    static CDBValue Currency(std::int64_t tenThousandths);

    /// @return a date value from an OLE date.
    static CDBValue Date(DATE oleDate);

    /// @return the kind of value.
    Kind GetKind() const { return m_kind; }

    /// @return the integer, or the currency's count of ten-thousandths.
    std::int64_t GetInteger() const;
    /// @return the double, or the OLE date.
    double GetDouble() const;
    /// @return the text as UTF-8, as it is bound (empty for other kinds).
    const std::string& GetUtf8() const;

private:
    Kind m_kind = Kind::Null;
    // Texts are kept as they are bound: a statement run for every row of a table converts
    // each text once, and a short text needs no allocation.
    std::variant<std::monostate, std::int64_t, double, std::string> m_value;
};
