/*
 * Drives CCloudManager::SendMail end to end. Each test stores a MAILCONFIG entity for the company
 * in the emulator; the manager reads it over HTTPS through the TLS front and delivers through a
 * local SMTP test server, whose recorded messages the tests inspect. The failing paths are checked
 * by their result codes: no recipient, a settings entity under another row key (404), unreachable
 * storage, and settings without a server.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "cloud/cloudmanager.h"
#include "cloud/supportaddress.h"
#include "net/smtpmailer.h"
#include "cloudtestenv.h"
#include "support/smtptestserver.h"

using namespace cloudtest;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
// Turns a JSON array of strings from the server's record into a vector; nlohmann's get throws if
// an element is not a string.
std::vector<std::string> Strings(const nlohmann::json& list)
{
    return list.get<std::vector<std::string>>();
}

/// The mail settings are read by a client of its own over HTTPS: through the TLS front.
class SendMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is connected before the SMTP server starts, since it reads the mail settings
        // only when SendMail runs.
        m_manager = m_env.ConnectedManager();
        // A login needs TLS: the server offers STARTTLS with a certificate the mailer is told to trust.
        m_smtp = std::make_unique<CSmtpTestServer>(CSmtpTestServer::Options{true, "mailer", "Mail-Pw-31"});
        // The CA variable stays set for as long as the fixture lives, because m_mailCa is declared
        // last and so is destroyed first.
        m_mailCa = std::make_unique<CScopedEnv>("VARNHOLT_MAIL_CA_FILE", m_smtp->Certificate());
    }

    /// Stores the company's mail settings; the reply address only when not empty.
    void StoreSettings(const std::string& reply, const std::string& rowKey = "00001")
    {
        // "Reply" with a capital letter sits beside the real "reply", so a test that stores no
        // reply shows the capitalized name is not taken as the reply address.
        nlohmann::json entity = {
            {"PartitionKey", m_env.CompanyCode()},
            {"RowKey", rowKey},
            {"server", m_smtp->Host()},
            {"user", "mailer"},
            {"password", "Mail-Pw-31"},
            {"from", "listini@company.example"},
            {"Reply", "wrong-case@company.example"}, // names are matched case-sensitively
            {"porta", 25},
            {"porta@odata.type", "Edm.Int32"},
        };
        // An empty reply leaves the key out entirely instead of storing an empty string.
        if (!reply.empty())
            entity["reply"] = reply;
        // The default row key is 00001. Storing under another row key makes SendMail return 404,
        // so the manager reads that row only.
        CStoragePeek::Insert("MAILCONFIG", entity);
    }

    CCloudTestEnv m_env;
    // The front is built from m_env's scratch path, so it must be declared after m_env: members
    // are initialized in declaration order.
    CHttpsFront m_front{m_env.Scratch().Path()};
    std::unique_ptr<CCloudManager> m_manager;
    std::unique_ptr<CSmtpTestServer> m_smtp;
    std::unique_ptr<CScopedEnv> m_mailCa;
};

// The company name contains a non-ASCII character, which checks that the subject and body reach
// the server as UTF-8.
const wxString kCompany = wxString::FromUTF8("Climatizzazione Citt\xC3\xA0 di Castello");
} // namespace

TEST_F(SendMail, SendsTheNoticeWithTheCompanysSettings)
{
    StoreSettings("ufficio@company.example");
    // The arguments are recipient, copy list, text, subject and a fifth one. The trailing ';'
    // after the address is dropped, so the envelope holds only the support address.
    EXPECT_EQ(m_manager->SendMail(GetSupportMailAddress() + ";", "",
                                  kCompany + " ha pubblicato una nuova versione di Prezzi.mdb",
                                  "Nuova versione db " + kCompany, ""),
              0);
    const auto messages = m_smtp->Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages[0];
    EXPECT_EQ(m["auth_user"], "mailer");
    EXPECT_EQ(m["mail_from"], "listini@company.example");
    EXPECT_THAT(Strings(m["rcpt_tos"]), ElementsAre(GetSupportMailAddress().utf8_string()));
    EXPECT_EQ(Strings(m["headers"]["subject"]),
              std::vector<std::string>{("Nuova versione db " + kCompany).utf8_string()});
    EXPECT_EQ(Strings(m["headers"]["reply-to"]), std::vector<std::string>{"ufficio@company.example"});
    // An empty copy list adds no Cc header at all.
    EXPECT_FALSE(m["headers"].contains("cc"));
    EXPECT_EQ(m["body"], (kCompany + " ha pubblicato una nuova versione di Prezzi.mdb").utf8_string());
}

TEST_F(SendMail, WithoutReplyThereIsNoReplyToHeader)
{
    StoreSettings("");
    EXPECT_EQ(m_manager->SendMail("support@varnholt.example", "", "Richiesta", "Richiesta modifica db ", ""), 0);
    const auto messages = m_smtp->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0]["headers"].contains("reply-to"));
}

TEST_F(SendMail, EmptyRecipientSendsNothing)
{
    StoreSettings("ufficio@company.example");
    // An empty recipient is refused before the server is contacted, so nothing is recorded.
    EXPECT_EQ(m_manager->SendMail("", "", "testo", "oggetto", ""), CCloudManager::kSendMailNoRecipient);
    EXPECT_THAT(m_smtp->Messages(), IsEmpty());
}

TEST_F(SendMail, MissingSettingsEntitySendsNothing)
{
    StoreSettings("ufficio@company.example", "00002");
    // The settings are under 00002, so the read of row 00001 fails, and the storage's 404 becomes
    // SendMail's result.
    EXPECT_EQ(m_manager->SendMail("support@varnholt.example", "", "testo", "oggetto", ""), 404);
    EXPECT_THAT(m_smtp->Messages(), IsEmpty());
}

TEST_F(SendMail, SettingsAreReadEvenWhenTheStartUpProbeFailed)
{
    StoreSettings("");
    // This clears the flag the start-up probe sets; SendMail still reads the settings and sends.
    m_manager->m_table.m_bConnected = false;
    EXPECT_EQ(m_manager->SendMail("support@varnholt.example", "", "testo", "oggetto", ""), 0);
    EXPECT_EQ(m_smtp->Messages().size(), 1u);
}

TEST_F(SendMail, UnreachableStorageSendsNothing)
{
    StoreSettings("");
    // The endpoints are read when the manager starts.
    CScopedEnv nowhere("VARNHOLT_STORAGE_TABLE_ENDPOINT", "127.0.0.1:" + std::to_string(UnusedLoopbackPort()));
    CCloudManager manager;
    manager.Init();
    manager.SetCompany(m_env.Company());
    // The connection failure is reported as kStorageTransport, and no mail is attempted.
    EXPECT_EQ(manager.SendMail("support@varnholt.example", "", "testo", "oggetto", ""), kStorageTransport);
    EXPECT_THAT(m_smtp->Messages(), IsEmpty());
}

TEST_F(SendMail, MissingSettingsAreEmptyTexts)
{
    // Only "from" is stored. The missing properties are read as empty texts, so the empty server
    // is refused with the mailer's kInvalidServer.
    CStoragePeek::Insert(
        "MAILCONFIG",
        {{"PartitionKey", m_env.CompanyCode()}, {"RowKey", "00001"}, {"from", "listini@company.example"}});
    EXPECT_EQ(m_manager->SendMail("support@varnholt.example", "", "testo", "oggetto", ""),
              CSmtpMailer::kInvalidServer); // no server to send through
    EXPECT_THAT(m_smtp->Messages(), IsEmpty());
}
