/**
 * @file childrun.h
 * @brief One run of the fault child (faultchild.cpp) in a folder of the test's, its standard
 *        output read line by line, its standard error kept in a file, killed when the test says.
 */
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

/// A running fault child; the destructor kills it if it still runs.
class CChildRun
{
public:
    using Clock = std::chrono::steady_clock;

    /**
     * @param[in] folder the child's current directory
     * @param[in] steps its command line (see faultchild.cpp)
     * @param[in] env variables set for the child only
     * @param[in] stderrPath file that receives its standard error; empty: /dev/null
     */
    CChildRun(const std::string& folder, const std::vector<std::string>& steps,
              const std::vector<std::pair<std::string, std::string>>& env = {}, const std::string& stderrPath = "");
    ~CChildRun();
    CChildRun(const CChildRun&) = delete;
    CChildRun& operator=(const CChildRun&) = delete;

    /// @return true once a line starting with @p prefix was printed; false when the child ended
    ///         or @p seconds passed first
    bool WaitForLine(const std::string& prefix, double seconds);

    /// @brief SIGKILL, then reaps the child.
    void Kill();

    /// @return the child's exit code once it ended by itself; -1 when it had to be killed after
    ///         @p seconds or was killed by a signal
    int Wait(double seconds);

    /// @return everything the child printed so far
    const std::string& Output() const { return m_output; }
    pid_t Pid() const { return m_pid; }
    /// @return when the child was started
    Clock::time_point Started() const { return m_started; }

private:
    /// Reads what is there, waiting up to @p milliseconds; false at end of output.
    bool ReadSome(int milliseconds);
    void Reap(bool block);

    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = -1;
    bool m_reaped = false;
    std::string m_output;
    Clock::time_point m_started;
};

/// @return the path of the fault child program
std::string FaultChildPath();
