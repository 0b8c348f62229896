/*
 * Tests SMTPMail directly against a local SMTP test server, with no storage involved. It covers
 * how the recipient list is trimmed, which fields an empty argument leaves unchanged, STARTTLS
 * with a login trusting the CA file named by VARNHOLT_MAIL_CA_FILE, refusal of an unknown
 * certificate when that setting is absent, and how the support address is looked up. Configure
 * takes host, user, password and sender. SendMessage then takes recipient, copy list, text,
 * subject, a fifth argument and the reply address.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>

#include "cloud/smtpmail.h"
#include "cloud/supportaddress.h"
#include "support/smtptestserver.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
std::vector<std::string> Strings(const nlohmann::json& list)
{
    return list.get<std::vector<std::string>>();
}

// to is passed to SendMessage, handedOver is what GetMessage().to holds after trimming, and
// envelope lists the RCPT addresses the server should record; an empty envelope means the send
// must fail.
struct TrimCase
{
    const char* to;
    const char* handedOver;
    std::vector<std::string> envelope;
};

class SMTPMailRecipients : public testing::TestWithParam<TrimCase>
{
};
} // namespace

TEST_P(SMTPMailRecipients, OneTrailingSeparatorIsRemoved)
{
    const TrimCase& c = GetParam();
    CSmtpTestServer server;
    SMTPMail mail;
    mail.Configure(wxString::FromUTF8(server.Host()), "", "", "listini@company.example");
    // The result is only judged after the message and the server's record have been checked,
    // because the expected result depends on the case.
    const int result = mail.SendMessage(c.to, "", "testo", "oggetto", "", "");
    EXPECT_EQ(mail.GetMessage().to, c.handedOver);
    const auto messages = server.Messages();
    if (c.envelope.empty())
    {
        EXPECT_EQ(result, CSmtpMailer::kNoRecipients);
        EXPECT_THAT(messages, IsEmpty());
    }
    else
    {
        ASSERT_EQ(result, 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(Strings(messages[0]["rcpt_tos"]), c.envelope);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trim, SMTPMailRecipients,
    testing::Values(TrimCase{"a@x.example;", "a@x.example", {"a@x.example"}},
                    TrimCase{"a@x.example,", "a@x.example", {"a@x.example"}},
                    TrimCase{"a@x.example,;", "a@x.example,", {"a@x.example"}},
                    TrimCase{"a@x.example;,", "a@x.example;", {"a@x.example"}},
                    TrimCase{"a@x.example; b@y.example", "a@x.example; b@y.example", {"a@x.example", "b@y.example"}},
                    TrimCase{";", "", {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SMTPMail, EmptyCopyListsAndReplyAreNotSetButEmptySubjectAndTextAre)
{
    CSmtpTestServer server;
    SMTPMail mail;
    mail.Configure(wxString::FromUTF8(server.Host()), "", "", "listini@company.example");
    // These values are set beforehand to show that empty subject and text arguments overwrite them
    // rather than leave them.
    mail.SetSubject("left from before");
    mail.SetMessageText("left from before");
    ASSERT_EQ(mail.SendMessage("support@varnholt.example", "", "", "", "", ""), 0) << mail.GetLastError();
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages[0];
    EXPECT_EQ(Strings(m["rcpt_tos"]), std::vector<std::string>{"support@varnholt.example"});
    EXPECT_FALSE(m["headers"].contains("cc"));
    EXPECT_FALSE(m["headers"].contains("reply-to"));
    // The subject header is present but empty, unlike cc and reply-to, which are missing
    // altogether.
    EXPECT_EQ(Strings(m["headers"]["subject"]), std::vector<std::string>{""});
    EXPECT_EQ(m["body"], "");

    // An empty list leaves what the mailer already held.
    mail.SetCc("earlier@company.example");
    // The empty copy list keeps the Cc set through SetCc, so that address becomes the second
    // envelope recipient.
    ASSERT_EQ(mail.SendMessage("support@varnholt.example", "", "t", "s", "", ""), 0);
    EXPECT_THAT(Strings(server.Messages().at(1)["rcpt_tos"]),
                ElementsAre("support@varnholt.example", "earlier@company.example"));
}

TEST(SMTPMail, SendsTheItalianNoticeOverStartTlsTrustingTheConfiguredCa)
{
    // The server requires STARTTLS and a login with these credentials.
    CSmtpTestServer server({.starttls = true, .user = "mailer", .password = "Smtp-Pw-77"});
    // setenv changes the whole process, and the variable is removed again after the send so that
    // later tests start without it.
    ASSERT_EQ(setenv("VARNHOLT_MAIL_CA_FILE", server.Certificate().c_str(), 1), 0);
    SMTPMail mail;
    mail.Configure(wxString::FromUTF8(server.Host()), "mailer", "Smtp-Pw-77", "listini@company.example");
    const wxString company = wxString::FromUTF8("Aerotecnica Forl\xC3\xAC \xC3\xA0 Cant\xC3\xB9");
    const wxString subject = "Nuova versione db " + company;
    const wxString body = company + " ha pubblicato una nuova versione di Prezzi.mdb";
    ASSERT_EQ(mail.SendMessage("support@varnholt.example;", "", body, subject, "", "ufficio@company.example"), 0)
        << mail.GetLastError();
    unsetenv("VARNHOLT_MAIL_CA_FILE");
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages[0];
    // The tls flag shows that the session was upgraded before the login and the message.
    EXPECT_TRUE(m["tls"].get<bool>());
    EXPECT_EQ(m["auth_user"], "mailer");
    EXPECT_EQ(m["mail_from"], "listini@company.example");
    EXPECT_EQ(Strings(m["headers"]["subject"]), std::vector<std::string>{subject.utf8_string()});
    EXPECT_EQ(Strings(m["headers"]["reply-to"]), std::vector<std::string>{"ufficio@company.example"});
    EXPECT_EQ(m["body"], body.utf8_string());
}

TEST(SMTPMail, WithoutTheCaSettingAnUnknownCertificateIsRefused)
{
    CSmtpTestServer::Options options;
    options.starttls = true;
    CSmtpTestServer server(options);
    // With no CA named, the test server's certificate is not trusted, so the send fails before any
    // message is recorded.
    unsetenv("VARNHOLT_MAIL_CA_FILE");
    SMTPMail mail;
    mail.Configure(wxString::FromUTF8(server.Host()), "", "", "listini@company.example");
    EXPECT_NE(mail.SendMessage("support@varnholt.example", "", "t", "s", "", ""), 0);
    EXPECT_THAT(server.Messages(), IsEmpty());
}

TEST(SupportAddress, ComesFromTheSettingOrTheDefault)
{
    // The variable is cleared first so the default is what comes back, and it is cleared again at
    // the end so later tests see no setting.
    unsetenv("VARNHOLT_SUPPORT_MAIL");
    EXPECT_EQ(GetSupportMailAddress(), kDefaultSupportMailAddress);
    ASSERT_EQ(setenv("VARNHOLT_SUPPORT_MAIL", "listini@maker.example", 1), 0);
    EXPECT_EQ(GetSupportMailAddress(), "listini@maker.example");
    unsetenv("VARNHOLT_SUPPORT_MAIL");
}
