/**
 * @file operationdeadline.h
 * @brief One deadline for all the network requests of one user-visible operation.
 *
 * An operation (an exchange upload with its chained requests, a send, a download) makes a
 * COperationDeadline on its stack; every network client asks RemainingMs() before and during
 * each request and fails the request once the time is up, so the operation gives its normal
 * failure result. A deadline made inside another keeps the earlier end.
 *
 * A transfer that keeps moving (a blob going up or down on a slow line) is bounded by its stall
 * limit, not by the operation's time: while a CPause lives the deadlines of the thread stand
 * still, so the requests after the transfer get the time that was left before it.
 *
 * Thread rule: a deadline belongs to the thread that made it and covers only that thread's calls.
 */
#pragma once

#include <chrono>
#include <optional>

/// The deadline of the calling thread's current operation (RAII).
class COperationDeadline
{
public:
    using Clock = std::chrono::steady_clock;

    /**
     * @param[in] budget the whole time the operation may take
     * @param[in] cleanupReserve the last part of @p budget, kept for the clean-up of a failed
     *            operation: requests see the deadline @p cleanupReserve earlier until EnterCleanup
     */
    explicit COperationDeadline(std::chrono::milliseconds budget,
                                std::chrono::milliseconds cleanupReserve = std::chrono::milliseconds(0));
    ~COperationDeadline();
    COperationDeadline(const COperationDeadline&) = delete;
    COperationDeadline& operator=(const COperationDeadline&) = delete;

    /// Stops the calling thread's deadlines while it lives (RAII); they go on from where they stood.
    class CPause
    {
    public:
        CPause();
        ~CPause();
        CPause(const CPause&) = delete;
        CPause& operator=(const CPause&) = delete;

    private:
        Clock::time_point m_start;
    };

    /// @brief From now on the requests may use the clean-up reserve too.
    void EnterCleanup() { m_inCleanup = true; }

    /**
     * @return milliseconds left for the calling thread's current operation (0 when its time is
     *         up), or nothing when no operation deadline is running on this thread
     */
    static std::optional<long> RemainingMs();

    /**
     * @brief A request's time limit under the current deadline.
     * @param[in] ownLimitMs the request's own limit
     * @return the smaller of @p ownLimitMs and RemainingMs()
     */
    static long LimitMs(long ownLimitMs);

private:
    COperationDeadline* m_outer;
    Clock::time_point m_end;
    Clock::time_point m_workEnd;
    bool m_inCleanup = false;
};
