/**
 * @file settings.h
 * @brief Settings: the servers, accounts, limits and files that a site or a test may change.
 *
 * Each setting is an environment variable named VARNHOLT_<NAME>; the README lists them. A setting
 * that is not set (or set to the empty text) gives the caller's default: the value the
 * workstations and their peers use in production, so files and peers keep working unchanged.
 */
#pragma once

#include <wx/string.h>

/**
 * @brief Reads a setting.
 * @param[in] name the setting's name without the VARNHOLT_ prefix, e.g. "STORAGE_ENDPOINT"
 * @param[in] fallback the value when the setting is not set or empty
 * @return the setting's value (UTF-8 decoded) or @p fallback
 */
wxString GetSetting(const wxString& name, const wxString& fallback = wxString());
