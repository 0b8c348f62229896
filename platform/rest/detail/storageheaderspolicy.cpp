/*
 * Stamps each request with the current GMT date and the service version; both are signed x-ms
 * headers, so this must run before signing.
 */
#include "rest/detail/storageheaderspolicy.h"

#include <ctime>

#include "core/rfc1123date.h"

namespace vh::rest::detail
{
CHttpResponse CStorageHeadersPolicy::Send(CHttpRequest& request, const CNextHttpPolicy& next) const
{
    request.SetHeader("x-ms-date", FormatRfc1123Date(static_cast<long long>(std::time(nullptr)), ERfc1123Zone::Gmt));
    request.SetHeader("x-ms-version", m_serviceVersion);
    return next.Send(request);
}
} // namespace vh::rest::detail
