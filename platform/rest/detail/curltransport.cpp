#include "rest/detail/curltransport.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include <curl/curl.h>

#include "core/operationdeadline.h"
#include "core/uniquefile.h"
#include "curl/curlhandles.h"
#include "rest/detail/storageexception.h"

namespace vh::rest::detail
{
namespace
{
using vh::curl::unique_CURL;
using vh::curl::unique_curl_slist;

/// Error bodies are short; the rest of a longer one is left unread.
constexpr std::size_t MaxErrorBodyBytes = 1 << 20;

/// What the write callback needs to know where the body goes.
struct BodySink
{
    CURL* handle = nullptr;
    CHttpResponse* response = nullptr;
    std::FILE* file = nullptr; // success bodies go here when set
    std::uint64_t limit = 0;   // most bytes of a success body
    std::uint64_t received = 0;
    bool fileFailed = false;
    int fileErrno = 0;
    bool tooLarge = false;     // a success body passed the limit
    bool errorBodyCut = false; // an error body was read as far as it is needed
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300)
    {
        // The status and the first of the body tell the failure; the rest is left unread, so an
        // endless error answer ends too.
        if (sink->response->Body.size() + bytes > MaxErrorBodyBytes)
        {
            sink->errorBodyCut = true;
            return 0; // aborts the transfer
        }
        sink->response->Body.append(data, bytes);
        return bytes;
    }
    // Stopped at the first byte too many, or before the first when the answer announces more.
    curl_off_t announced = -1;
    curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (bytes > sink->limit - sink->received ||
        (announced > 0 && static_cast<std::uint64_t>(announced) > sink->limit))
    {
        sink->tooLarge = true;
        return 0;
    }
    sink->received += bytes;
    if (sink->file)
    {
        if (std::fwrite(data, 1, bytes, sink->file) != bytes)
        {
            sink->fileFailed = true;
            sink->fileErrno = errno;
            return 0;
        }
        return bytes;
    }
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

/// The stall limit: a transfer that moves fewer bytes than its seconds in the last stall limit's
/// worth of time (less than a byte a second) is abandoned. Measured over exactly that window, so
/// that a stop is noticed one limit after the last byte, whatever came before it.
struct StallWatch
{
    using Clock = std::chrono::steady_clock;

    StallWatch(CURL* handle, bool https, long seconds)
        : curl(handle),
          connectedInfo(https ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T),
          limit(std::chrono::seconds(seconds))
    {
        samples.push_back({Clock::now(), 0});
    }

    /// @return true when the transfer has stalled
    bool Check(curl_off_t moved)
    {
        const Clock::time_point now = Clock::now();
        // The connect limit bounds the time until the connection (and its TLS) stands.
        curl_off_t connected = 0;
        curl_easy_getinfo(curl, connectedInfo, &connected);
        if (connected == 0)
        {
            samples.assign(1, {now, moved});
            return false;
        }
        if (moved != samples.back().second)
            samples.push_back({now, moved});
        // Keep the last sample at or before the window's start, and those after it.
        while (samples.size() > 1 && samples[1].first <= now - limit)
            samples.pop_front();
        if (samples.front().first > now - limit)
            return false; // not a whole window yet
        stalled = moved - samples.front().second < std::chrono::duration_cast<std::chrono::seconds>(limit).count();
        return stalled;
    }

    CURL* curl;
    CURLINFO connectedInfo;
    Clock::duration limit;
    std::deque<std::pair<Clock::time_point, curl_off_t>> samples;
    bool stalled = false;
};

int WatchProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    return static_cast<StallWatch*>(user)->Check(downloaded + uploaded) ? 1 : 0;
}

/// The peer spoke TLS but its certificate or host name could not be verified.
bool IsVerificationFailure(CURLcode code)
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_ISSUER_ERROR ||
           code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

/// Why a request that curl ended with @p code got no answer.
StorageFailureKind FailureKind(CURL* curl, CURLcode code, bool stalled, bool https)
{
    if (stalled)
        return StorageFailureKind::Stalled;
    switch (code)
    {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return StorageFailureKind::Unreachable;
    case CURLE_SSL_CONNECT_ERROR:
        return StorageFailureKind::TlsFailed;
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(curl, https ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T, &connected);
        return connected == 0 ? StorageFailureKind::NoAnswer : StorageFailureKind::OutOfTime;
    }
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return StorageFailureKind::Dropped;
    case CURLE_READ_ERROR:
        return StorageFailureKind::LocalFile;
    default:
        return IsVerificationFailure(code) ? StorageFailureKind::TlsVerification : StorageFailureKind::Other;
    }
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
    vh::curl::GlobalInit();
}

CHttpResponse CCurlTransport::Send(const CHttpRequest& request)
{
    unique_CURL handle = vh::curl::TryMakeEasyHandle();
    if (!handle)
        throw CStorageException("TransportError", "cannot create a curl handle", StorageFailureKind::Other);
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
        if (!vh::curl::TryAppendToList(headers, line.c_str()))
            throw CStorageException("ClientError", "out of memory");
    }
    // No "Expect: 100-continue" round trip, and no header that the signature does not cover.
    for (const char* suppressed : {"Expect:", "Accept:", "Content-Type:"})
    {
        if (request.Header(std::string(suppressed, std::string_view(suppressed).size() - 1)).empty())
        {
            if (!vh::curl::TryAppendToList(headers, suppressed))
                throw CStorageException("ClientError", "out of memory");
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
        throw CStorageException("TransportError", "the operation ran out of time before this request",
                                StorageFailureKind::OutOfTime);
    // A file transfer that keeps moving may take as long as the line needs: the connect and stall
    // limits bound it, and its operation's deadline stands still meanwhile.
    const bool fileTransfer = !request.BodyFilePath().empty() || !request.ResponseBodyFilePath().empty();
    Check(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                           fileTransfer ? m_options.ConnectTimeoutMs : std::min(m_options.ConnectTimeoutMs, timeoutMs)),
          "connect timeout");
    Check(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, fileTransfer ? 0L : timeoutMs), "timeout");
    const bool https = request.Url().rfind("https:", 0) == 0;
    StallWatch stall(curl, https, m_options.StallTimeoutSeconds);
    Check(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, WatchProgress), "stall limit");
    Check(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stall), "stall data");
    Check(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L), "progress");
    Check(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText), "error buffer");
    Check(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get()), "headers");
    Check(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader), "header callback");
    Check(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response), "header data");

    unique_FILE bodyFile;
    if (!request.BodyFilePath().empty())
    {
        bodyFile = OpenFile(request.BodyFilePath().c_str(), "rb");
        if (!bodyFile)
            throw CStorageException("ClientError", "cannot open the file to upload: " + request.BodyFilePath(),
                                    StorageFailureKind::LocalFile);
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
        responseFile = OpenFile(request.ResponseBodyFilePath().c_str(), "wb");
        if (!responseFile)
            throw CStorageException("ClientError", "cannot create the download file: " + request.ResponseBodyFilePath(),
                                    LocalWriteFailure(errno));
    }
    BodySink sink;
    sink.handle = curl;
    sink.response = &response;
    sink.file = responseFile.get();
    sink.limit = responseFile ? m_options.MaxDownloadBytes : m_options.MaxResponseBytes;
    Check(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody), "write callback");
    Check(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink), "write data");

    CURLcode code = CURLE_OK;
    {
        std::optional<COperationDeadline::CPause> pause;
        if (fileTransfer)
            pause.emplace();
        code = curl_easy_perform(curl);
    }
    if (sink.fileFailed)
        throw CStorageException("ClientError",
                                "cannot write the download file: " + request.ResponseBodyFilePath() + ": " +
                                    std::strerror(sink.fileErrno),
                                LocalWriteFailure(sink.fileErrno));
    if (sink.tooLarge)
        throw CStorageException(ResponseTooLargeCode, TooLargeMessage(sink.limit));
    if (code != CURLE_OK && !sink.errorBodyCut)
    {
        const std::string detail = stall.stalled ? "less than a byte a second moved for " +
                                                       std::to_string(m_options.StallTimeoutSeconds) + " seconds"
                                   : errorText[0] ? errorText
                                                  : curl_easy_strerror(code);
        throw CStorageException(IsVerificationFailure(code) ? "TlsVerificationFailed" : "TransportError",
                                std::string(curl_easy_strerror(code)) + ": " + detail,
                                FailureKind(curl, code, stall.stalled, https));
    }
    if (responseFile && !CloseFile(responseFile))
        throw CStorageException("ClientError",
                                "cannot write the download file: " + request.ResponseBodyFilePath() + ": " +
                                    std::strerror(errno),
                                LocalWriteFailure(errno));
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.Status);
    return response;
}
} // namespace vh::rest::detail
