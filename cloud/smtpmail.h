/**
 * @file smtpmail.h
 * @brief The mailer of CCloudManager::SendMail: one message to the maker's support address.
 *
 * Lives for one call of SendMail. The server's certificate is verified against the system's
 * store, or against the PEM file named by the setting VARNHOLT_MAIL_CA_FILE.
 * Thread rule: user-interface thread.
 */
#pragma once

#include "net/smtpmailer.h"

/// An SMTP mailer configured from a company's mail settings.
class SMTPMail : public CSmtpMailer
{
public:
    /// Takes the trusted certificate authorities from VARNHOLT_MAIL_CA_FILE when set, and the
    /// network limits from their settings.
    SMTPMail();

    /**
     * @brief Sets server, login user, login password and sender, in this order.
     * @param[in] server "host" or "host:port"
     * @param[in] user the login user; empty: no login
     * @param[in] password the login password
     * @param[in] from the sender address
     */
    void Configure(const wxString& server, const wxString& user, const wxString& password, const wxString& from);

    /**
     * @brief Sets the message and sends it.
     *
     * One trailing ";" or "," is removed from @p to. The copy lists and the reply-to address are
     * set only when not empty; subject and text always.
     * @param[in] to the recipient list
     * @param[in] bcc the blind-copy list
     * @param[in] body the message text
     * @param[in] subject the subject
     * @param[in] cc the copy list
     * @param[in] reply the reply-to address
     * @return the result of CSmtpMailer::Send (0 when the server accepted the message)
     */
    int SendMessage(const wxString& to, const wxString& bcc, const wxString& body, const wxString& subject,
                    const wxString& cc, const wxString& reply);
};
