/**
 * @file fuzz_assert.h
 * @brief What every fuzz target shares: a failed wxWidgets assertion or a broken property of the
 *        result aborts, so that libFuzzer counts it as a crash.
 */
#pragma once

#include <cstdio>
#include <cstdlib>

#include <wx/debug.h>

/// Installs the abort on a failed wxWidgets assertion; call from LLVMFuzzerInitialize.
inline void AbortOnWxAssert()
{
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) { std::abort(); });
}

/// Aborts with @p what when @p condition does not hold.
inline void FuzzCheck(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}
