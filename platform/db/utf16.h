/**
 * @file utf16.h
 * @brief Conversions between the layer's UTF-16 texts and wxString.
 */
#pragma once

#include <cstddef>

#include <wx/string.h>

/// @return the text of a terminated UTF-16 string (null gives the empty text).
wxString Utf16ToString(const char16_t* text);

/**
 * @brief Copies a text into a fixed UTF-16 buffer, cut to fit with its terminator.
 *
 * A surrogate pair is never split: when only its first half would fit, neither half is copied.
 * @param[in] text the text
 * @param[out] buffer the destination
 * @param[in] capacity the buffer's size in characters, terminator included (at least 1)
 * @return false when the text was cut
 */
bool StringToUtf16(const wxString& text, char16_t* buffer, std::size_t capacity);
