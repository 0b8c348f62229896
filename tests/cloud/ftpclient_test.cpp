/*
 * Runs CFtpClient against a local FTP test server. The tests check how the client reads a settings
 * file, logs on, finds the first remote file with an exact prefix and reports failures.
 * LogonFromFile must come first: it fills m_lines from the file and logs on. After that,
 * FindRemoteFile changes into a folder, lists it into m_ftp.m_dirList and stores the index of the
 * match in m_nFound. Settings files are written into a scratch directory, and CMessageBoxScript
 * captures message boxes so a test can tell whether an error was shown.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cloud/ftpclient.h"
#include "core/cinvalidargexception.h"
#include "support/ftptestserver.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace
{
// Case-sensitive start of the names the import looks for; the trees below add lowercase names and
// names with the prefix elsewhere that must not match.
constexpr char kPrefix[] = "AHU_MAT_SAPTOBRENVIK";

// A settings file whose first three lines log on to @p server.
std::string Settings(const CFtpTestServer& server, const std::string& more = "")
{
    // Lines end in CRLF. The first line of @p more becomes index 3 of GetLine, since GetLine
    // counts from 0 and host, user and password take indices 0 to 2.
    return "HOST=" + server.Host() + "\r\nUSER=" + server.Settings().user +
           "\r\nPASSWORD=" + server.Settings().password + "\r\n" + more;
}

// Turns the parsed values into UTF-8 strings so gmock matchers can compare them with std::string.
std::vector<std::string> Lines(const CFtpClient& client)
{
    std::vector<std::string> lines;
    for (const auto& line : client.m_lines)
        lines.push_back(line.utf8_string());
    return lines;
}

// Lays out /in with two matching files, a folder whose name has the prefix, a lowercase name, a
// name with the prefix inside it and an unrelated file, plus an empty /done for processed files.
void MakeMasterCostTree(const CFtpTestServer& server)
{
    namespace fs = std::filesystem;
    fs::create_directories(server.Local("/in/AHU_MAT_SAPTOBRENVIK_folder"));
    fs::create_directories(server.Local("/done"));
    WriteFileBytes(server.Local("/in/ahu_mat_saptobrenvik_lower.csv"), "lower");
    WriteFileBytes(server.Local("/in/xAHU_MAT_SAPTOBRENVIK_inner.csv"), "inner");
    WriteFileBytes(server.Local("/in/AHU_MAT_SAPTOBRENVIK_1.csv"), "h\n1;2;3;12,50;CODE1\n");
    WriteFileBytes(server.Local("/in/AHU_MAT_SAPTOBRENVIK_2.csv"), "h\n1;2;3;7.25;CODE2\n");
    WriteFileBytes(server.Local("/in/readme.txt"), "r");
}
} // namespace

// A value is the text after the first '=', trimmed: "KEY=a=b" gives "a=b", a line without '='
// keeps its whole trimmed text, and "X=" gives "". The whitespace-only line is not empty, so
// reading goes on past it.
TEST(CFtpClient, SettingsLinesAreValuesAfterTheFirstEqualsSignTrimmed)
{
    CFtpTestServer server;
    CScratchDir dir;
    WriteFileBytes(dir.File("ftpserver.cfg"), "HOST =  " + server.Host() + "  \r\n" + "USER=\t" +
                                                  server.Settings().user + "\r\n" +
                                                  "PASSWORD=" + server.Settings().password + "\r\n" + "KEY=a=b\r\n" +
                                                  "no equals sign here \r\n" + "   \r\n" + "X=\r\n");
    CFtpClient client;
    EXPECT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
    EXPECT_THAT(Lines(client), ElementsAre(server.Host(), server.Settings().user, server.Settings().password, "a=b",
                                           "no equals sign here", "", ""));
    EXPECT_EQ(client.GetLine(9), "");
    // Past the last line, GetLine returns a reference to the shared member m_strEmpty rather than
    // to a temporary.
    EXPECT_EQ(&client.GetLine(10), &client.m_strEmpty);
}

TEST(CFtpClient, ReadingStopsAtTheFirstEmptyLine)
{
    CFtpTestServer server;
    CScratchDir dir;
    std::string more = "\r\n";
    for (int i = 4; i <= 11; ++i)
        more += "L" + std::to_string(i) + "=v" + std::to_string(i) + "\r\n";
    WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server, more));
    CFtpClient client;
    EXPECT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
    EXPECT_EQ(client.m_lines.size(), 3u);
    EXPECT_EQ(client.GetLine(9), "");
    EXPECT_EQ(client.GetLine(10), "");
}

// Six filler lines take indices 3 to 8, which puts REMOTE at 9 and PROCESSED at 10.
TEST(CFtpClient, FoldersOfLinesNineAndTenAreRead)
{
    CFtpTestServer server;
    CScratchDir dir;
    std::string more;
    for (int i = 3; i <= 8; ++i)
        more += "UNUSED" + std::to_string(i) + "=\r\n";
    more += "REMOTE=/in\r\nPROCESSED=/done\r\n";
    WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server, more));
    CFtpClient client;
    EXPECT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
    EXPECT_EQ(client.GetLine(9), "/in");
    EXPECT_EQ(client.GetLine(10), "/done");
}

// Lines split on LF alone: "A=1\rB=2" stays one value with its inner CR. The CR before an LF does
// not reach the value, so mixed endings still give 11 lines with the folders at 9 and 10.
TEST(CFtpClient, OnlyLineFeedEndsASettingsLine)
{
    CFtpTestServer server;
    CScratchDir dir;
    // A lone CR inside line 3 must not move the folders of lines 9 and 10.
    std::string more = "A=1\rB=2\r\n";
    for (int i = 4; i <= 8; ++i)
        more += "UNUSED" + std::to_string(i) + "=\n";
    more += "REMOTE=/in\r\nPROCESSED=/done\n";
    WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server, more));
    CFtpClient client;
    EXPECT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
    EXPECT_EQ(client.GetLine(3), "1\rB=2");
    EXPECT_EQ(client.GetLine(9), "/in");
    EXPECT_EQ(client.GetLine(10), "/done");
    EXPECT_EQ(client.m_lines.size(), 11u);
}

// GetRawLine keeps the file's bytes, which go unchanged into PASS and CWD, while GetLine gives the
// text to show. The two cases differ only in how the same sort of characters is encoded in the
// file.
TEST(CFtpClient, PasswordAndFolderReachTheServerAsTheFilesOwnBytes)
{
    struct Case
    {
        const char* name;
        std::string password; // as written in the file and expected by the server
        std::string folder;   // as written in the file and sent by CWD
        std::string onDisk;   // the folder as the test server stores a name of those bytes
        const char* shownPassword;
    };
    const Case cases[] = {
        {"Windows-1252", "pw\xE9\x80", "/in\xE9\x80", "/in\xC3\xA9\xC2\x80", "pw\u00E9\u20AC"},
        {"UTF-8", "pw\xC3\xA9", "/in\xC3\xA9", "/in\xC3\x83\xC2\xA9", "pw\u00E9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFtpTestServer::Options options;
        options.password = c.password;
        options.bytes = true;
        CFtpTestServer server(options);
        // The folder is created under its stored name so that a CWD with the raw bytes finds it.
        std::filesystem::create_directories(server.Local(c.onDisk));
        WriteFileBytes(server.Local(c.onDisk + "/AHU_MAT_SAPTOBRENVIK_1.csv"), "x");
        CScratchDir dir;
        std::string more;
        for (int i = 3; i <= 8; ++i)
            more += "UNUSED" + std::to_string(i) + "=\r\n";
        more += "REMOTE=" + c.folder + "\r\n";
        WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server, more));

        CFtpClient client;
        ASSERT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
        EXPECT_EQ(client.GetRawLine(2), c.password);
        EXPECT_EQ(client.GetLine(2), wxString::FromUTF8(c.shownPassword));
        EXPECT_EQ(client.GetRawLine(9), c.folder);
        EXPECT_EQ(client.FindRemoteFile(client.GetRawLine(9), kPrefix), "AHU_MAT_SAPTOBRENVIK_1.csv");
        EXPECT_THAT(server.Commands(), Contains("CWD " + c.folder));
    }
}

// A missing file answers kSettingsFileUnreadable before any connection, and shows no message box.
TEST(CFtpClient, MissingSettingsFileAnswersMinusOneWithoutConnecting)
{
    CScratchDir dir;
    CMessageBoxScript boxes;
    CFtpClient client;
    EXPECT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), CFtpClient::kSettingsFileUnreadable);
    EXPECT_FALSE(client.m_ftp.IsLoggedOn());
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

TEST(CFtpClient, FewerThanThreeLinesRaiseInvalidArgumentBeforeAnyConnection)
{
    CFtpTestServer server;
    CScratchDir dir;
    // The second text hides the password behind an empty line, so only two lines are read; the
    // empty file gives none.
    for (const std::string& text : {"HOST=" + server.Host() + "\r\nUSER=importer\r\n",
                                    "HOST=" + server.Host() + "\r\nUSER=importer\r\n\r\nPASSWORD=x\r\n", std::string()})
    {
        WriteFileBytes(dir.File("ftpserver.cfg"), text);
        CFtpClient client;
        EXPECT_THROW(client.LogonFromFile(dir.File("ftpserver.cfg")), CInvalidArgException);
        EXPECT_FALSE(client.m_ftp.IsLoggedOn());
    }
    // No command reached the server, so every throw came before a connection was tried.
    EXPECT_THAT(server.Commands(), IsEmpty());
}

// When the server refuses the password, LogonFromFile returns the server's reply code and the
// client stays logged off.
TEST(CFtpClient, RefusedLogonAnswersTheServersCode)
{
    CFtpTestServer server;
    CScratchDir dir;
    WriteFileBytes(dir.File("ftpserver.cfg"), "HOST=" + server.Host() + "\nUSER=importer\nPASSWORD=wrong\n");
    CFtpClient client;
    EXPECT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 530);
    EXPECT_FALSE(client.m_ftp.IsLoggedOn());
}

// Only files whose names start with the exact prefix match, and folders are not listed. The test
// finds the first match in the listing itself, because it does not assume the server's order, and
// compares it with m_nFound.
TEST(CFtpClient, FindsFirstFileWithExactPrefixAndListsNoFolders)
{
    CFtpTestServer server;
    MakeMasterCostTree(server);
    CScratchDir dir;
    WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server));
    CMessageBoxScript boxes;
    CFtpClient client;
    ASSERT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);

    const wxString found = client.FindRemoteFile("/in", kPrefix);

    const auto& list = client.m_ftp.m_dirList;
    std::vector<std::string> names;
    for (const auto& name : list)
        names.push_back(name.utf8_string());
    EXPECT_THAT(names, testing::UnorderedElementsAre("ahu_mat_saptobrenvik_lower.csv",
                                                     "xAHU_MAT_SAPTOBRENVIK_inner.csv", "AHU_MAT_SAPTOBRENVIK_1.csv",
                                                     "AHU_MAT_SAPTOBRENVIK_2.csv", "readme.txt"));
    // The first of the two matching files in listing order.
    size_t first = list.size();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].StartsWith(kPrefix))
        {
            first = i;
            break;
        }
    ASSERT_LT(first, list.size());
    EXPECT_EQ(client.m_nFound, static_cast<int>(first));
    EXPECT_EQ(found, list[first]);
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// The folder with the prefix and the lowercase file do not count, so no name is found and m_nFound
// is -1.
TEST(CFtpClient, NoMatchingFileGivesAnEmptyName)
{
    CFtpTestServer server;
    std::filesystem::create_directories(server.Local("/in/AHU_MAT_SAPTOBRENVIK_only_a_folder"));
    WriteFileBytes(server.Local("/in/ahu_mat_saptobrenvik.csv"), "x");
    CScratchDir dir;
    WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server));
    CFtpClient client;
    ASSERT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
    EXPECT_EQ(client.FindRemoteFile("/in", kPrefix), "");
    EXPECT_EQ(client.m_nFound, -1);
}

// Unlike a listing error, a folder that cannot be entered gives an empty name with no box.
TEST(CFtpClient, RejectedFolderGivesAnEmptyNameWithoutMessage)
{
    CFtpTestServer server;
    CScratchDir dir;
    WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server));
    CMessageBoxScript boxes;
    CFtpClient client;
    ASSERT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
    EXPECT_EQ(client.FindRemoteFile("/missing", kPrefix), "");
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// A folder the server refuses to list gives an empty name and one OK box whose text is only the
// reply code.
TEST(CFtpClient, ListingErrorShowsItsCodeAndGivesAnEmptyName)
{
    CFtpTestServer::Options options;
    options.unlistable = {"/locked"};
    CFtpTestServer server(options);
    WriteFileBytes(server.Local("/locked/AHU_MAT_SAPTOBRENVIK_1.csv"), "x");
    CScratchDir dir;
    WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server));
    CMessageBoxScript boxes;
    CFtpClient client;
    ASSERT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
    EXPECT_EQ(client.FindRemoteFile("/locked", kPrefix), "");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "550");
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_OK);
}

TEST(CFtpClient, ImportMovesAFileIntoTheProcessedFolderAndLogsOffWhenDestroyed)
{
    CFtpTestServer server;
    MakeMasterCostTree(server);
    CScratchDir dir;
    WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server));
    const std::string original = ReadFileBytes(server.Local("/in/AHU_MAT_SAPTOBRENVIK_1.csv"));
    {
        CFtpClient client;
        ASSERT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
        ASSERT_FALSE(client.FindRemoteFile("/in", kPrefix).empty());
        const wxString name = "AHU_MAT_SAPTOBRENVIK_1.csv";
        const wxString local = wxString::FromUTF8(dir.File("AHU_MAT_SAPTOBRENVIK_1.csv"));
        // The calls of the master cost import, in its order.
        ASSERT_EQ(client.m_ftp.Download(name, local, FtpTransferMode::Ascii), 0);
        EXPECT_EQ(ReadFileBytes(local.utf8_string()), original);
        // The result is not checked, since /done may hold no earlier copy to delete.
        client.m_ftp.DeleteFile("/done/" + name);
        ASSERT_EQ(client.m_ftp.Upload(local, "/done/" + name, FtpTransferMode::Binary), 0);
        // The bare name works because FindRemoteFile left the session in /in.
        EXPECT_EQ(client.m_ftp.DeleteFile(name), 0);
    }
    EXPECT_EQ(ReadFileBytes(server.Local("/done/AHU_MAT_SAPTOBRENVIK_1.csv")), original);
    EXPECT_FALSE(std::filesystem::exists(server.Local("/in/AHU_MAT_SAPTOBRENVIK_1.csv")));
    EXPECT_TRUE(std::filesystem::exists(server.Local("/in/AHU_MAT_SAPTOBRENVIK_2.csv")));
    std::vector<std::string> commands;
    // QUIT is sent when the client is destroyed, so the loop waits up to 50 times 100 ms for it to
    // be the last command the server recorded.
    for (int i = 0; i < 50; ++i)
    {
        commands = server.Commands();
        if (!commands.empty() && commands.back() == "QUIT")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "QUIT");
    // A single USER command shows the session logged on once for all the steps.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "USER importer"), 1);
}

TEST(CFtpClient, ServerGoingAwayMidSessionGivesAnEmptyName)
{
    CFtpTestServer server;
    MakeMasterCostTree(server);
    CScratchDir dir;
    WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server));
    CMessageBoxScript boxes;
    CFtpClient client;
    ASSERT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
    // After the server is killed, the search gives an empty name and m_nFound -1, and leaves the
    // listing empty.
    server.Kill();
    EXPECT_EQ(client.FindRemoteFile("/in", kPrefix), "");
    EXPECT_EQ(client.m_nFound, -1);
    EXPECT_TRUE(client.m_ftp.m_dirList.empty());
}

// The verbose trail goes to standard output and masks the password as ****; an error line carries
// the reply code. Setting m_bVerbose to 0 before logon silences it completely.
TEST(CFtpClient, TrailGoesToStandardOutputWithoutThePassword)
{
    CFtpTestServer server;
    CScratchDir dir;
    WriteFileBytes(dir.File("ftpserver.cfg"), Settings(server));
    testing::internal::CaptureStdout();
    {
        CFtpClient client;
        EXPECT_EQ(client.LogonFromFile(dir.File("ftpserver.cfg")), 0);
        client.FindRemoteFile("/missing", kPrefix);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("USER importer\n"));
    EXPECT_THAT(out, HasSubstr("PASS ****\n"));
    EXPECT_THAT(out, HasSubstr("Error 550: "));
    EXPECT_THAT(out, Not(HasSubstr(server.Settings().password)));

    testing::internal::CaptureStdout();
    {
        CFtpClient quiet;
        quiet.m_ftp.m_bVerbose = 0;
        EXPECT_EQ(quiet.LogonFromFile(dir.File("ftpserver.cfg")), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The master cost import is the price database's, on the workstation of one company.
TEST(MasterCostImport, IsOfferedToCompany426OnAPathThatHoldsPrezziInAnyCase)
{
    struct Case
    {
        const char* company;
        const char* path;
        bool offered;
    };
    const Case cases[] = {
        {"00426", "C:\\Prezzi.mdb", true},     {"00426", "/w/company/prezzi.mdb", true},
        {"00426", "/w/PREZZI/Macchine.mdb", true}, {"00426", "/w/company/Macchine.mdb", false},
        {"00427", "/w/company/Prezzi.mdb", false}, {"", "/w/company/Prezzi.mdb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasMasterCostImport(wxString::FromUTF8(c.company), wxString::FromUTF8(c.path)), c.offered)
            << c.company << " " << c.path;
}
