/*
 * Reads the support address from settings, else the built-in default.
 */
#include "cloud/supportaddress.h"

#include "core/settings.h"

wxString GetSupportMailAddress()
{
    return GetSetting(wxS("SUPPORT_MAIL"), wxString::FromUTF8(kDefaultSupportMailAddress));
}
