/**
 * @file pythonrunner.h
 * @brief Runs a Python script with the test interpreter (VARNHOLT_TEST_PYTHON, Debian's python3
 *        with openpyxl, pyftpdlib and aiosmtpd) and collects what it printed.
 */
#pragma once

#include <string>
#include <vector>

/// What a script run gave.
struct PythonResult
{
    /// The exit code; -1 when the interpreter could not be started or was killed (time-out, signal).
    int exitCode = -1;
    /// Everything the script wrote to standard output.
    std::string output;
    /// Everything the script wrote to standard error.
    std::string errors;
};

/**
 * @brief Runs @p script (the program text, as with `python3 -c`) with @p args as sys.argv[1:].
 * @param[in] script the Python program text
 * @param[in] args the arguments, passed as they are (no shell)
 * @param[in] timeoutSeconds the script is killed after this long and the result is -1
 * @return the exit code and the two outputs
 */
PythonResult RunPython(const std::string& script, const std::vector<std::string>& args = {}, int timeoutSeconds = 120);
