/**
 * @file curlhandles.h
 * @brief libcurl's global set-up and the RAII owners of its handles, for the storage client and
 *        the FTP and SMTP clients.
 *
 * libcurl must be set up once per process before its first handle, and that set-up is not safe
 * to run twice at once: every handle of the program is made here, after the one set-up. The
 * header declares libcurl's handle types itself, so that it does not pull in libcurl's headers.
 *
 * Thread rule: any thread may make handles and lists; each one is then used by one thread.
 */
#pragma once

#include <memory>

// As <curl/curl.h> declares them.
typedef void CURL;
struct curl_slist;

namespace vh::curl
{
/// Cleans up an easy handle; that closes its cached connections (an FTP one with QUIT).
struct CurlEasyDeleter
{
    void operator()(CURL* handle) const noexcept;
};
/// Frees a whole string list.
struct CurlSlistDeleter
{
    void operator()(curl_slist* list) const noexcept;
};

/// An easy handle. Not copyable; moves cheaply.
using unique_CURL = std::unique_ptr<CURL, CurlEasyDeleter>;
/// A string list handed to a list option (request headers, quote commands, recipients).
using unique_curl_slist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

/// @brief Sets libcurl up for the process, once; later calls return at once.
void GlobalInit();

/**
 * @brief Makes a new easy handle after the one global set-up.
 * @return the handle, empty when libcurl cannot make one
 */
unique_CURL TryMakeEasyHandle() noexcept;

/**
 * @brief Makes a new easy handle after the one global set-up.
 * @return the handle, never empty
 * @throw std::runtime_error when libcurl cannot make one
 */
unique_CURL MakeEasyHandle();

/**
 * @brief Appends a copy of @p text to @p list, keeping ownership in the owner.
 * @return false, with @p list unchanged, when libcurl cannot allocate
 */
bool TryAppendToList(unique_curl_slist& list, const char* text) noexcept;

/**
 * @brief Appends a copy of @p text to @p list, keeping ownership in the owner.
 * @throw std::bad_alloc when libcurl cannot allocate
 */
void AppendToList(unique_curl_slist& list, const char* text);
} // namespace vh::curl
