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
    CDBValue(const wxString& value) : m_kind(Kind::Text), m_value(value) {}
    /// @brief A text, taken over.
    CDBValue(wxString&& value) : m_kind(Kind::Text), m_value(std::move(value)) {}
    /// @brief A text.
    CDBValue(const wchar_t* value) : m_kind(Kind::Text), m_value(wxString(value)) {}
    /// @brief A text given as UTF-8.
    CDBValue(const char* value) : m_kind(Kind::Text), m_value(wxString::FromUTF8(value)) {}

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
    /// @return the text (empty for other kinds).
    const wxString& GetText() const;

private:
    Kind m_kind = Kind::Null;
    std::variant<std::monostate, std::int64_t, double, wxString> m_value;
};
