/*
 * Keeps a per-thread stack of deadlines linked through m_outer, with t_current on top. RemainingMs
 * and LimitMs read only the top, while a CPause moves every deadline on the stack.
 */
#include "core/operationdeadline.h"

#include <algorithm>

namespace
{
thread_local COperationDeadline* t_current = nullptr;
} // namespace

COperationDeadline::COperationDeadline(std::chrono::milliseconds budget, std::chrono::milliseconds cleanupReserve)
    : m_outer(t_current)
{
    const Clock::time_point now = Clock::now();
    m_end = now + budget;
    // The reserve is capped at the budget; e.g. a 60 s budget with a 10 s reserve gives a work end
    // at now+50 s.
    m_workEnd = m_end - std::min(cleanupReserve, budget);
    if (m_outer)
    {
        // An inner operation never outlives the one it is part of.
        const Clock::time_point outerEnd = m_outer->m_inCleanup ? m_outer->m_end : m_outer->m_workEnd;
        m_end = std::min(m_end, outerEnd);
        m_workEnd = std::min(m_workEnd, outerEnd);
    }
    t_current = this;
}

COperationDeadline::~COperationDeadline()
{
    // Deadlines must end in the reverse order they were made, as stack objects do.
    t_current = m_outer;
}

COperationDeadline::CPause::CPause() : m_start(Clock::now()) {}

COperationDeadline::CPause::~CPause()
{
    const Clock::duration paused = Clock::now() - m_start;
    // Inner and outer deadlines all move by the paused time, so their order stays as it was.
    for (COperationDeadline* deadline = t_current; deadline; deadline = deadline->m_outer)
    {
        deadline->m_end += paused;
        deadline->m_workEnd += paused;
    }
}

std::optional<long> COperationDeadline::RemainingMs()
{
    if (!t_current)
        return std::nullopt;
    const Clock::time_point end = t_current->m_inCleanup ? t_current->m_end : t_current->m_workEnd;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<long>(left) : 0L;
}

long COperationDeadline::LimitMs(long ownLimitMs)
{
    const std::optional<long> left = RemainingMs();
    return left ? std::min(ownLimitMs, *left) : ownLimitMs;
}
