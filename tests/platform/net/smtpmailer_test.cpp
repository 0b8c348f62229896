/*
 * Runs CSmtpMailer against CSmtpTestServer, which records each delivered message as JSON: its
 * envelope, parsed headers and body, whether TLS was used and which user logged in. The server
 * also lists every login. FillMessage gives each test the same valid sender, two recipients and a
 * non-ASCII subject and text. Each test then changes TLS, credentials or one field and checks both
 * Send's result and what the server received. A result is one of CSmtpMailer's own constants, a
 * libcurl code, or the server's SMTP reply code.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "net/smtpmailer.h"
#include "support/smtptestserver.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace
{
const wxString kSubject = wxString::FromUTF8("Nuova versione db Caff\xC3\xA8 & Figli S.p.A.");
// The text mixes non-ASCII characters with a line holding only a dot. That line must reach the
// body unchanged, even though in SMTP a lone dot on a line ends the DATA phase.
const wxString kText = wxString::FromUTF8("Caff\xC3\xA8 & Figli ha pubblicato una nuova versione di Prezzi.mdb\n"
                                          "Perch\xC3\xA9 s\xC3\xAC: \xE2\x82\xAC 12,50\n.\nfine");

void FillMessage(CSmtpMailer& mailer, const CSmtpTestServer& server)
{
    mailer.SetMailServer(wxString::FromUTF8(server.Host()));
    mailer.SetFrom("Listini <listini@company.example>");
    // Both recipients sit in one list separated by a semicolon; the To header is expected with
    // them joined by a comma.
    mailer.SetSendTo("support@varnholt.example; second@varnholt.example");
    mailer.SetSubject(kSubject);
    mailer.SetMessageText(kText);
}

// Turns a JSON array of strings recorded by the server into a vector for the matchers.
std::vector<std::string> Strings(const nlohmann::json& list)
{
    return list.get<std::vector<std::string>>();
}
} // namespace

TEST(CSmtpMailer, DeliversAUtf8MimeMessageToEveryRecipient)
{
    CSmtpTestServer server;
    CSmtpMailer mailer;
    FillMessage(mailer, server);
    mailer.SetCc("copy@company.example");
    mailer.SetBcc("hidden@company.example");
    mailer.SetReplyTo("ufficio@company.example");
    ASSERT_EQ(mailer.Send(), 0) << mailer.GetLastError();

    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages[0];
    EXPECT_EQ(m["mail_from"], "listini@company.example");
    // The envelope lists To, then Cc, then Bcc recipients, in the order they were set.
    EXPECT_THAT(Strings(m["rcpt_tos"]), ElementsAre("support@varnholt.example", "second@varnholt.example",
                                                    "copy@company.example", "hidden@company.example"));
    const auto& headers = m["headers"];
    EXPECT_EQ(Strings(headers["subject"]), std::vector<std::string>{kSubject.utf8_string()});
    EXPECT_EQ(Strings(headers["to"]), std::vector<std::string>{"support@varnholt.example, second@varnholt.example"});
    EXPECT_EQ(Strings(headers["cc"]), std::vector<std::string>{"copy@company.example"});
    EXPECT_EQ(Strings(headers["reply-to"]), std::vector<std::string>{"ufficio@company.example"});
    EXPECT_EQ(Strings(headers["from"]), std::vector<std::string>{"Listini <listini@company.example>"});
    EXPECT_EQ(Strings(headers["mime-version"]), std::vector<std::string>{"1.0"});
    // Bcc reaches only the envelope: no header names it, and the raw data checked below holds no
    // trace of it.
    EXPECT_FALSE(headers.contains("bcc"));
    EXPECT_TRUE(headers.contains("date"));
    EXPECT_TRUE(headers.contains("message-id"));
    EXPECT_EQ(m["content_type"], "text/plain");
    EXPECT_EQ(m["charset"], "utf-8");
    EXPECT_EQ(m["body"], kText.utf8_string());
    EXPECT_THAT(CSmtpTestServer::RawData(m), Not(HasSubstr("hidden")));
    EXPECT_FALSE(m["tls"].get<bool>());
    // No user was set, so no login took place.
    EXPECT_TRUE(m["auth_user"].is_null());
}

TEST(CSmtpMailer, UsesStartTlsAndLogsInWhenTheServerTrustsTheCertificate)
{
    CSmtpTestServer server({.starttls = true, .user = "mailer", .password = "Pw-smtp-42"});
    CSmtpMailer mailer;
    FillMessage(mailer, server);
    mailer.SetUser("mailer");
    mailer.SetPassword("Pw-smtp-42");
    // Trusting the test server's own certificate lets STARTTLS verification succeed, and only then
    // are the credentials sent.
    mailer.SetCaBundle(wxString::FromUTF8(server.Certificate()));
    ASSERT_EQ(mailer.Send(), 0) << mailer.GetLastError();
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0]["tls"].get<bool>());
    EXPECT_EQ(messages[0]["auth_user"], "mailer");
    EXPECT_EQ(messages[0]["body"], kText.utf8_string());
}

TEST(CSmtpMailer, UntrustedCertificateSendsNothing)
{
    CSmtpTestServer server({.starttls = true, .user = "mailer", .password = "Pw-smtp-42"});
    CSmtpMailer mailer;
    FillMessage(mailer, server);
    mailer.SetUser("mailer");
    mailer.SetPassword("Pw-smtp-42");
    const int result = mailer.Send(); // the system's store does not know the test certificate
    EXPECT_EQ(result, 60);            // libcurl: peer certificate cannot be authenticated
    // The error text may describe the failure but must not carry the password.
    EXPECT_THAT(mailer.GetLastError().utf8_string(), Not(HasSubstr("Pw-smtp-42")));
    EXPECT_THAT(server.Messages(), IsEmpty());
}

TEST(CSmtpMailer, RefusesToLogInWithoutTls)
{
    struct Case
    {
        const char* name;
        CSmtpTestServer::Options options;
        int result;
    };
    // Each case pairs a server that cannot give TLS with the code Send must return: once from
    // libcurl, once the server's own reply code passed through.
    const Case cases[] = {
        // libcurl: the required TLS could not be had
        {"no STARTTLS offered", {.starttls = false, .user = "mailer", .password = "Pw-smtp-42"}, 64},
        // the server's own refusal
        {"STARTTLS answered with 454",
         {.starttls = true, .user = "mailer", .password = "Pw-smtp-42", .refuseStarttls = true},
         454},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSmtpTestServer server(c.options);
        CSmtpMailer mailer;
        FillMessage(mailer, server);
        mailer.SetUser("mailer");
        mailer.SetPassword("Pw-smtp-42");
        mailer.SetCaBundle(wxString::FromUTF8(server.Certificate()));
        EXPECT_EQ(mailer.Send(), c.result);
        EXPECT_THAT(server.Logins(), IsEmpty()); // the password never went out
        EXPECT_THAT(server.Messages(), IsEmpty());
    }
}

TEST(CSmtpMailer, WithoutAUserDeliversInTheClearWhenTheServerOffersNoTls)
{
    CSmtpTestServer server;
    CSmtpMailer mailer;
    FillMessage(mailer, server);
    // With no user set, delivery in the clear is accepted even though the server offers no TLS.
    ASSERT_EQ(mailer.Send(), 0) << mailer.GetLastError();
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_FALSE(server.Messages()[0]["tls"].get<bool>());
}

TEST(CSmtpMailer, RefusesAddressListsThatWouldChangeTheEnvelope)
{
    struct Case
    {
        const char* name;
        // A pointer to the setter under test, so one table covers the recipient, copy, blind-copy,
        // sender and reply-to fields.
        void (CSmtpMailer::*set)(const wxString&);
        const char* list;
        int code;
        const char* named; // the list's name in the error text
    };
    // Each list would slip extra text or parameters into an address. The forms are control
    // characters, blanks outside a quoted name, and angle brackets that do not enclose exactly one
    // address. Every case is refused before anything is sent.
    const Case cases[] = {
        {"command injected through CR LF", &CSmtpMailer::SetSendTo, "a@b.example\r\nRCPT TO:<other@evil.example>",
         CSmtpMailer::kAddressControlCharacter, "recipient list"},
        {"tab", &CSmtpMailer::SetCc, "a@b.example\t", CSmtpMailer::kAddressControlCharacter, "copy list"},
        {"ESMTP parameter after a blank", &CSmtpMailer::SetSendTo, "<a@b.example> NOTIFY=SUCCESS>",
         CSmtpMailer::kAddressStrayBracket, "recipient list"},
        {"blank inside brackets", &CSmtpMailer::SetBcc, "x@y.example; <a@b.example NOTIFY=SUCCESS>",
         CSmtpMailer::kAddressBlank, "blind-copy list"},
        {"blank in a bare address", &CSmtpMailer::SetSendTo, "a@b.example NOTIFY=SUCCESS", CSmtpMailer::kAddressBlank,
         "recipient list"},
        {"closing bracket alone", &CSmtpMailer::SetSendTo, "a@b.example>", CSmtpMailer::kAddressStrayBracket,
         "recipient list"},
        {"empty brackets as sender", &CSmtpMailer::SetFrom, "Listini <>", CSmtpMailer::kAddressStrayBracket, "sender"},
        {"two openings", &CSmtpMailer::SetReplyTo, "<<a@b.example>", CSmtpMailer::kAddressStrayBracket,
         "reply-to address"},
    };
    // One server serves every case, so the empty message list after the loop shows that no case
    // delivered anything.
    CSmtpTestServer server;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSmtpMailer mailer;
        FillMessage(mailer, server);
        (mailer.*c.set)(wxString::FromUTF8(c.list));
        EXPECT_EQ(mailer.Send(), c.code);
        EXPECT_THAT(mailer.GetLastError().utf8_string(), HasSubstr(c.named));
    }
    EXPECT_THAT(server.Messages(), IsEmpty());

    // Names, quoted names with brackets and both separators stay allowed.
    CSmtpMailer mailer;
    FillMessage(mailer, server);
    // Brackets and a comma inside a quoted name split nothing; the list holds three mailboxes
    // joined by both separators.
    mailer.SetSendTo(
        wxS("Ufficio Acquisti <acquisti@b.example>; \"Rossi <listini>, Milano\" <rossi@b.example>,c@b.example"));
    ASSERT_EQ(mailer.Send(), 0) << mailer.GetLastError();
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_THAT(Strings(server.Messages()[0]["rcpt_tos"]),
                ElementsAre("acquisti@b.example", "rossi@b.example", "c@b.example"));
}

TEST(CSmtpMailer, HeaderValuesCannotAddHeadersOrRecipients)
{
    CSmtpTestServer server;
    CSmtpMailer mailer;
    FillMessage(mailer, server);
    // A CR LF in the subject is allowed, since header text gets encoded, while the same in the
    // reply-to address is refused.
    mailer.SetSubject("Richiesta\r\nBcc: evil@attacker.example");
    mailer.SetReplyTo("ufficio@company.example\r\nBcc: evil@attacker.example");
    EXPECT_EQ(mailer.Send(), CSmtpMailer::kAddressControlCharacter);
    mailer.SetReplyTo("ufficio@company.example");
    ASSERT_EQ(mailer.Send(), 0) << mailer.GetLastError();
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0]["headers"].contains("bcc"));
    // The Bcc line hidden in the subject added neither a header nor a recipient.
    EXPECT_THAT(Strings(messages[0]["rcpt_tos"]), ElementsAre("support@varnholt.example", "second@varnholt.example"));
}

TEST(CSmtpMailer, FailuresBeforeSendingAnswerTheirCode)
{
    CSmtpMailer noRecipient;
    // This server address is never contacted, because a list of only blanks and separators is
    // refused first.
    noRecipient.SetMailServer("127.0.0.1:1");
    noRecipient.SetSendTo(" ; ");
    EXPECT_EQ(noRecipient.Send(), CSmtpMailer::kNoRecipients);

    // An empty name, a path, a user part and a blank are each refused before any connection.
    for (const char* server : {"", "host/path", "user@host", "host name"})
    {
        CSmtpMailer mailer;
        mailer.SetMailServer(server);
        mailer.SetSendTo("a@b.example");
        EXPECT_EQ(mailer.Send(), CSmtpMailer::kInvalidServer) << server;
    }

    std::string host;
    {
        CSmtpTestServer gone;
        // The host of a server that has already been destroyed, so connecting to it is expected to
        // fail.
        host = gone.Host();
    }
    CSmtpMailer unreachable;
    unreachable.SetMailServer(wxString::FromUTF8(host));
    unreachable.SetSendTo("a@b.example");
    EXPECT_EQ(unreachable.Send(), 7); // libcurl: cannot connect
}
