/**
 * @file workbookcells.h
 * @brief Cell conversions shared by the workbook writers and readers of CCostWorkbook.
 */
#pragma once

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <cstdint>
#include <limits>

#include <wx/string.h>

#include "core/coledatetime.h"
#include "core/utf16.h"
#include "costdata/fixedtext.h"
#include "xlsx/sheet.h"

namespace vh::costdata::detail
{

/// @return the text of a cell; an empty or missing cell is the empty text
inline wxString CellText(const Sheet& sheet, int row, int col)
{
    auto text = sheet.readStr(row, col);
    return text ? *text : wxString();
}

/// @return the text of a cell stripped of leading and trailing white space, at most @p limit
///         characters (a longer text is cut)
inline wxString CellTrimmedText(const Sheet& sheet, int row, int col, std::size_t limit)
{
    wxString text = CellText(sheet, row, col);
    text.Trim(true).Trim(false);
    if (text.length() > limit)
        text.Truncate(limit);
    return text;
}

/// @return the text of a cell as it stands, at most @p limit characters
inline wxString CellRawText(const Sheet& sheet, int row, int col, std::size_t limit)
{
    wxString text = CellText(sheet, row, col);
    if (text.length() > limit)
        text.Truncate(limit);
    return text;
}

/**
 * @brief Puts the text of a cell into a record field as CellTrimmedText (@p trim) or CellRawText
 *        and the field's own cut give it, without a wxString: a reader of a long table takes
 *        four texts a row. Stripped of the white space that wxString::Trim strips (ASCII), at most
 *        @p limit characters, then cut to the field's units without splitting a pair.
 */
template <std::size_t N>
void ReadCellText(const Sheet& sheet, int row, int col, std::size_t limit, bool trim, CFixedText<N>& field)
{
    std::string_view text = sheet.readUtf8(row, col).value_or(std::string_view());
    if (text.find('\0') != std::string_view::npos)
    {
        // A text holding U+0000 keeps what follows it in the field, as a wxString gives it.
        field = trim ? CellTrimmedText(sheet, row, col, limit) : CellRawText(sheet, row, col, limit);
        return;
    }
    if (trim)
    {
        const auto blank = [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
    }
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < limit; ++characters)
    {
        const auto lead = static_cast<unsigned char>(text[end]);
        end += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    char16_t units[N];
    Utf8ToUtf16(text.substr(0, std::min(end, text.size())), units, N);
    field.AssignUnits(units, std::char_traits<char16_t>::length(units));
}

/**
 * @brief A number as an int32 field takes it: truncated toward zero. A value beyond the int32
 *        range gives the nearest end of the range, and a NaN gives 0.
 */
inline std::int32_t ToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (value <= kMin)
        return std::numeric_limits<std::int32_t>::min();
    if (value >= kMax)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

/// @return the int32 field that a number cell holds
inline std::int32_t CellInt(const Sheet& sheet, int row, int col)
{
    return ToInt32(sheet.readNum(row, col));
}

/// @return a record text as a wxString
template <std::size_t N>
wxString FieldText(const CFixedText<N>& field)
{
    return field.ToString();
}

/// @return a record text as the UTF-16 units it holds
template <std::size_t N>
std::u16string_view FieldUnits(const CFixedText<N>& field)
{
    return std::u16string_view(field.c_str(), field.Length());
}

/**
 * @brief A price record's date as its column shows it ("05/03/2024"; "-1/-1/-1" when the date is
 *        not valid), as FormatRecordDate gives it, made in @p buffer without a wxString: an export
 *        formats one per row.
 * @return the text, in @p buffer
 */
inline std::u16string_view FormatRecordDateUnits(const COleDateTime& date, char16_t (&buffer)[40])
{
    char text[40];
    char* at = text;
    if (date.GetStatus() != COleDateTime::valid)
    {
        std::memcpy(text, "-1/-1/-1", 8);
        at += 8;
    }
    else
    {
        const auto twoDigits = [&at](int value) {
            if (value >= 0 && value < 10)
                *at++ = '0';
            at = std::to_chars(at, at + 12, value).ptr;
        };
        twoDigits(date.GetDay());
        *at++ = '/';
        twoDigits(date.GetMonth());
        *at++ = '/';
        at = std::to_chars(at, at + 12, date.GetYear()).ptr;
    }
    const auto length = static_cast<std::size_t>(at - text);
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<char16_t>(text[i]);
    return std::u16string_view(buffer, length);
}

/// @return the stamp row's date: day, month and year without leading zeros ("5/3/2024")
inline wxString FormatStampDate(const COleDateTime& date)
{
    return wxString::Format("%d/%d/%d", date.GetDay(), date.GetMonth(), date.GetYear());
}

/// @return a price record's date as its column shows it ("05/03/2024"); -1/-1/-1 when the date
///         is not valid
inline wxString FormatRecordDate(const COleDateTime& date)
{
    if (date.GetStatus() != COleDateTime::valid)
        return "-1/-1/-1";
    return wxString::Format("%02d/%02d/%d", date.GetDay(), date.GetMonth(), date.GetYear());
}

} // namespace vh::costdata::detail
