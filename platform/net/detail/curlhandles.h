/**
 * @file curlhandles.h
 * @brief RAII owners of libcurl handles, private to the network clients.
 *
 * Only the .cpp files of this folder include this header; public headers keep libcurl out.
 */
#pragma once

#include <memory>

#include <curl/curl.h>

namespace vh::net::detail
{
struct CurlEasyDeleter
{
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct CurlSlistDeleter
{
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

/// An easy handle; cleanup closes its cached connections (an FTP one with QUIT).
using unique_CURL = std::unique_ptr<CURL, CurlEasyDeleter>;
/// A string list handed to a list option (quote commands, recipients).
using unique_curl_slist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

/**
 * @brief Makes a new easy handle after the one global initialisation of libcurl.
 * @return the handle, never null
 * @throw std::runtime_error when libcurl cannot make one
 */
unique_CURL MakeEasyHandle();

/**
 * @brief Appends @p text to @p list, keeping ownership in the RAII owner.
 * @throw std::bad_alloc when libcurl cannot allocate
 */
void AppendToList(unique_curl_slist& list, const char* text);
} // namespace vh::net::detail
