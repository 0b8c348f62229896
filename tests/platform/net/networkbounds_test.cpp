// Stopped and slow peers: every FTP and mail call ends in a failure result within its limits.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/operationdeadline.h"
#include "core/runtempdir.h"
#include "net/ftpsession.h"
#include "net/smtpmailer.h"
#include "support/ftptestserver.h"
#include "support/scratchdir.h"
#include "support/smtptestserver.h"
#include "support/stallproxy.h"

using testing::IsEmpty;

namespace
{
using Clock = std::chrono::steady_clock;

/// Limits small enough for a test: a stall or a silent server is noticed after 2 s.
CNetworkLimits TestLimits(long operationSeconds = 8)
{
    CNetworkLimits limits;
    limits.ConnectSeconds = 2;
    limits.StallSeconds = 2;
    limits.ResponseSeconds = 2;
    limits.OperationSeconds = operationSeconds;
    return limits;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(NetworkBounds, FtpDownloadStoppedMidwayFailsInTimeAndLeavesNoPartialFile)
{
    // 100 kB a second: the 2 MB file is mid-way when the server is stopped after half a second.
    CFtpTestServer::Options options;
    options.throttleBytesPerSecond = 100000;
    CFtpTestServer server(options);
    std::filesystem::create_directories(server.Local("/in"));
    WriteFileBytes(server.Local("/in/big.csv"), std::string(2000000, 'x'));
    CScratchDir local;
    WriteFileBytes(local.File("big.csv"), "old");
    CFtpSession session;
    session.SetLimits(TestLimits());
    ASSERT_EQ(session.Logon(wxString::FromUTF8(server.Host()), "importer", "S3cret-pw!"), 0);

    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        server.Pause();
    });
    const auto start = Clock::now();
    const int result =
        session.Download("/in/big.csv", wxString::FromUTF8(local.File("big.csv")), FtpTransferMode::Binary);
    const double took = SecondsSince(start);
    stopper.join();

    EXPECT_EQ(result, CFtpSession::kTimedOut);
    EXPECT_LT(took, 8.0); // the stall limit, not the server, ended it
    EXPECT_EQ(ReadFileBytes(local.File("big.csv")), "old");
    EXPECT_THAT(Names(local.Path()), testing::ElementsAre("big.csv"));
    EXPECT_THAT(Names(GetRunTempDir().utf8_string()), IsEmpty());

    // The wedged connection is dropped without waiting for a QUIT reply.
    const auto logoff = Clock::now();
    session.Logoff();
    EXPECT_LT(SecondsSince(logoff), 1.5);
}

TEST(NetworkBounds, FtpLogonToAStoppedServerFailsAfterTheResponseTimeout)
{
    CFtpTestServer server;
    server.Pause();
    CFtpSession session;
    session.SetLimits(TestLimits(30));
    const auto start = Clock::now();
    EXPECT_EQ(session.Logon(wxString::FromUTF8(server.Host()), "importer", "S3cret-pw!"), CFtpSession::kTimedOut);
    EXPECT_LT(SecondsSince(start), 10.0);
}

TEST(NetworkBounds, MailToAStoppedOrStalledServerFailsInTimeAndSendsNothing)
{
    struct Case
    {
        const char* name;
        const char* stallAfter; // the client text after which the proxy forwards nothing; null: SIGSTOP
    };
    const Case cases[] = {
        {"server stopped before the greeting", nullptr},
        {"stalled at RCPT", "RCPT TO"},
        {"stalled after the message's end", "\\r\\n.\\r\\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSmtpTestServer server;
        std::unique_ptr<CStallProxy> proxy;
        if (c.stallAfter)
            proxy = std::make_unique<CStallProxy>(server.Host(), c.stallAfter);
        else
            server.Pause();
        CSmtpMailer mailer;
        CNetworkLimits limits = TestLimits(30);
        limits.ResponseSeconds = 4;
        mailer.SetLimits(limits);
        mailer.SetMailServer(wxString::FromUTF8(proxy ? proxy->Host() : server.Host()));
        mailer.SetFrom("listini@company.example");
        mailer.SetSendTo("support@varnholt.example");
        mailer.SetSubject("s");
        mailer.SetMessageText("t");
        const auto start = Clock::now();
        EXPECT_EQ(mailer.Send(), CSmtpMailer::kOutOfTime) << mailer.GetLastError();
        // One response timeout, and no second one spent waiting for the reply to a QUIT.
        EXPECT_LT(SecondsSince(start), 8.0);
        EXPECT_THAT(server.Messages(), IsEmpty());
    }
}

TEST(NetworkBounds, TheOperationDeadlineBoundsEverySendWithin)
{
    CSmtpTestServer server;
    CStallProxy proxy(server.Host());
    CSmtpMailer mailer;
    CNetworkLimits patient; // default limits, far longer than the operation's deadline below
    mailer.SetLimits(patient);
    mailer.SetMailServer(wxString::FromUTF8(proxy.Host()));
    mailer.SetFrom("listini@company.example");
    mailer.SetSendTo("support@varnholt.example");

    // A server that sends its greeting two bytes a second never stalls, yet the send ends.
    proxy.Drip(2);
    {
        const COperationDeadline deadline(std::chrono::seconds(3));
        const auto start = Clock::now();
        EXPECT_EQ(mailer.Send(), CSmtpMailer::kOutOfTime);
        EXPECT_LT(SecondsSince(start), 9.0);
    }
    // An operation whose time is up sends nothing at all.
    proxy.Pass();
    {
        const COperationDeadline deadline(std::chrono::milliseconds(0));
        EXPECT_EQ(mailer.Send(), CSmtpMailer::kOutOfTime);
    }
    EXPECT_THAT(server.Messages(), IsEmpty());
    ASSERT_EQ(mailer.Send(), 0) << mailer.GetLastError();
    EXPECT_EQ(server.Messages().size(), 1u);
}
