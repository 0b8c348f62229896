/**
 * @file httppipeline.h
 * @brief A chain of policies, each doing one job to a request, ending in the transport.
 */
#pragma once

#include <memory>
#include <vector>

#include "rest/detail/httprequest.h"
#include "rest/detail/httpresponse.h"

namespace vh::rest::detail
{
class CHttpTransport;
class CHttpPolicy;

/// The rest of the pipeline after one policy.
class CNextHttpPolicy
{
public:
    CNextHttpPolicy(const std::vector<std::unique_ptr<CHttpPolicy>>& policies, std::size_t index,
                    CHttpTransport& transport)
        : m_policies(policies), m_index(index), m_transport(transport)
    {
    }

    /// @brief Hands the request to the next policy, or to the transport after the last one.
    CHttpResponse Send(CHttpRequest& request) const;

private:
    const std::vector<std::unique_ptr<CHttpPolicy>>& m_policies;
    std::size_t m_index;
    CHttpTransport& m_transport;
};

/// One step of the pipeline.
class CHttpPolicy
{
public:
    virtual ~CHttpPolicy() = default;
    /// @brief Does this policy's job to @p request and passes it on through @p next.
    virtual CHttpResponse Send(CHttpRequest& request, const CNextHttpPolicy& next) const = 0;
};

/// The policies and the transport of one client. Stateless per call; thread-safe when its parts are.
class CHttpPipeline
{
public:
    CHttpPipeline(std::vector<std::unique_ptr<CHttpPolicy>> policies, std::shared_ptr<CHttpTransport> transport)
        : m_policies(std::move(policies)), m_transport(std::move(transport))
    {
    }

    /// @brief Runs the request through every policy and the transport.
    CHttpResponse Send(CHttpRequest& request) const
    {
        return CNextHttpPolicy(m_policies, 0, *m_transport).Send(request);
    }

private:
    std::vector<std::unique_ptr<CHttpPolicy>> m_policies;
    std::shared_ptr<CHttpTransport> m_transport;
};
} // namespace vh::rest::detail
