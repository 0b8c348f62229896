/**
 * @file xmltext.h
 * @brief Small text helpers shared by the part readers and writers: cell references, numbers,
 *        the workbook escapes of control characters, XML escaping and UTF-8 conversion.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <wx/string.h>

namespace vh::xlsx::detail
{

/// @brief Appends the letters of zero-based column @p col ("A", "AB", "XFD").
void AppendColumnName(std::string& out, std::uint32_t col);

/// A zero-based cell position.
struct CellRef
{
    std::uint32_t row;
    std::uint32_t col;
};

/// @return the position of a reference such as "B7", or nothing when it is not one inside the
///         sheet's limits
std::optional<CellRef> ParseCellRef(std::string_view ref);

/// @return the one-based row number in @p text as a zero-based row, or nothing when outside limits
std::optional<std::uint32_t> ParseRowNumber(std::string_view text);

/// @return the number spelled by @p text (C notation, white space around it allowed), or nothing
///         when it is not a finite number
std::optional<double> ParseNumber(std::string_view text);

/// @brief Appends the shortest decimal text that reads back as @p value.
void AppendNumber(std::string& out, double value);

/// @brief Replaces the workbook escapes _xHHHH_ in @p text by the characters they stand for.
void DecodeEscapes(std::string& text);

/// @brief Appends @p text escaped for element content, control characters as _xHHHH_.
void AppendEscapedText(std::string& out, std::string_view text);

/// @return whether a text needs xml:space="preserve" (white space at either end)
bool NeedsPreserve(std::string_view text);

/// @brief Appends "<outer><t>text</t></outer>": a cell's inline string (@p outer "is") or a
///        shared string entry ("si"), its elements with the namespace prefix @p prefix ("" or "x:").
void AppendTextElement(std::string& out, std::string_view prefix, std::string_view outer, std::string_view text);

/// @brief Appends @p text in UTF-8; characters that have none (lone surrogates) become U+FFFD.
void AppendUtf8(std::string& out, const wxString& text);

/// @return @p text in UTF-8 (see AppendUtf8)
std::string ToUtf8(const wxString& text);

/// @return the UTF-8 bytes @p text as a wxString (the bytes must be valid UTF-8)
wxString FromUtf8(std::string_view text);

} // namespace vh::xlsx::detail
