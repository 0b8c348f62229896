/*
 * Walks a request through the policies by index, each step building the next CNextHttpPolicy, and
 * ends at the transport.
 */
#include "rest/detail/httppipeline.h"

#include "rest/detail/httptransport.h"

namespace vh::rest::detail
{
CHttpResponse CNextHttpPolicy::Send(CHttpRequest& request) const
{
    if (m_index >= m_policies.size())
        return m_transport.Send(request);
    return m_policies[m_index]->Send(request, CNextHttpPolicy(m_policies, m_index + 1, m_transport));
}
} // namespace vh::rest::detail
