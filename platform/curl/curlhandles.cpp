#include "curl/curlhandles.h"

#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>

#include <curl/curl.h>

namespace vh::curl
{
void CurlEasyDeleter::operator()(CURL* handle) const noexcept
{
    curl_easy_cleanup(handle);
}

void CurlSlistDeleter::operator()(curl_slist* list) const noexcept
{
    curl_slist_free_all(list);
}

void GlobalInit()
{
    // curl_global_init is not thread-safe in older releases; run it once for the process.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

unique_CURL TryMakeEasyHandle() noexcept
{
    try
    {
        GlobalInit();
    }
    catch (const std::system_error&)
    {
        return unique_CURL(); // call_once could not run: no handle either
    }
    return unique_CURL(curl_easy_init());
}

unique_CURL MakeEasyHandle()
{
    unique_CURL handle = TryMakeEasyHandle();
    if (!handle)
        throw std::runtime_error("libcurl could not create an easy handle");
    return handle;
}

bool TryAppendToList(unique_curl_slist& list, const char* text) noexcept
{
    curl_slist* longer = curl_slist_append(list.get(), text);
    if (!longer)
        return false;
    // The head is the one passed in (or the first item of an empty list): hand it over, free nothing.
    list.release();
    list.reset(longer);
    return true;
}

void AppendToList(unique_curl_slist& list, const char* text)
{
    if (!TryAppendToList(list, text))
        throw std::bad_alloc();
}
} // namespace vh::curl
