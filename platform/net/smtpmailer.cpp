/*
 * Sends one mail over SMTP through libcurl. Send first checks the address lists, the server name,
 * the recipient list and the time left to the operation, and each failed check returns its own
 * code before any connection is made. It then composes the message and runs one easy handle in a
 * single curl_easy_perform. ReadMessage streams the composed text out of a local string through a
 * Source cursor. KeepSocket records in a Connection the socket that curl opens, and
 * WatchForTimeout shuts that socket down once curl reports a timed-out wait, as Send does after
 * any failure.
 */
#include "net/smtpmailer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include <sys/socket.h>

#include <curl/curl.h>

#include "core/operationdeadline.h"
#include "curl/curlhandles.h"

namespace
{
// Read cursor over the composed message; data must stay alive until curl_easy_perform returns, and
// offset never passes data->size().
struct Source
{
    const std::string* data;
    size_t offset = 0;
};

// Copies up to size*count bytes from the cursor and advances it; a return of 0 at the end tells
// curl the upload is done. Example: a 1000-byte message read with a 640-byte buffer yields 640,
// then 360, then 0.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* context)
{
    auto* source = static_cast<Source*>(context);
    const size_t n = std::min(size * count, source->data->size() - source->offset);
    std::memcpy(buffer, source->data->data() + source->offset, n);
    source->offset += n;
    return n;
}

/// The connection of one send, so that a timed-out session can be cut without a QUIT.
struct Connection
{
    curl_socket_t socket = CURL_SOCKET_BAD;
    bool cut = false;

    // Shuts the socket down at most once; cut is set even when no socket is known yet, so every
    // later call does nothing.
    void Cut()
    {
        if (socket != CURL_SOCKET_BAD && !cut)
            ::shutdown(socket, SHUT_RDWR);
        cut = true;
    }
};

// Called by curl for each socket it creates, before connecting; the last socket seen is the one
// Cut shuts down, and CURL_SOCKOPT_OK lets the connect go on.
int KeepSocket(void* context, curl_socket_t socket, curlsocktype)
{
    static_cast<Connection*>(context)->socket = socket;
    return CURL_SOCKOPT_OK;
}

/// libcurl answers a reply that timed out with a QUIT and waits for its reply as long again;
/// once a wait has timed out the connection is cut instead, so the QUIT fails at once.
int WatchForTimeout(CURL*, curl_infotype type, char* data, size_t size, void* context)
{
    // Only curl's informational text lines are scanned; header and data traffic pass untouched,
    // and 0 is returned in every case.
    if (type != CURLINFO_TEXT)
        return 0;
    const std::string_view text(data, size);
    if (text.find("timeout") != std::string_view::npos || text.find("timed out") != std::string_view::npos)
        static_cast<Connection*>(context)->Cut();
    return 0;
}

bool UsableServer(const std::string& server)
{
    if (server.empty())
        return false;
    for (const char c : server)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '/' || c == '@' || c == '\\' || c == '?' ||
            c == '#')
            return false;
    return true;
}

// Hex of the clock's ticks since the epoch, a dot, and 16 hex digits of a 64-bit generator seeded
// from two random_device draws; handed to Compose along with the current time.
std::string UniqueId()
{
    std::random_device device;
    std::mt19937_64 generator((static_cast<uint64_t>(device()) << 32) ^ device());
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    char text[64];
    std::snprintf(text, sizeof text, "%llx.%016llx", static_cast<unsigned long long>(now),
                  static_cast<unsigned long long>(generator()));
    return text;
}
} // namespace

CSmtpMailer::CSmtpMailer() = default;

CSmtpMailer::~CSmtpMailer() = default;

// Checks the lists in a fixed order (sender, recipients, copies, blind copies, reply-to), and the
// first fault found ends the check. m_lastError names that list and, where given, the entry that
// CheckAddressList returned. Returns 0 when every list passes.
int CSmtpMailer::CheckAddresses()
{
    struct List
    {
        const wxString* text;
        const char* name;
    };
    const List lists[] = {{&m_message.from, "sender"},
                          {&m_message.to, "recipient list"},
                          {&m_message.cc, "copy list"},
                          {&m_message.bcc, "blind-copy list"},
                          {&m_message.replyTo, "reply-to address"}};
    for (const List& list : lists)
    {
        wxString entry;
        switch (CMailMessage::CheckAddressList(*list.text, entry))
        {
        case MailAddressFault::None:
            continue;
        case MailAddressFault::ControlCharacter:
            m_lastError = wxString::Format(wxS("the %s holds a control character"), list.name);
            return kAddressControlCharacter;
        case MailAddressFault::StrayBracket:
            m_lastError = wxString::Format(wxS("the %s holds a stray \"<\" or \">\" in \"%s\""), list.name, entry);
            return kAddressStrayBracket;
        case MailAddressFault::Blank:
            m_lastError = wxString::Format(wxS("the %s holds a blank inside the address \"%s\""), list.name, entry);
            return kAddressBlank;
        }
    }
    return 0;
}

int CSmtpMailer::Send()
{
    // Cleared first, so that an error from an earlier send does not outlive a later success.
    m_lastError.clear();
    if (const int fault = CheckAddresses())
        return fault;
    const std::string server = m_server.Strip(wxString::both).utf8_string();
    if (!UsableServer(server))
    {
        m_lastError = wxS("invalid mail server name");
        return kInvalidServer;
    }
    const auto recipients = m_message.Recipients();
    if (recipients.empty())
    {
        m_lastError = wxS("no recipient");
        return kNoRecipients;
    }
    // The whole-send limit, which the calling thread's deadline may shorten. Example:
    // OperationSeconds 60 with 12 s left to the operation gives 12000; 0 or less means no time is
    // left.
    const long timeoutMs = COperationDeadline::LimitMs(m_limits.OperationSeconds * 1000);
    if (timeoutMs <= 0)
    {
        m_lastError = wxS("the operation ran out of time before the send");
        return kOutOfTime;
    }
    const std::string message = m_message.Compose(std::time(nullptr), UniqueId());
    const std::string url = "smtp://" + server;
    const std::string sender = "<" + m_message.Sender() + ">";
    const std::string user = m_user.utf8_string();
    const std::string password = m_password.utf8_string();
    const std::string caBundle = m_caBundle.utf8_string();
    // The recipient list, the source, the connection and errorText are locals whose addresses go
    // to curl, so they must outlive curl_easy_perform.
    vh::curl::unique_curl_slist rcpt;
    for (const auto& address : recipients)
        vh::curl::AppendToList(rcpt, ("<" + address + ">").c_str());
    Source source{&message};
    Connection connection;
    char errorText[CURL_ERROR_SIZE] = {};

    vh::curl::unique_CURL handle = vh::curl::MakeEasyHandle();
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    // The connect wait never exceeds the whole-send limit: ConnectSeconds 30 with timeoutMs 12000
    // gives 12000.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, std::min(m_limits.ConnectSeconds * 1000, timeoutMs));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, m_limits.ResponseSeconds);
    // A transfer under 1 byte a second for StallSeconds is aborted.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_limits.StallSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    // STARTTLS whenever offered, and required before a password goes out; the certificate is
    // always checked.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(user.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caBundle.c_str());
    // Credentials are set only with a user, which also switched CURLUSESSL_ALL on above.
    if (!user.empty())
    {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, sender.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &source);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));

    curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, &KeepSocket);
    curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &connection);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L); // feeds WatchForTimeout, prints nothing itself
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &WatchForTimeout);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &connection);

    const CURLcode result = curl_easy_perform(h);
    if (result == CURLE_OK)
        return 0;
    // A failed session is not closed politely: no QUIT that a stalled server would never answer.
    connection.Cut();
    // Stays 0 when the server sent no reply.
    long reply = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply);
    m_lastError = wxString::FromUTF8(errorText[0] ? errorText : curl_easy_strerror(result));
    // A 4xx or 5xx reply wins over curl's code. Example: a refused recipient returns 550, while a
    // timeout with no reply returns 28.
    return reply >= 400 && reply < 600 ? static_cast<int>(reply) : static_cast<int>(result);
}
