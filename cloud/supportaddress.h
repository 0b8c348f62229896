/**
 * @file supportaddress.h
 * @brief The maker's support address, to which notices and change requests are mailed.
 */
#pragma once

#include <wx/string.h>

/// The address used when the setting VARNHOLT_SUPPORT_MAIL is not set.
inline constexpr const char* kDefaultSupportMailAddress = "support@varnholt.example";

/**
 * @brief The maker's support address.
 * @return the setting VARNHOLT_SUPPORT_MAIL, or kDefaultSupportMailAddress
 */
wxString GetSupportMailAddress();
