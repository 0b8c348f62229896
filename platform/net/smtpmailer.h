/**
 * @file smtpmailer.h
 * @brief Sends one plain-text mail through an SMTP server (libcurl).
 *
 * The notices and change requests go out through it: set the server, login, sender,
 * recipients, subject and text, then Send. The session uses STARTTLS whenever the server offers
 * it, verifying the server's certificate (against the system's store, or the CA bundle given
 * with SetCaBundle); it logs in only when a user is set, and then only over TLS: a server that
 * offers no STARTTLS or refuses it gets no password and the send fails. The message is composed
 * by CMailMessage. Every wait is bounded by the limits (SetLimits): the connect, each reply of
 * the server, a stalled transfer, and the whole send, which the calling thread's operation
 * deadline (COperationDeadline) may shorten further. A session that failed is cut without a
 * QUIT, so a stalled server costs no second wait.
 *
 * Results of Send: 0 on success; the server's SMTP reply code when it refused (400 to 599, e.g.
 * 535 for a refused login, 550 for a refused recipient); otherwise libcurl's error code (below
 * 100, e.g. 7 when the server cannot be reached, 28 when a limit ran out, 60 when its
 * certificate is not trusted, 64 when TLS is required and the server does not give it); or one
 * of the codes of this class (1100 and up).
 *
 * Thread rule: one thread at a time; the object cannot be copied.
 */
#pragma once

#include <wx/string.h>

#include "core/networklimits.h"
#include "net/mailmessage.h"

/// One mail to send; the settings stay until changed.
class CSmtpMailer
{
public:
    /// Send found no recipient address; nothing was sent.
    static constexpr int kNoRecipients = 1101;
    /// The server name cannot be used (empty, or holds "/", "@", blanks or control characters).
    static constexpr int kInvalidServer = 1102;

    /// An address list holds a control character; nothing was sent.
    static constexpr int kAddressControlCharacter = 1103;
    /// An address list holds a "<" or ">" that does not enclose an address; nothing was sent.
    static constexpr int kAddressStrayBracket = 1104;
    /// An address holds a blank; nothing was sent.
    static constexpr int kAddressBlank = 1105;
    /// The time of the operation was up before the send began; nothing was sent.
    static constexpr int kOutOfTime = 28;

    CSmtpMailer();
    virtual ~CSmtpMailer();
    CSmtpMailer(const CSmtpMailer&) = delete;
    CSmtpMailer& operator=(const CSmtpMailer&) = delete;

    /// @brief The server as "host" or "host:port" (port 25 when none is given).
    void SetMailServer(const wxString& server) { m_server = server; }
    /// @brief The login user; empty: no login.
    void SetUser(const wxString& user) { m_user = user; }
    /// @brief The login password; never written anywhere.
    void SetPassword(const wxString& password) { m_password = password; }
    /// @brief The sender, "addr" or "Name <addr>".
    void SetFrom(const wxString& from) { m_message.from = from; }
    /// @brief The recipient list (";" or "," between addresses).
    void SetSendTo(const wxString& to) { m_message.to = to; }
    /// @brief The blind-copy list: envelope recipients that no header shows.
    void SetBcc(const wxString& bcc) { m_message.bcc = bcc; }
    /// @brief The copy list.
    void SetCc(const wxString& cc) { m_message.cc = cc; }
    /// @brief The reply-to address; empty: no Reply-To header.
    void SetReplyTo(const wxString& replyTo) { m_message.replyTo = replyTo; }
    /// @brief The subject.
    void SetSubject(const wxString& subject) { m_message.subject = subject; }
    /// @brief The message text.
    void SetMessageText(const wxString& text) { m_message.text = text; }
    /// @brief A PEM file of the certificate authorities to trust; empty: the system's store.
    void SetCaBundle(const wxString& path) { m_caBundle = path; }
    /// @brief The time bounds of the send (the defaults of CNetworkLimits until set).
    void SetLimits(const CNetworkLimits& limits) { m_limits = limits; }

    /// @return the message as set so far
    const CMailMessage& GetMessage() const { return m_message; }
    /// @return the server as set
    const wxString& GetMailServer() const { return m_server; }
    /// @return the login user as set
    const wxString& GetUser() const { return m_user; }

    /**
     * @brief Connects, sends the message to every recipient and disconnects.
     *
     * Every address list (sender, recipients, copies, blind copies, reply-to) is checked first
     * (CMailMessage::CheckAddressList); a faulty one sends nothing, and GetLastError names the
     * list and the entry.
     * @return 0 when the server accepted the message, otherwise the failure's code (see above)
     */
    int Send();

    /// @return a description of the last failure of Send (no secret in it); empty after success
    const wxString& GetLastError() const { return m_lastError; }

private:
    int CheckAddresses();

    wxString m_server;
    wxString m_user;
    wxString m_password;
    wxString m_caBundle;
    CNetworkLimits m_limits;
    CMailMessage m_message;
    wxString m_lastError;
};
