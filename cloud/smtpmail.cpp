/*
 * Wraps the mailer's setters in three calls: the constructor fixes trust and limits, Configure
 * sets server, login and sender, and SendMessage fills one message and hands it to Send.
 */
#include "cloud/smtpmail.h"

#include "core/settings.h"

SMTPMail::SMTPMail()
{
    SetCaBundle(GetSetting(wxS("MAIL_CA_FILE")));
    SetLimits(CNetworkLimits::FromSettings());
}

void SMTPMail::Configure(const wxString& server, const wxString& user, const wxString& password, const wxString& from)
{
    SetMailServer(server);
    SetUser(user);
    SetPassword(password);
    SetFrom(from);
}

int SMTPMail::SendMessage(const wxString& to, const wxString& bcc, const wxString& body, const wxString& subject,
                          const wxString& cc, const wxString& reply)
{
    wxString recipients = to;
    // Only one trailing separator is dropped: "a@x;b@y;;" is sent as "a@x;b@y;".
    if (recipients.EndsWith(wxS(";")) || recipients.EndsWith(wxS(",")))
        recipients.RemoveLast();
    SetSendTo(recipients);
    if (!bcc.empty())
        SetBcc(bcc);
    if (!cc.empty())
        SetCc(cc);
    if (!reply.empty())
        SetReplyTo(reply);
    SetSubject(subject);
    SetMessageText(body);
    return Send();
}
