#include "rest/detail/curltransport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "core/operationdeadline.h"
#include "rest/detail/storageexception.h"

namespace vh::rest::detail
{
namespace
{
struct CurlDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using unique_CURL = std::unique_ptr<CURL, CurlDeleter>;

struct SlistDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using unique_curl_slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using unique_FILE = std::unique_ptr<std::FILE, FileCloser>;

/// Error bodies are short; more than this is not kept in memory.
constexpr std::size_t MaxErrorBodyBytes = 1 << 20;

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// What the write callback needs to know where the body goes.
struct BodySink
{
    CURL* handle = nullptr;
    CHttpResponse* response = nullptr;
    std::FILE* file = nullptr; // success bodies go here when set
    bool fileFailed = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    if (sink->file && status >= 200 && status < 300)
    {
        if (std::fwrite(data, 1, bytes, sink->file) != bytes)
        {
            sink->fileFailed = true;
            return 0; // aborts the transfer
        }
        return bytes;
    }
    if (sink->response->Body.size() + bytes <= MaxErrorBodyBytes || !sink->file)
        sink->response->Body.append(data, bytes);
    return bytes;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* user)
{
    auto* response = static_cast<CHttpResponse*>(user);
    const size_t bytes = size * count;
    std::string line(data, bytes);
    // A new status line (after 100 Continue or similar) starts a new header block.
    if (line.rfind("HTTP/", 0) == 0)
    {
        response->Headers.clear();
        return bytes;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return bytes;
    std::string name = line.substr(0, colon);
    for (auto& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t\r\n");
    value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    response->Headers[name] = value;
    return bytes;
}

size_t ReadBody(char* buffer, size_t size, size_t count, void* user)
{
    return std::fread(buffer, 1, size * count, static_cast<std::FILE*>(user));
}

/// The peer spoke TLS but its certificate or host name could not be verified.
bool IsVerificationFailure(CURLcode code)
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_ISSUER_ERROR ||
           code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

void Check(CURLcode code, const char* what)
{
    if (code != CURLE_OK)
        throw CStorageException("ClientError",
                                std::string("cannot set up the request (") + what + "): " + curl_easy_strerror(code));
}
} // namespace

CCurlTransport::CCurlTransport(CCurlTransportOptions options) : m_options(options)
{
    GlobalInit();
}

CHttpResponse CCurlTransport::Send(const CHttpRequest& request)
{
    unique_CURL handle(curl_easy_init());
    if (!handle)
        throw CStorageException("TransportError", "cannot create a curl handle");
    CURL* curl = handle.get();
    CHttpResponse response;
    char errorText[CURL_ERROR_SIZE] = {};

    unique_curl_slist headers;
    for (const auto& [name, value] : request.Headers())
    {
        // curl sets Content-Length itself from the body it sends.
        if (name == "content-length")
            continue;
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* appended = curl_slist_append(headers.get(), line.c_str());
        if (!appended)
            throw CStorageException("ClientError", "out of memory");
        headers.release();
        headers.reset(appended);
    }
    // No "Expect: 100-continue" round trip, and no header that the signature does not cover.
    for (const char* suppressed : {"Expect:", "Accept:", "Content-Type:"})
    {
        if (request.Header(std::string(suppressed, std::string_view(suppressed).size() - 1)).empty())
        {
            curl_slist* appended = curl_slist_append(headers.get(), suppressed);
            if (!appended)
                throw CStorageException("ClientError", "out of memory");
            headers.release();
            headers.reset(appended);
        }
    }

    Check(curl_easy_setopt(curl, CURLOPT_URL, request.Url().c_str()), "URL");
    Check(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"), "protocols");
    Check(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L), "redirects");
    Check(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L), "signals");
    Check(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L), "peer verification");
    Check(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L), "host verification");
    // A private certificate authority (a local emulator behind TLS) replaces the system's store.
    if (!m_options.CaFile.empty())
        Check(curl_easy_setopt(curl, CURLOPT_CAINFO, m_options.CaFile.c_str()), "CA file");
    // The operation this request belongs to may have less time left than the request's own limit.
    const long timeoutMs = COperationDeadline::LimitMs(m_options.RequestTimeoutMs);
    if (timeoutMs <= 0)
        throw CStorageException("TransportError", "the operation ran out of time before this request");
    Check(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(m_options.ConnectTimeoutMs, timeoutMs)),
          "connect timeout");
    Check(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs), "timeout");
    Check(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L), "stall limit");
    Check(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_options.StallTimeoutSeconds), "stall time");
    Check(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText), "error buffer");
    Check(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get()), "headers");
    Check(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader), "header callback");
    Check(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response), "header data");

    unique_FILE bodyFile;
    if (!request.BodyFilePath().empty())
    {
        bodyFile.reset(std::fopen(request.BodyFilePath().c_str(), "rb"));
        if (!bodyFile)
            throw CStorageException("ClientError", "cannot open the file to upload: " + request.BodyFilePath());
        Check(curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L), "upload");
        Check(curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody), "read callback");
        Check(curl_easy_setopt(curl, CURLOPT_READDATA, bodyFile.get()), "read data");
        Check(curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.ContentLength())),
              "upload size");
        Check(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.Method().c_str()), "method");
    }
    else if (request.Method() == "GET")
        Check(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L), "method");
    else if (request.Method() == "HEAD")
        Check(curl_easy_setopt(curl, CURLOPT_NOBODY, 1L), "method");
    else
    {
        Check(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body().size())),
              "body size");
        Check(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body().data()), "body");
        Check(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.Method().c_str()), "method");
    }

    unique_FILE responseFile;
    if (!request.ResponseBodyFilePath().empty())
    {
        responseFile.reset(std::fopen(request.ResponseBodyFilePath().c_str(), "wb"));
        if (!responseFile)
            throw CStorageException("ClientError",
                                    "cannot create the download file: " + request.ResponseBodyFilePath());
    }
    BodySink sink{curl, &response, responseFile.get(), false};
    Check(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody), "write callback");
    Check(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink), "write data");

    const CURLcode code = curl_easy_perform(curl);
    if (sink.fileFailed)
        throw CStorageException("ClientError", "cannot write the download file: " + request.ResponseBodyFilePath());
    if (code != CURLE_OK)
    {
        const std::string detail = errorText[0] ? errorText : curl_easy_strerror(code);
        throw CStorageException(IsVerificationFailure(code) ? "TlsVerificationFailed" : "TransportError",
                                std::string(curl_easy_strerror(code)) + ": " + detail);
    }
    if (responseFile && std::fclose(responseFile.release()) != 0)
        throw CStorageException("ClientError", "cannot write the download file: " + request.ResponseBodyFilePath());
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.Status);
    return response;
}
} // namespace vh::rest::detail
