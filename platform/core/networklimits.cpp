/*
 * Reads each network time bound from its setting; a field whose setting is unusable keeps the
 * struct's default value.
 */
#include "core/networklimits.h"

#include "core/settings.h"

namespace
{
long SecondsSetting(const wxString& name, long fallback)
{
    long value = 0;
    const wxString text = GetSetting(name).Trim().Trim(false);
    // The text is trimmed at both ends first, so " 20 " gives 20, while "0", "-5" or "abc" give
    // the fallback.
    if (text.empty() || !text.ToLong(&value) || value <= 0)
        return fallback;
    return value;
}
} // namespace

CNetworkLimits CNetworkLimits::FromSettings()
{
    const CNetworkLimits defaults;
    CNetworkLimits limits;
    limits.ConnectSeconds = SecondsSetting(wxS("NET_CONNECT_SECONDS"), defaults.ConnectSeconds);
    limits.StallSeconds = SecondsSetting(wxS("NET_STALL_SECONDS"), defaults.StallSeconds);
    limits.ResponseSeconds = SecondsSetting(wxS("NET_RESPONSE_SECONDS"), defaults.ResponseSeconds);
    limits.OperationSeconds = SecondsSetting(wxS("NET_OPERATION_SECONDS"), defaults.OperationSeconds);
    return limits;
}
