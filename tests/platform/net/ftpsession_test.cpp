/*
 * Runs CFtpSession against a local test FTP server and checks both what the session reports and
 * the command log the server keeps. CRecordingSession overrides the session's event hooks to
 * collect directory entries, errors and the control-connection trail for inspection after each
 * call. A session must log on first. Later calls use that control connection and the folder set by
 * SetRemotePath, and they answer 0 on success, the FTP reply code such as 530 or 550 on refusal,
 * or constants like kNotLoggedOn, kInvalidArgument and kLocalFileError for problems found before
 * or outside the server.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "net/ftpsession.h"
#include "support/ftptestserver.h"
#include "support/scratchdir.h"

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace
{
/// Records every event the session raises.
class CRecordingSession : public CFtpSession
{
public:
    // One entry per FireDirList call, in the order the session raised them.
    std::vector<CFtpDirEntry> entries;
    // Each error's code paired with its description, as passed to FireError.
    std::vector<std::pair<int, wxString>> errors;
    // The trail lines prefixed with "> " for lines the client sent and "< " for lines it received.
    std::vector<std::string> trail;

protected:
    int FireDirList(const CFtpDirEntry& entry) override
    {
        entries.push_back(entry);
        return 0;
    }
    int FireError(int code, const wxString& description) override
    {
        errors.emplace_back(code, description);
        return 0;
    }
    int FirePITrail(FtpTrailDirection direction, const wxString& line) override
    {
        trail.push_back((direction == FtpTrailDirection::Client ? "> " : "< ") + line.utf8_string());
        return 0;
    }
};

// Creates /in holding one subfolder and two files, and an empty /done, inside the server's root on
// disk.
void MakeTree(const CFtpTestServer& server)
{
    namespace fs = std::filesystem;
    fs::create_directories(server.Local("/in/AHU_folder"));
    fs::create_directories(server.Local("/done"));
    WriteFileBytes(server.Local("/in/AHU_1.csv"), "h\nline;1\n");
    WriteFileBytes(server.Local("/in/other.txt"), "x");
}

// Takes the list by value and drops every command that starts with prefix, so that checks can
// ignore commands such as EPSV and TYPE.
std::vector<std::string> Without(std::vector<std::string> commands, const std::string& prefix)
{
    commands.erase(
        std::remove_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }),
        commands.end());
    return commands;
}

// The server logs a command when it reads it; give it a moment after the client is done.
std::vector<std::string> CommandsOnceSeen(const CFtpTestServer& server, const std::string& last)
{
    // Polls up to 50 times at 100 ms intervals, about five seconds, and then returns whatever has
    // been logged by then.
    for (int i = 0; i < 50; ++i)
    {
        auto commands = server.Commands();
        if (std::find(commands.begin(), commands.end(), last) != commands.end())
            return commands;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return server.Commands();
}

// Logs on with the test server's host and its configured user and password, and returns the
// session's answer, which is 0 on success.
int LogOn(CFtpSession& session, const CFtpTestServer& server)
{
    return session.Logon(wxString::FromUTF8(server.Host()), wxString::FromUTF8(server.Settings().user),
                         wxString::FromUTF8(server.Settings().password));
}
} // namespace

// Logon sends USER, PASS and PWD in that order. The trail shows PASS as ****, includes a 230
// reply, and no trail line may contain the real password.
TEST(CFtpSession, LogonSendsUserAndPasswordAndTrailMasksIt)
{
    CFtpTestServer server;
    CRecordingSession session;
    ASSERT_EQ(LogOn(session, server), 0);
    EXPECT_TRUE(session.IsLoggedOn());
    EXPECT_THAT(server.Commands(), ElementsAre("USER importer", "PASS ****", "PWD"));
    EXPECT_THAT(session.trail, Contains("> USER importer"));
    EXPECT_THAT(session.trail, Contains("> PASS ****"));
    EXPECT_THAT(session.trail, Contains(HasSubstr("< 230")));
    for (const auto& line : session.trail)
        EXPECT_THAT(line, Not(HasSubstr(server.Settings().password)));
    EXPECT_TRUE(session.errors.empty());
}

// The 530 reply is returned as the result and raised once as an error. The session stays logged
// off, so ListDirectory answers kNotLoggedOn.
TEST(CFtpSession, RefusedLogonAnswersTheReplyCode)
{
    CFtpTestServer server;
    CRecordingSession session;
    EXPECT_EQ(session.Logon(wxString::FromUTF8(server.Host()), "importer", "wrong"), 530);
    EXPECT_FALSE(session.IsLoggedOn());
    ASSERT_EQ(session.errors.size(), 1u);
    EXPECT_EQ(session.errors[0].first, 530);
    EXPECT_EQ(session.ListDirectory(), CFtpSession::kNotLoggedOn);
}

TEST(CFtpSession, UnreachableServerAnswersConnectFailure)
{
    // The server is created and destroyed in the inner scope only to obtain a host where nothing
    // is listening any more.
    std::string host;
    {
        CFtpTestServer gone;
        host = gone.Host();
    }
    CRecordingSession session;
    EXPECT_EQ(session.Logon(wxString::FromUTF8(host), "importer", "x"), 7); // libcurl: cannot connect
    EXPECT_FALSE(session.IsLoggedOn());
}

TEST(CFtpSession, UnusableHostIsRejectedBeforeConnecting)
{
    // Empty or blank hosts, and hosts that carry a path, a user part or a line break, are refused
    // with kInvalidArgument. The empty trail shows that no control line was exchanged.
    for (const char* host : {"", "  ", "127.0.0.1/evil", "user@127.0.0.1", "host\r\nQUIT"})
    {
        CRecordingSession session;
        EXPECT_EQ(session.Logon(wxString::FromUTF8(host), "u", "p"), CFtpSession::kInvalidArgument) << host;
        EXPECT_TRUE(session.trail.empty()) << host;
    }
}

// The parameter turns off MLSD support on the test server.
class CFtpSessionListing : public testing::TestWithParam<bool>
{
};

TEST_P(CFtpSessionListing, ReportsEveryEntryWithItsFolderFlag)
{
    CFtpTestServer::Options options;
    options.withoutMlsd = GetParam();
    CFtpTestServer server(options);
    MakeTree(server);
    CRecordingSession session;
    ASSERT_EQ(LogOn(session, server), 0);
    ASSERT_EQ(session.SetRemotePath("/in"), 0);
    ASSERT_EQ(session.ListDirectory(), 0);

    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& e : session.entries)
        seen.emplace_back(e.name.utf8_string(), e.isDirectory);
    std::sort(seen.begin(), seen.end());
    EXPECT_THAT(seen, ElementsAre(std::pair<std::string, bool>{"AHU_1.csv", false},
                                  std::pair<std::string, bool>{"AHU_folder", true},
                                  std::pair<std::string, bool>{"other.txt", false}));
    // With EPSV and TYPE lines removed, the log shows MLSD is always tried first, and LIST follows
    // only when the server lacks MLSD; the folder flags must come out right either way.
    const auto commands = Without(Without(server.Commands(), "EPSV"), "TYPE");
    if (GetParam())
        EXPECT_THAT(commands, ElementsAre("USER importer", "PASS ****", "PWD", "CWD /in", "MLSD", "LIST"));
    else
        EXPECT_THAT(commands, ElementsAre("USER importer", "PASS ****", "PWD", "CWD /in", "MLSD"));
}

INSTANTIATE_TEST_SUITE_P(MlsdOrList, CFtpSessionListing, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ServerWithoutMlsd" : "ServerWithMlsd"; });

// A 550 from the server leaves the remembered path at /in. A path containing a line break is
// refused with kInvalidArgument, and the file still existing shows that the embedded DELE never
// ran.
TEST(CFtpSession, MissingRemoteFolderIsRefusedAndTheOldOneKept)
{
    CFtpTestServer server;
    MakeTree(server);
    CRecordingSession session;
    ASSERT_EQ(LogOn(session, server), 0);
    ASSERT_EQ(session.SetRemotePath("/in"), 0);
    EXPECT_EQ(session.SetRemotePath("/nowhere"), 550);
    EXPECT_EQ(session.GetRemotePath(), "/in");
    EXPECT_EQ(session.SetRemotePath("/in\r\nDELE AHU_1.csv"), CFtpSession::kInvalidArgument);
    EXPECT_TRUE(std::filesystem::exists(server.Local("/in/AHU_1.csv")));
}

TEST(CFtpSession, DownloadStoresTheBytesAndReplacesTheLocalFileOnlyWhenComplete)
{
    CFtpTestServer server;
    MakeTree(server);
    // The length argument keeps the embedded NUL and the high bytes, 13 bytes in all, so the copy
    // must match byte for byte.
    const std::string bytes("A;B\r\n\x00\xff\xe8 end\n", 13);
    // The remote name holds a blank, non-ASCII bytes and a #, and RETR must send it unchanged.
    WriteFileBytes(server.Local("/in/prezzi \xC3\xA8 #1.csv"), bytes);
    CScratchDir local;
    CRecordingSession session;
    ASSERT_EQ(LogOn(session, server), 0);
    ASSERT_EQ(session.SetRemotePath("/in"), 0);

    ASSERT_EQ(
        session.Download(wxString::FromUTF8("prezzi \xC3\xA8 #1.csv"), local.File("copy.csv"), FtpTransferMode::Binary),
        0);
    EXPECT_EQ(ReadFileBytes(local.File("copy.csv")), bytes);
    EXPECT_THAT(server.Commands(), Contains("RETR prezzi \xC3\xA8 #1.csv"));
    EXPECT_THAT(server.Commands(), Contains("TYPE I"));

    // An absolute remote path works, and the target's subfolder does not exist beforehand in the
    // scratch folder.
    ASSERT_EQ(session.Download("/in/AHU_1.csv", local.File("BRENVIK/AHU_1.csv"), FtpTransferMode::Binary), 0);
    EXPECT_EQ(ReadFileBytes(local.File("BRENVIK/AHU_1.csv")), "h\nline;1\n");

    WriteFileBytes(local.File("keep.csv"), "old");
    // A refused download answers 550 and leaves the existing target's contents as they were.
    EXPECT_EQ(session.Download("missing.csv", local.File("keep.csv"), FtpTransferMode::Binary), 550);
    EXPECT_EQ(ReadFileBytes(local.File("keep.csv")), "old");
    // No partial copy is left beside the target.
    for (const auto& entry : std::filesystem::directory_iterator(local.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

// Ascii mode must switch the data type with TYPE A before the transfer.
TEST(CFtpSession, AsciiDownloadAsksForTypeA)
{
    CFtpTestServer server;
    MakeTree(server);
    CScratchDir local;
    CRecordingSession session;
    ASSERT_EQ(LogOn(session, server), 0);
    ASSERT_EQ(session.Download("/in/AHU_1.csv", local.File("a.csv"), FtpTransferMode::Ascii), 0);
    EXPECT_THAT(server.Commands(), Contains("TYPE A"));
    // Text travels with network line ends and arrives with the local ones.
    EXPECT_EQ(ReadFileBytes(local.File("a.csv")), "h\nline;1\n");
}

// Upload to an absolute path in another folder logs STOR with only the file name. DeleteFile joins
// a relative name to the remote folder, so the log shows DELE /in/AHU_1.csv. A second delete
// answers 550.
TEST(CFtpSession, UploadStoresBytesInAnotherFolderAndDeleteRemovesFiles)
{
    CFtpTestServer server;
    MakeTree(server);
    CScratchDir local;
    const std::string bytes("x;1,50;CODE\r\n\x01\x02", 15);
    WriteFileBytes(local.File("up.csv"), bytes);
    CRecordingSession session;
    ASSERT_EQ(LogOn(session, server), 0);
    ASSERT_EQ(session.SetRemotePath("/in"), 0);

    EXPECT_EQ(session.Upload(local.File("up.csv"), "/done/AHU_1.csv", FtpTransferMode::Binary), 0);
    EXPECT_EQ(ReadFileBytes(server.Local("/done/AHU_1.csv")), bytes);
    EXPECT_EQ(session.DeleteFile("AHU_1.csv"), 0); // relative to the remote folder
    EXPECT_FALSE(std::filesystem::exists(server.Local("/in/AHU_1.csv")));
    EXPECT_EQ(session.DeleteFile("/done/AHU_1.csv"), 0);
    EXPECT_FALSE(std::filesystem::exists(server.Local("/done/AHU_1.csv")));
    EXPECT_EQ(session.DeleteFile("AHU_1.csv"), 550);

    // A missing remote folder makes Upload fail, and a missing local file answers kLocalFileError
    // without creating the remote file.
    EXPECT_NE(session.Upload(local.File("up.csv"), "/nofolder/x.csv", FtpTransferMode::Binary), 0);
    EXPECT_EQ(session.Upload(local.File("absent.csv"), "/done/x.csv", FtpTransferMode::Binary),
              CFtpSession::kLocalFileError);
    EXPECT_FALSE(std::filesystem::exists(server.Local("/done/x.csv")));

    EXPECT_THAT(server.Commands(), Contains("STOR AHU_1.csv"));
    EXPECT_THAT(server.Commands(), Contains("DELE /in/AHU_1.csv"));
    EXPECT_THAT(server.Commands(), Contains("DELE /done/AHU_1.csv"));
}

// A single USER line in the log shows that every operation, including the two 550 refusals, reused
// the first control connection. Logoff then ends the session with QUIT as the last command.
TEST(CFtpSession, WholeSessionUsesOneControlConnectionAndEndsWithQuit)
{
    CFtpTestServer server;
    MakeTree(server);
    CScratchDir local;
    CRecordingSession session;
    ASSERT_EQ(LogOn(session, server), 0);
    ASSERT_EQ(session.SetRemotePath("/in"), 0);
    ASSERT_EQ(session.ListDirectory(), 0);
    EXPECT_EQ(session.DeleteFile("/done/AHU_1.csv"), 550); // a refusal keeps the connection
    EXPECT_EQ(session.SetRemotePath("/missing"), 550);
    ASSERT_EQ(session.Download("AHU_1.csv", local.File("a.csv"), FtpTransferMode::Ascii), 0);
    ASSERT_EQ(session.Upload(local.File("a.csv"), "/done/AHU_1.csv", FtpTransferMode::Binary), 0);
    ASSERT_EQ(session.DeleteFile("AHU_1.csv"), 0);
    EXPECT_EQ(session.Logoff(), 0);
    EXPECT_FALSE(session.IsLoggedOn());

    // QUIT may reach the server's log after Logoff returns, so the log is polled until it appears.
    const auto commands = CommandsOnceSeen(server, "QUIT");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "USER importer"), 1);
    EXPECT_EQ(commands.back(), "QUIT");
}

// After Kill, the next listing fails with a nonzero code and reports no entries, and its code is
// the last error raised. The following download fails without creating the local file, and Logoff
// still answers 0.
TEST(CFtpSession, ServerGoingAwayMidSessionFailsTheNextOperation)
{
    CFtpTestServer server;
    MakeTree(server);
    CScratchDir local;
    CRecordingSession session;
    ASSERT_EQ(LogOn(session, server), 0);
    ASSERT_EQ(session.SetRemotePath("/in"), 0);
    server.Kill();
    const int listed = session.ListDirectory();
    EXPECT_NE(listed, 0);
    EXPECT_TRUE(session.entries.empty());
    ASSERT_FALSE(session.errors.empty());
    EXPECT_EQ(session.errors.back().first, listed);
    EXPECT_NE(session.Download("AHU_1.csv", local.File("a.csv"), FtpTransferMode::Binary), 0);
    EXPECT_FALSE(std::filesystem::exists(local.File("a.csv")));
    EXPECT_EQ(session.Logoff(), 0);
}
