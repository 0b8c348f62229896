#include "db/dbvalue.h"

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

const wxString& CDBValue::GetText() const
{
    static const wxString empty;
    if (const auto* text = std::get_if<wxString>(&m_value))
        return *text;
    return empty;
}
