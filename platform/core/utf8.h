/**
 * @file utf8.h
 * @brief The UTF-8 form of a code point and hexadecimal digits, shared by the text codecs of the
 *        workbook, data-access, storage and URL layers.
 */
#pragma once

#include <cstddef>
#include <string>

/**
 * @brief Writes the UTF-8 form of a code point.
 * @param[in] cp the code point (at most U+10FFFF; the caller replaces surrogates)
 * @param[out] out room for four bytes
 * @return the number of bytes written, 1 to 4
 */
std::size_t EncodeUtf8(char32_t cp, char* out) noexcept;

/// @brief Appends the UTF-8 form of @p cp to @p out.
void AppendCodePointUtf8(std::string& out, char32_t cp);

/// @return the value of a hexadecimal digit (either case), or -1 for any other character
int HexDigitValue(char c) noexcept;
