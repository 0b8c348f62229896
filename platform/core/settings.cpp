/*
 * Looks up the environment variable VARNHOLT_<name>; when it is unset or empty, the fallback is
 * returned.
 */
#include "core/settings.h"

#include <cstdlib>

wxString GetSetting(const wxString& name, const wxString& fallback)
{
    const wxString variable = wxS("VARNHOLT_") + name;
    const char* value = std::getenv(variable.utf8_str().data());
    if (!value || !*value)
        return fallback;
    return wxString::FromUTF8(value);
}
