/*
 * Runs FTP operations on one libcurl easy handle owned by the Impl. LogonBytes checks the host and
 * credentials, makes the handle and performs a transfer-less request, so libcurl connects and logs
 * on. Each later operation fills an FtpRequest, and Impl::Perform sets every option from it, runs
 * the transfer and turns any failure into one code reported through FireError. Server replies from
 * 400 to 599 take precedence over libcurl's codes, which lets the MLSD-to-LIST fallback see the
 * server's answer. Impl::Trail relays each command and reply line, hiding the password and
 * catching the reply to DELE.
 */
#include "net/ftpsession.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/statvfs.h>

#include <curl/curl.h>

#include "core/filereplacement.h"
#include "core/operationdeadline.h"
#include "core/runtempdir.h"
#include "core/textcodec.h"
#include "core/uniquefile.h"
#include "curl/curlhandles.h"
#include "net/detail/ftplistparser.h"

namespace
{
using vh::net::detail::CFtpListParser;
using vh::curl::unique_CURL;
using vh::curl::unique_curl_slist;

// FTP replies that mean "command not implemented or not understood".
bool IsUnknownCommandReply(long reply)
{
    // Any reply in this set switches ListDirectory from MLSD to LIST, for example 502.
    return reply == 500 || reply == 501 || reply == 502 || reply == 504;
}

bool HasControlCharacter(const std::string& text)
{
    // Bytes below 0x20 and DEL are refused, since a CR or LF would end an FTP command line early
    // and start another.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Percent-encodes everything but unreserved characters and the folder separator.
std::string EncodePath(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path)
    {
        const auto c = static_cast<unsigned char>(ch);
        // For example, "a b#1.txt" becomes "a%20b%231.txt". The bytes of a UTF-8 name are encoded
        // one at a time.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
        {
            out += ch;
        }
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// Blanks and tabs at both ends, as a text setting's value is trimmed.
std::string TrimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string TrimTrailingSlashes(std::string path)
{
    // Keeps a lone '/': "/pub//" becomes "/pub" and "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A URL path for libcurl: "%2F" keeps an absolute path absolute (RFC 1738 paths are relative
// to the logon folder).
std::string UrlPath(const std::string& path)
{
    // For example, "/pub/x" becomes "%2Fpub/x", while "pub/x" stays relative to the logon folder.
    if (!path.empty() && path.front() == '/')
        return "%2F" + EncodePath(path.substr(1));
    return EncodePath(path);
}

size_t AppendToString(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    // Returning less than size * count would make libcurl stop the transfer, so every byte offered
    // is appended and reported as taken.
    return size * count;
}

/// Whether the file system holding @p path has no block left for an ordinary user.
bool IsDiskFull(const std::string& path)
{
    struct statvfs disk {};
    return ::statvfs(path.c_str(), &disk) == 0 && disk.f_bavail == 0;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file)
{
    // Returns the bytes written. A short write makes libcurl end the download with
    // CURLE_WRITE_ERROR, which DownloadBytes checks.
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

size_t ReadFromFile(char* data, size_t size, size_t count, void* file)
{
    auto* stream = static_cast<std::FILE*>(file);
    const size_t got = std::fread(data, size, count, stream);
    // Zero with no stream error means end of file. A read error aborts the upload instead of
    // ending it as though the file were complete.
    if (got == 0 && std::ferror(stream))
        return CURL_READFUNC_ABORT;
    return got;
}
} // namespace

/// What one operation sets on the handle; every field has the neutral value by default.
struct FtpRequest
{
    std::string urlPath;              ///< encoded path after "ftp://host/"
    bool noBody = false;              ///< no transfer: only the commands of the path (and quotes)
    const char* customList = nullptr; ///< MLSD in place of LIST
    curl_slist* quote = nullptr;      ///< commands sent before the path's CWD
    // When true the transfer runs in ASCII mode; otherwise it is binary.
    bool ascii = false;
    // The source of an upload; a non-null value makes the request an upload.
    std::FILE* upload = nullptr;
    // -1 leaves the size unknown to libcurl.
    long long uploadSize = -1;
    // The target file, used only when collect is null.
    std::FILE* download = nullptr;
    std::string* collect = nullptr; ///< listing data
};

// Holds the state behind CFtpSession: the handle, the logon data, the current remote folder, and
// the DELE reply that Trail fills in during a Perform.
struct CFtpSession::Impl
{
    explicit Impl(CFtpSession& owner) : owner(owner) {}

    CFtpSession& owner;
    unique_CURL handle;
    std::string host;
    std::string user;
    std::string password;
    std::string entryPath; // the logon folder as PWD named it
    CNetworkLimits limits;
    // This is the folder as callers set or see it. The byte form below, with trailing slashes
    // trimmed, is what Resolve and ListDirectory use.
    wxString remotePath;
    std::string remotePathBytes;
    // Stays set until the next logon, which clears it.
    bool useList = false; // the server did not know MLSD
    bool awaitingDeleteReply = false;
    long deleteReply = 0; // the reply to the last DELE, read off the trail
    // libcurl writes its detailed message here, and Perform clears it before each run.
    char errorText[CURL_ERROR_SIZE] = {};

    static int Trail(CURL*, curl_infotype type, char* data, size_t size, void* context);
    void SetOptions(const FtpRequest& request, long timeoutMs);
    int Perform(const FtpRequest& request);
    int Fail(int code, const wxString& description);
    std::string Resolve(const std::string& name) const;
};

int CFtpSession::Impl::Trail(CURL*, curl_infotype type, char* data, size_t size, void* context)
{
    // Only command and reply lines are relayed; data and libcurl's own info text are ignored.
    if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN)
        return 0;
    auto* self = static_cast<Impl*>(context);
    const auto direction = type == CURLINFO_HEADER_OUT ? FtpTrailDirection::Client : FtpTrailDirection::Server;
    std::string_view text(data, size);
    // One callback can carry several lines, so each line is handled on its own.
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (direction == FtpTrailDirection::Client && line.substr(0, 5) == "DELE ")
        {
            self->awaitingDeleteReply = true;
            self->deleteReply = 0;
        }
        else if (direction == FtpTrailDirection::Server && self->awaitingDeleteReply && line.size() >= 3 &&
                 (line.size() == 3 || line[3] == ' '))
        {
            self->deleteReply = std::atol(std::string(line.substr(0, 3)).c_str());
            self->awaitingDeleteReply = false;
        }
        wxString shown = DecodeWindowsText(line);
        // The password is the one secret of the dialogue: the trail never carries it.
        if (direction == FtpTrailDirection::Client && shown.Upper().StartsWith(wxS("PASS")))
            shown = wxS("PASS ****");
        self->owner.FirePITrail(direction, shown);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return 0;
}

void CFtpSession::Impl::SetOptions(const FtpRequest& request, long timeoutMs)
{
    CURL* h = handle.get();
    // Every option is set on each call, including null and zero ones, because the handle keeps
    // options from the previous operation. Without this, a listing after a delete would resend the
    // quote command.
    const std::string url = "ftp://" + host + "/" + request.urlPath;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L); // feeds the trail callback, prints nothing itself
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Impl::Trail);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    // Connecting may not take longer than the budget of the whole operation.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, std::min(limits.ConnectSeconds * 1000, timeoutMs));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.ResponseSeconds);
    // With a limit of 1 byte per second, a transfer that moves less than that for StallSeconds is
    // aborted.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.StallSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    // One CWD per folder change keeps the command sequence short and predictable.
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // Missing remote folders are never created, so a wrong path fails instead.
    curl_easy_setopt(h, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    curl_easy_setopt(h, CURLOPT_NOBODY, request.noBody ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.customList);
    curl_easy_setopt(h, CURLOPT_QUOTE, request.quote);
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, request.ascii ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_UPLOAD, request.upload ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(h, CURLOPT_READDATA, request.upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.uploadSize));
    if (request.collect)
    {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendToString);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, request.collect);
    }
    else
    {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, request.download);
    }
}

int CFtpSession::Impl::Perform(const FtpRequest& request)
{
    // The timeout is cut to whatever COperationDeadline leaves. If nothing is left, the call fails
    // before any network work.
    const long timeoutMs = COperationDeadline::LimitMs(limits.OperationSeconds * 1000);
    if (timeoutMs <= 0)
        return Fail(kTimedOut, wxS("the operation ran out of time"));
    SetOptions(request, timeoutMs);
    errorText[0] = '\0';
    const CURLcode result = curl_easy_perform(handle.get());
    if (result == CURLE_OK)
        return 0;
    long reply = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &reply);
    // For example, an MLSD refused with 500 returns 500, which ListDirectory recognises. A failure
    // with no error reply, such as CURLE_COULDNT_CONNECT, returns the libcurl code (7).
    const int code = reply >= 400 && reply < 600 ? static_cast<int>(reply) : static_cast<int>(result);
    // libcurl's detailed message is preferred to the generic text of the code.
    const char* text = errorText[0] ? errorText : curl_easy_strerror(result);
    return Fail(code, wxString::FromUTF8(text));
}

int CFtpSession::Impl::Fail(int code, const wxString& description)
{
    // Each failure that passes through here also fires the error event.
    owner.FireError(code, description);
    return code;
}

std::string CFtpSession::Impl::Resolve(const std::string& name) const
{
    // For example, remote folder "/pub" and name "a.txt" give "/pub/a.txt". With no remote folder
    // set, the name stays relative to the logon folder.
    if (!name.empty() && name.front() == '/')
        return name;
    if (remotePathBytes.empty())
        return name;
    if (remotePathBytes.back() == '/')
        return remotePathBytes + name;
    return remotePathBytes + "/" + name;
}

CFtpSession::CFtpSession() : m_impl(std::make_unique<Impl>(*this)) {}

CFtpSession::~CFtpSession() = default;

void CFtpSession::SetLimits(const CNetworkLimits& limits)
{
    m_impl->limits = limits;
}

int CFtpSession::Logon(const wxString& host, const wxString& user, const wxString& password)
{
    // Only the host is stripped of whitespace; user and password are passed on as given.
    return LogonBytes(host.Strip(wxString::both).utf8_string(), user.utf8_string(), password.utf8_string());
}

int CFtpSession::LogonBytes(const std::string& host, const std::string& userText, const std::string& passwordText)
{
    // Any earlier connection is closed first, so a failed logon leaves the session logged off.
    Logoff();
    const std::string hostText = TrimBlanks(host);
    if (hostText.empty() || HasControlCharacter(hostText) || hostText.find_first_of("/@?# \\") != std::string::npos)
        return m_impl->Fail(kInvalidArgument, wxS("invalid server name"));
    if (HasControlCharacter(userText) || HasControlCharacter(passwordText))
        return m_impl->Fail(kInvalidArgument, wxS("user name or password holds a control character"));

    m_impl->handle = vh::curl::MakeEasyHandle();
    m_impl->host = hostText;
    m_impl->user = userText;
    m_impl->password = passwordText;
    // A new logon starts in the logon folder and tries MLSD again.
    m_impl->remotePath.clear();
    m_impl->remotePathBytes.clear();
    m_impl->useList = false;

    FtpRequest request;
    // An empty path with no body makes libcurl connect and log on without transferring anything.
    request.noBody = true;
    const int result = m_impl->Perform(request);
    if (result != 0)
    {
        // Dropping the handle is what marks the session as logged off.
        m_impl->handle.reset();
        return result;
    }
    const char* entry = nullptr;
    // The entry path is the logon folder as the server reported it. DeleteFileBytes uses it to
    // make relative names absolute.
    if (curl_easy_getinfo(m_impl->handle.get(), CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        m_impl->entryPath = entry;
    else
        m_impl->entryPath.clear();
    return 0;
}

int CFtpSession::SetRemotePath(const wxString& path)
{
    const int result = SetRemotePathBytes(path.utf8_string());
    // The caller's text replaces the decoded bytes, so GetRemotePath returns the path exactly as
    // it was set.
    if (result == 0)
        m_impl->remotePath = path;
    return result;
}

int CFtpSession::SetRemotePathBytes(const std::string& path)
{
    if (!IsLoggedOn())
        return m_impl->Fail(kNotLoggedOn, wxS("not logged on"));
    const std::string text = TrimTrailingSlashes(path);
    if (HasControlCharacter(text))
        return m_impl->Fail(kInvalidArgument, wxS("invalid remote folder"));
    FtpRequest request;
    request.noBody = true;
    // The trailing '/' makes libcurl change into the folder, so a missing folder fails here. For
    // example, "/pub" gives "%2Fpub/", and an empty path means the logon folder.
    request.urlPath = text.empty() ? std::string() : UrlPath(text) + "/";
    const int result = m_impl->Perform(request);
    // The folder is stored only after the server has accepted it.
    if (result == 0)
    {
        m_impl->remotePath = DecodeWindowsText(path);
        m_impl->remotePathBytes = text;
    }
    return result;
}

const wxString& CFtpSession::GetRemotePath() const
{
    return m_impl->remotePath;
}

int CFtpSession::ListDirectory()
{
    if (!IsLoggedOn())
        return m_impl->Fail(kNotLoggedOn, wxS("not logged on"));
    const std::string& folder = m_impl->remotePathBytes;
    std::string data;
    FtpRequest request;
    request.urlPath = folder.empty() ? std::string() : UrlPath(folder) + "/";
    request.collect = &data;
    int result = 0;
    // MLSD is tried on each listing until the server rejects it as unknown. The refusal's error
    // event has already fired by the time LIST is run.
    if (!m_impl->useList)
    {
        request.customList = "MLSD";
        result = m_impl->Perform(request);
        if (IsUnknownCommandReply(result))
        {
            m_impl->useList = true;
            // Drops whatever the refused MLSD may have written.
            data.clear();
        }
    }
    if (m_impl->useList)
    {
        request.customList = nullptr;
        result = m_impl->Perform(request);
    }
    if (result != 0)
        return result;
    // Entries are reported only after the whole listing has arrived, in the order the server sent
    // them.
    const auto entries = m_impl->useList ? CFtpListParser::ParseList(data) : CFtpListParser::ParseMlsd(data);
    for (const auto& entry : entries)
        FireDirList(entry);
    return 0;
}

int CFtpSession::Download(const wxString& remoteFile, const wxString& localFile, FtpTransferMode mode)
{
    return DownloadBytes(remoteFile.utf8_string(), localFile, mode);
}

int CFtpSession::DownloadBytes(const std::string& remoteFile, const wxString& localFile, FtpTransferMode mode)
{
    if (!IsLoggedOn())
        return m_impl->Fail(kNotLoggedOn, wxS("not logged on"));
    const std::string remote = m_impl->Resolve(remoteFile);
    // Emptiness is tested on the caller's name, because Resolve turns an empty name into "/pub/"
    // when the folder is "/pub".
    if (remoteFile.empty() || HasControlCharacter(remote))
        return m_impl->Fail(kInvalidArgument, wxS("invalid remote file name"));
    // The data is staged in the run's private folder and replaces the target only when complete,
    // so a download cut short leaves neither half a file nor a partial copy beside the target.
    const std::filesystem::path target = std::filesystem::path(localFile.utf8_string());
    std::error_code error;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    std::string stagingFolder;
    try
    {
        stagingFolder = GetRunTempDir().utf8_string();
    }
    catch (const std::exception& failure)
    {
        return m_impl->Fail(kLocalFileError, wxString::FromUTF8(failure.what()));
    }
    CFileReplacement replacement(target.string(), stagingFolder);
    if (!replacement.Create())
        return m_impl->Fail(kLocalFileError, wxS("cannot write ") + localFile);
    unique_FILE file = OpenFile(replacement.PartialPath().c_str(), "wb");
    if (!file)
        return m_impl->Fail(kLocalFileError, wxS("cannot write ") + localFile);
    FtpRequest request;
    request.urlPath = UrlPath(remote);
    request.ascii = mode == FtpTransferMode::Ascii;
    request.download = file.get();
    int result = m_impl->Perform(request);
    // The file is flushed and closed before the result is judged, since buffered data can still
    // fail to reach the disk at this point.
    const bool flushed = std::fflush(file.get()) == 0;
    const bool closed = CloseFile(file);
    // A server reply or another libcurl failure keeps its own code; only trouble writing locally
    // becomes a local error below.
    const bool written = result != CURLE_WRITE_ERROR && flushed && closed;
    // A write that failed on a disk without room left is told as such, before the partial copy
    // that took the room is removed.
    if (!written && IsDiskFull(replacement.PartialPath()))
        result = m_impl->Fail(kLocalDiskFull, wxS("the disk is full: cannot write ") + localFile);
    else if (result == 0 && !written)
        result = m_impl->Fail(kLocalFileError, wxS("cannot write ") + localFile);
    // The target is replaced only after a clean transfer and write.
    if (result == 0 && !replacement.Commit())
        result = m_impl->Fail(kLocalFileError, wxS("cannot replace ") + localFile);
    return result;
}

int CFtpSession::Upload(const wxString& localFile, const wxString& remoteFile, FtpTransferMode mode)
{
    return UploadBytes(localFile, remoteFile.utf8_string(), mode);
}

int CFtpSession::UploadBytes(const wxString& localFile, const std::string& remoteFile, FtpTransferMode mode)
{
    if (!IsLoggedOn())
        return m_impl->Fail(kNotLoggedOn, wxS("not logged on"));
    const std::string remote = m_impl->Resolve(remoteFile);
    // A name ending in '/' has no file name to store under.
    if (remoteFile.empty() || HasControlCharacter(remote) || remote.back() == '/')
        return m_impl->Fail(kInvalidArgument, wxS("invalid remote file name"));
    unique_FILE file = OpenFile(localFile.utf8_string().c_str(), "rb");
    if (!file)
        return m_impl->Fail(kLocalFileError, wxS("cannot open ") + localFile);
    std::error_code error;
    // If the size cannot be read, error is set and the size goes to libcurl as -1.
    const auto size = std::filesystem::file_size(std::filesystem::path(localFile.utf8_string()), error);
    FtpRequest request;
    request.urlPath = UrlPath(remote);
    request.ascii = mode == FtpTransferMode::Ascii;
    request.upload = file.get();
    request.uploadSize = error ? -1 : static_cast<long long>(size);
    return m_impl->Perform(request);
}

int CFtpSession::DeleteFile(const wxString& remoteFile)
{
    return DeleteFileBytes(remoteFile.utf8_string());
}

int CFtpSession::DeleteFileBytes(const std::string& remoteFile)
{
    if (!IsLoggedOn())
        return m_impl->Fail(kNotLoggedOn, wxS("not logged on"));
    std::string remote = m_impl->Resolve(remoteFile);
    if (remoteFile.empty() || HasControlCharacter(remote))
        return m_impl->Fail(kInvalidArgument, wxS("invalid remote file name"));
    // Quote commands run in whatever folder the connection is in; an absolute path is exact.
    if (remote.front() != '/' && !m_impl->entryPath.empty())
        remote = TrimTrailingSlashes(m_impl->entryPath) + (m_impl->entryPath == "/" ? "" : "/") + remote;
    // "*" lets libcurl go on after a refusal: a failed quote command would otherwise make it
    // drop the control connection and log on again for the next operation.
    unique_curl_slist quote;
    vh::curl::AppendToList(quote, ("*DELE " + remote).c_str());
    FtpRequest request;
    // With no body and an empty path, the run sends the quote command and transfers nothing.
    request.noBody = true;
    request.quote = quote.get();
    // Cleared before the run, so a code left from an earlier delete cannot be read as this reply.
    m_impl->deleteReply = 0;
    m_impl->awaitingDeleteReply = false;
    const int result = m_impl->Perform(request);
    // Success here only means the run finished. Because of '*', the answer to DELE has to be read
    // from the trail.
    if (result != 0)
        return result;
    const long reply = m_impl->deleteReply;
    if (reply >= 200 && reply < 300)
        return 0;
    if (reply >= 400 && reply < 600)
        return m_impl->Fail(static_cast<int>(reply),
                            wxS("the server refused to delete ") + DecodeWindowsText(remoteFile));
    // Zero means no final reply to DELE was seen.
    return m_impl->Fail(static_cast<int>(CURLE_QUOTE_ERROR), wxS("no reply to the delete command"));
}

// For example, 550 is not a connection failure, while 421 and libcurl's 7 are.
bool CFtpSession::IsConnectionFailure(int code)
{
    // libcurl's codes are below 100; 421 is the server closing the control connection.
    return (code > 0 && code < 400) || code == 421 || code == kNotLoggedOn;
}

int CFtpSession::Logoff()
{
    // Cleaning up the handle closes its connection, which sends QUIT.
    m_impl->handle.reset();
    // Overwrites the password's bytes before clearing it, so the old characters do not remain in
    // the string's buffer.
    m_impl->password.assign(m_impl->password.size(), '\0');
    m_impl->password.clear();
    return 0;
}

bool CFtpSession::IsLoggedOn() const
{
    return static_cast<bool>(m_impl->handle);
}

// In this file the event hooks ignore their arguments and return 0.
int CFtpSession::FireDirList(const CFtpDirEntry&)
{
    return 0;
}

int CFtpSession::FireError(int, const wxString&)
{
    return 0;
}

int CFtpSession::FirePITrail(FtpTrailDirection, const wxString&)
{
    return 0;
}
