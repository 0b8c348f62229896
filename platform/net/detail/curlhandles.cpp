#include "net/detail/curlhandles.h"

#include <mutex>
#include <new>
#include <stdexcept>

namespace vh::net::detail
{
unique_CURL MakeEasyHandle()
{
    // curl_global_init is not thread-safe in older releases; run it once for the process.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    unique_CURL handle(curl_easy_init());
    if (!handle)
        throw std::runtime_error("libcurl could not create an easy handle");
    return handle;
}

void AppendToList(unique_curl_slist& list, const char* text)
{
    curl_slist* longer = curl_slist_append(list.get(), text);
    if (!longer)
        throw std::bad_alloc();
    list.release();
    list.reset(longer);
}
} // namespace vh::net::detail
