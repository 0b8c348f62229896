/*
 * Computes the string-to-sign from the request as it stands, adds Authorization as SharedKey
 * account:signature and passes it on; Authorization itself is not signed.
 */
#include "rest/detail/sharedkeypolicy.h"

#include "rest/detail/sharedkeysigning.h"
#include "rest/storagecredential.h"

namespace vh::rest::detail
{
CHttpResponse CSharedKeyPolicy::Send(CHttpRequest& request, const CNextHttpPolicy& next) const
{
    const std::string stringToSign = GetSharedKeyStringToSign(m_service, request, m_credential->AccountName());
    request.SetHeader("Authorization",
                      "SharedKey " + m_credential->AccountName() + ":" + m_credential->Sign(stringToSign));
    return next.Send(request);
}
} // namespace vh::rest::detail
