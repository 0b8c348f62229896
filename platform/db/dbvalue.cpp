/*
 * Builds bound values: every text is converted to UTF-8 once, when the value is made, and Currency
 * and Date reuse the integer and double constructors and then relabel the kind. The getters read
 * whichever number is stored.
 */
#include "db/dbvalue.h"

#include "core/utf16.h"

CDBValue::CDBValue(const wxString& value) : m_kind(Kind::Text), m_value(std::string())
{
    AppendWideAsUtf8(std::wstring_view(value.wx_str(), value.length()), std::get<std::string>(m_value));
}

CDBValue CDBValue::Utf16(std::u16string_view text)
{
    CDBValue value;
    value.m_kind = Kind::Text;
    AppendUtf16AsUtf8(text, value.m_value.emplace<std::string>());
    return value;
}

CDBValue CDBValue::Utf8(std::string text)
{
    CDBValue value;
    value.m_kind = Kind::Text;
    value.m_value = std::move(text);
    return value;
}

CDBValue CDBValue::Currency(std::int64_t tenThousandths)
{
    CDBValue value(tenThousandths);
    value.m_kind = Kind::Currency;
    return value;
}

CDBValue CDBValue::Date(DATE oleDate)
{
    CDBValue value(oleDate);
    value.m_kind = Kind::Date;
    return value;
}

std::int64_t CDBValue::GetInteger() const
{
    if (const auto* integer = std::get_if<std::int64_t>(&m_value))
        return *integer;
    if (const auto* real = std::get_if<double>(&m_value))
        return static_cast<std::int64_t>(*real);
    return 0;
}

double CDBValue::GetDouble() const
{
    if (const auto* real = std::get_if<double>(&m_value))
        return *real;
    if (const auto* integer = std::get_if<std::int64_t>(&m_value))
        return static_cast<double>(*integer);
    return 0.0;
}

const std::string& CDBValue::GetUtf8() const
{
    // A static empty string keeps the returned reference valid for a non-text value.
    static const std::string empty;
    if (const auto* text = std::get_if<std::string>(&m_value))
        return *text;
    return empty;
}
