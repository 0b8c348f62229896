// The manager's mail path against stopped peers: a mail server or a storage service that stops
// answering gives SendMail a failure result within the operation limit, and nothing is delivered.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "cloud/cloudmanager.h"
#include "cloudtestenv.h"
#include "net/smtpmailer.h"
#include "support/smtptestserver.h"
#include "support/stallproxy.h"

using namespace cloudtest;

namespace
{
using Clock = std::chrono::steady_clock;

/// The operation limit of these tests, and what a loaded machine may add to it.
constexpr double kOperationSeconds = 4;
constexpr double kSlack = 3;

enum class Stop
{
    MailServer,      ///< the mail server is stopped (SIGSTOP) before it greets
    MailAfterRcpt,   ///< the mail server stops answering once the recipient is named
    StorageSettings, ///< the storage stops answering before the mail settings are read
};

struct Case
{
    const char* name;
    Stop stop;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class SendMailToStoppedPeers : public testing::TestWithParam<Case>
{
protected:
    CCloudTestEnv m_env;
    CHttpsFront m_front{m_env.Scratch().Path()};
    CScopedEnv m_connect{"VARNHOLT_NET_CONNECT_SECONDS", "2"};
    CScopedEnv m_stall{"VARNHOLT_NET_STALL_SECONDS", "2"};
    CScopedEnv m_response{"VARNHOLT_NET_RESPONSE_SECONDS", "2"};
    CScopedEnv m_operation{"VARNHOLT_NET_OPERATION_SECONDS", std::to_string(static_cast<int>(kOperationSeconds))};
};
} // namespace

TEST_P(SendMailToStoppedPeers, FailsWithinTheOperationLimitAndDeliversNothing)
{
    const Case& c = GetParam();
    // A login goes over STARTTLS, which hides the dialogue from the proxy; the stalled dialogue
    // is a delivery without login, as a server without TLS gets.
    const bool login = c.stop != Stop::MailAfterRcpt;
    CSmtpTestServer smtp(login ? CSmtpTestServer::Options{true, "mailer", "Mail-Pw-31"} : CSmtpTestServer::Options{});
    CScopedEnv mailCa("VARNHOLT_MAIL_CA_FILE", smtp.Certificate());
    std::unique_ptr<CStallProxy> mailProxy;
    if (c.stop == Stop::MailAfterRcpt)
        mailProxy = std::make_unique<CStallProxy>(smtp.Host(), "RCPT TO");
    CStoragePeek::Insert("MAILCONFIG", {{"PartitionKey", m_env.CompanyCode()},
                                        {"RowKey", "00001"},
                                        {"server", mailProxy ? mailProxy->Host() : smtp.Host()},
                                        {"user", login ? "mailer" : ""},
                                        {"password", login ? "Mail-Pw-31" : ""},
                                        {"from", "listini@company.example"}});

    // The storage goes through a proxy that forwards to the TLS front until it is told to stop.
    CStallProxy storage(std::getenv("VARNHOLT_STORAGE_TABLE_ENDPOINT"));
    CScopedEnv tables("VARNHOLT_STORAGE_TABLE_ENDPOINT", storage.Host());
    CCloudTestEnv::WriteDevAzureCfg();
    CCloudManager manager;
    manager.Init();
    manager.SetCompany(m_env.Company());
    if (c.stop == Stop::StorageSettings)
        storage.Stall();
    if (c.stop == Stop::MailServer)
        smtp.Pause();

    const auto start = Clock::now();
    const int result = manager.SendMail("support@varnholt.example", "", "testo", "oggetto", "");
    const double took = std::chrono::duration<double>(Clock::now() - start).count();

    EXPECT_NE(result, 0);
    if (c.stop == Stop::StorageSettings)
    {
        EXPECT_EQ(result, kStorageTransport);
    }
    else
    {
        EXPECT_EQ(result, CSmtpMailer::kOutOfTime);
    }
    EXPECT_LT(took, kOperationSeconds + kSlack);
    if (c.stop != Stop::MailServer)
    {
        EXPECT_TRUE(smtp.Messages().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, SendMailToStoppedPeers,
                         testing::Values(Case{"MailServerStopped", Stop::MailServer},
                                         Case{"MailServerSilentAfterTheRecipient", Stop::MailAfterRcpt},
                                         Case{"StorageSilentBeforeTheSettings", Stop::StorageSettings}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
