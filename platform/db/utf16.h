/**
 * @file utf16.h
 * @brief The text of the layer's UTF-16 buffers as wxString.
 */
#pragma once

#include <wx/string.h>

/// @return the text of a terminated UTF-16 string (null gives the empty text).
wxString Utf16ToString(const char16_t* text);
