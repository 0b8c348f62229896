/**
 * @file resourceitems.h
 * @brief Icons and strings of res/, by their numbers.
 *
 * The resources are compiled into the program and loaded into wxXmlResource at start, so
 * nothing is looked up in the working folder.
 */
#pragma once

#include <wx/icon.h>
#include <wx/string.h>

/// Side of the small icon images in pixels.
constexpr int kSmallIconPx = 16;
/// Side of the big icon images in pixels.
constexpr int kBigIconPx = 32;

/**
 * @brief An icon image of res/.
 * @param[in] id the icon's number (IDR_MAINFRAME, IDI_SMALL_ICON, ...)
 * @param[in] sizePx kSmallIconPx or kBigIconPx
 * @return the icon; not Ok() when there is none of that number and size
 */
wxIcon LoadIconResource(int id, int sizePx);

/**
 * @brief A string of the string table.
 * @param[in] id the string's number
 * @return the text; empty when the table has none of that number
 */
wxString LoadResourceString(int id);
