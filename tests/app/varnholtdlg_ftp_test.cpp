// The master cost import button against a local FTP server and a real price database.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/datetime.h>
#include <wx/gauge.h>

#include "app/controls/daocombo.h"
#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/varnholtapp.h"
#include "apptesting.h"
#include "core/runtempdir.h"
#include "support/costfixture.h"
#include "support/ftptestserver.h"
#include "support/messageboxscript.h"
#include "support/readonlyfile.h"
#include "support/scratchdir.h"
#include "support/smalldisk.h"
#include "support/varnholtdlgtesting.h"

namespace
{
namespace fs = std::filesystem;

const char* const kCompleted = "Costs import from SAP completed";

/// The completion message of a file whose every line changed a price.
wxString CompletedWhole(const char* name, int lines)
{
    return wxString::FromUTF8(std::string(kCompleted) + "\n" + name + ": " + std::to_string(lines) + " of " +
                              std::to_string(lines) + " prices applied.");
}

void Click(CVarnholtDlg& dlg, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg.FindWindow(id));
    dlg.GetEventHandler()->SafelyProcessEvent(click);
}

/// A price database whose rows carry the codes the files name, a server with "/in" and "/done",
/// and a settings file naming both (or only the logon lines).
class MasterCostImport : public testing::Test
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<CFtpTestServer>(m_serverOptions);
        CCostFixture fixture(m_dbPath, CostSchema::Prezzi, "k3y");
        fixture.AddSampleData(6);
        fixture.Exec("UPDATE PREZZI SET CODART = 'O''BRIEN' WHERE IdPrezzo = 3;"
                     "UPDATE PREZZI SET CODART = 'SAY\"HI' WHERE IdPrezzo = 4;"
                     "UPDATE PREZZI SET CODART = 'CAFÉ' WHERE IdPrezzo = 5;"
                     "CREATE TRIGGER refuse BEFORE UPDATE ON PREZZI WHEN NEW.CODART = 'CODART-5' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        fs::create_directories(m_server->Local("/in"));
        fs::create_directories(m_server->Local("/done"));
        WriteSettings("/in", "/done");
    }

    /// @param processed the processed folder, or nullptr for a file without its line
    void WriteSettings(const std::string& remote, const char* processed)
    {
        std::string text = "HOST=" + m_server->Host() + "\r\nUSER=" + m_server->Settings().user +
                           "\r\nPASSWORD=" + m_server->Settings().password + "\r\n";
        for (int i = 3; i < 9; ++i)
            text += "UNUSED" + std::to_string(i) + "=x\r\n";
        text += "REMOTE=" + remote + "\r\n";
        if (processed != nullptr)
            text += "PROCESSED=" + std::string(processed) + "\r\n";
        WriteFileBytes(m_dir.File("ftpserver.cfg"), text);
    }

    /// Clicks "Import from FTP" once, signed in to the database; then runs @p after on the window.
    void Import(const std::function<void(CVarnholtDlg&)>& after = {})
    {
        CVarnholtDlg dlg;
        CScriptedModalRun run([&](CDialogEx& d) {
            auto& main = static_cast<CVarnholtDlg&>(d);
            ASSERT_TRUE(Inside(main).m_costDb.Open(wxString::FromUTF8(m_dbPath), "k3y"));
            Click(main, IDC_IMPORT_FROM_FTP);
            m_gaugeRange = Inside(main).m_progress->GetRange();
            m_gaugeValue = Inside(main).m_progress->GetValue();
            EXPECT_FALSE(Inside(main).m_costDb.m_session.InTransaction());
            if (after)
                after(main);
        });
        dlg.DoModal();
    }

    std::string Price(int id)
    {
        return CCostFixture::OpenExisting(m_dbPath, "k3y")
            .QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = " + std::to_string(id));
    }

    std::string Date(int id)
    {
        return CCostFixture::OpenExisting(m_dbPath, "k3y")
            .QueryText("SELECT Data FROM PREZZI WHERE IdPrezzo = " + std::to_string(id));
    }

    CScratchDir m_dir{true};
    std::string m_dbPath = m_dir.File("Prezzi.mdb");
    CFtpTestServer::Options m_serverOptions;
    std::unique_ptr<CFtpTestServer> m_server;
    CMessageBoxScript m_boxes;
    CVarnholtApp m_app;
    int m_gaugeRange = -1;
    int m_gaugeValue = -1;
};
} // namespace

// Windows line ends, a blank line, both separators, a trailing separator and codes with quotes:
// every record is written with today's date and the file moves to the processed folder.
TEST_F(MasterCostImport, AppliesEveryRecordAndMovesTheFile)
{
    const std::string file = "header;a;b;price;code\r\n"
                             "1;2;3;12,50;CODART-0\r\n"
                             "\r\n"
                             "1,2,3,7.25,CODART-1,\r\n"
                             "1;2;3;3;O'BRIEN;\r\n"
                             "1;2;3;4,75;SAY\"HI;;\r\n"
                             "no separator here\r\n";
    WriteFileBytes(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_20240101.csv"), file);

    Import();

    // The code that kept a separator reached no row, and the user learns which.
    EXPECT_EQ(m_boxes.Texts(), std::vector<wxString>{"Costs import from SAP completed\n"
                                                     "AHU_MAT_SAPTOBRENVIK_20240101.csv: 3 of 4 prices applied.\n"
                                                     "Codes not found in the database: \"SAY\"HI;\"."});
    EXPECT_EQ(Price(1), "12.5");
    EXPECT_EQ(Price(2), "7.25");
    EXPECT_EQ(Price(3), "3");
    // Two separators at the end: one stays in the code, which then matches no row.
    EXPECT_EQ(Price(4), "3.25");
    EXPECT_EQ(Date(1), wxDateTime::Today().FormatISODate().utf8_string());
    EXPECT_EQ(Date(4), "2024-03-05");
    EXPECT_EQ(Date(6), "2024-03-05");
    EXPECT_FALSE(fs::exists(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_20240101.csv")));
    EXPECT_TRUE(fs::exists(m_server->Local("/done/AHU_MAT_SAPTOBRENVIK_20240101.csv")));
    EXPECT_EQ(m_gaugeRange, 4);
    EXPECT_EQ(m_gaugeValue, 4);
}

// Files from Windows: UTF-8 with a byte-order mark and Windows-1252 name the same code. Two
// files are each applied and moved, each with its message; other names are left alone.
TEST_F(MasterCostImport, ReadsBothWindowsEncodingsAndEveryMatchingFile)
{
    WriteFileBytes(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_1.csv"), "\xEF\xBB\xBFh\r\n1;2;3;5,5;CAF\xC3\x89\r\n");
    WriteFileBytes(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_2.CSV"), "h\r\n1;2;3;6,5;CODART-1\r\n");
    WriteFileBytes(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_3.Csv"), "h\r\n1;2;3;9;CODART-0\r\n");
    WriteFileBytes(m_server->Local("/in/other.csv"), "h\r\n1;2;3;9;CODART-0\r\n");

    Import();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<wxString>{CompletedWhole("AHU_MAT_SAPTOBRENVIK_1.csv", 1),
                                                      CompletedWhole("AHU_MAT_SAPTOBRENVIK_2.CSV", 1)}));
    EXPECT_EQ(Price(5), "5.5");
    EXPECT_EQ(Price(2), "6.5");
    EXPECT_EQ(Price(1), "0.25");
    EXPECT_TRUE(fs::exists(m_server->Local("/done/AHU_MAT_SAPTOBRENVIK_1.csv")));
    EXPECT_TRUE(fs::exists(m_server->Local("/done/AHU_MAT_SAPTOBRENVIK_2.CSV")));
    EXPECT_TRUE(fs::exists(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_3.Csv")));
    EXPECT_TRUE(fs::exists(m_server->Local("/in/other.csv")));

    // Windows-1252 on the next run.
    WriteFileBytes(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_4.csv"), "h\r\n1;2;3;8,25;CAF\xC9\r\n");
    CMessageBoxScript boxes;
    Import();
    EXPECT_EQ(Price(5), "8.25");
}

// A line that cannot be applied, by its price or by the database, leaves the whole file
// unapplied and on the server, and the user learns which file and line.
TEST_F(MasterCostImport, AFailingLineAppliesNothingOfItsFile)
{
    struct Case
    {
        std::string failing;
        const char* line;
    };
    using namespace std::string_literals;
    // A zero byte inside a price ends its C text early; the line is no price, not 12.
    for (const Case& c :
         {Case{"1;2;3;twelve;CODART-2", "line 4"}, Case{"1;2;3;1;CODART-5", "line 4"},
          Case{"1;2;3;;CODART-2", "line 4"}, Case{"1;2;CODART-2", "line 4"}, Case{"1;2;3;12\0,5;CODART-2"s, "line 4"}})
    {
        SCOPED_TRACE(c.failing);
        const std::string name = "AHU_MAT_SAPTOBRENVIK_bad.csv";
        WriteFileBytes(m_server->Local("/in/" + name), std::string("h\r\n1;2;3;11;CODART-0\r\n1;2;3;22;CODART-1\r\n") +
                                                           c.failing + "\r\n1;2;3;33;CODART-3\r\n");
        CMessageBoxScript boxes;
        Import();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const wxString text = boxes.Texts()[0];
        EXPECT_TRUE(text.Contains(name)) << text;
        EXPECT_TRUE(text.Contains(c.line)) << text;
        EXPECT_EQ(Price(1), "0.25");
        EXPECT_EQ(Price(2), "1.25");
        EXPECT_TRUE(fs::exists(m_server->Local("/in/" + name)));
        EXPECT_FALSE(fs::exists(m_server->Local("/done/" + name)));
    }
}

// A file whose codes this database lacks (another company's file, or the wrong database signed
// in) changes no price: the completion message says how few lines applied and names the codes.
TEST_F(MasterCostImport, CodesNotInTheDatabaseAreCountedAndNamed)
{
    struct Case
    {
        const char* name;
        std::string lines;
        const char* summary;
    };
    const Case cases[] = {
        {"AHU_MAT_SAPTOBRENVIK_other.csv",
         "1;2;3;11;NO-1\r\n1;2;3;12;NO-2\r\n1;2;3;13;NO-3\r\n1;2;3;14;NO-4\r\n1;2;3;15;NO-5\r\n1;2;3;16;NO-6\r\n"
         "1;2;3;17;NO-7\r\n",
         "AHU_MAT_SAPTOBRENVIK_other.csv: 0 of 7 prices applied.\n"
         "Codes not found in the database: \"NO-1\", \"NO-2\", \"NO-3\", \"NO-4\", \"NO-5\" and 2 more."},
        {"AHU_MAT_SAPTOBRENVIK_mixed.csv",
         "1;2;3;21;NO-1\r\n1;2;3;22;CODART-1\r\n1;2;3;23;\r\n1;2;3;24;NO-3\r\n1;2;3;25;NO-4\r\n1;2;3;26;NO-5\r\n",
         "AHU_MAT_SAPTOBRENVIK_mixed.csv: 1 of 6 prices applied.\n"
         "Codes not found in the database: \"NO-1\", \"\", \"NO-3\", \"NO-4\", \"NO-5\"."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFileBytes(m_server->Local(std::string("/in/") + c.name), "h\r\n" + c.lines);
        CMessageBoxScript boxes;
        Import();
        EXPECT_EQ(boxes.Texts(), std::vector<wxString>{std::string(kCompleted) + "\n" + c.summary});
        EXPECT_TRUE(fs::exists(m_server->Local(std::string("/done/") + c.name)));
    }
    EXPECT_EQ(Price(1), "0.25");
    EXPECT_EQ(Price(2), "22");
}

TEST_F(MasterCostImport, WithoutAProcessedFolderFilesGoToTheRoot)
{
    WriteSettings("/in", nullptr);
    WriteFileBytes(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_x.csv"), "h\n1;2;3;1,5;CODART-0\n");
    Import();
    EXPECT_EQ(m_boxes.Texts(), std::vector<wxString>{CompletedWhole("AHU_MAT_SAPTOBRENVIK_x.csv", 1)});
    EXPECT_TRUE(fs::exists(m_server->Local("/AHU_MAT_SAPTOBRENVIK_x.csv")));
    EXPECT_FALSE(fs::exists(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_x.csv")));
    EXPECT_EQ(Price(1), "1.5");
}

// A header alone is an empty file that is still done; no file at all is said.
TEST_F(MasterCostImport, HeaderOnlyFileAndNoFile)
{
    Import();
    EXPECT_EQ(m_boxes.Texts(), std::vector<wxString>{"Remote master cost file not found"});

    WriteFileBytes(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_empty.csv"), "header only\r\n");
    CMessageBoxScript boxes;
    Import();
    EXPECT_EQ(boxes.Texts(), std::vector<wxString>{CompletedWhole("AHU_MAT_SAPTOBRENVIK_empty.csv", 0)});
    EXPECT_TRUE(fs::exists(m_server->Local("/done/AHU_MAT_SAPTOBRENVIK_empty.csv")));
    EXPECT_EQ(m_gaugeRange, 0);
}

namespace
{
/// A server that takes and lists names byte for byte, as a Windows server in its code page does.
class MasterCostImportByteNames : public MasterCostImport
{
protected:
    MasterCostImportByteNames() { m_serverOptions.bytes = true; }
};

/// Sets network limits for its lifetime and puts the old values back after.
class CScopedNetworkLimits
{
public:
    CScopedNetworkLimits()
    {
        for (const auto& [name, value] : kLimits)
        {
            const char* old = std::getenv(name);
            m_old.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name, value, 1);
        }
    }
    ~CScopedNetworkLimits()
    {
        for (const auto& [name, old] : m_old)
        {
            if (old)
                setenv(name, old->c_str(), 1);
            else
                unsetenv(name);
        }
    }

private:
    static constexpr std::pair<const char*, const char*> kLimits[] = {
        {"VARNHOLT_NET_CONNECT_SECONDS", "2"},
        {"VARNHOLT_NET_STALL_SECONDS", "2"},
        {"VARNHOLT_NET_RESPONSE_SECONDS", "2"},
        // Room for the long file's whole download when the server is signalled at another moment.
        {"VARNHOLT_NET_OPERATION_SECONDS", "8"},
    };
    std::vector<std::pair<const char*, std::optional<std::string>>> m_old;
};

/// Signals the server once a command starting with a given text reached it.
class CServerSaboteur
{
public:
    CServerSaboteur(CFtpTestServer& server, std::string trigger, bool freeze)
        : m_thread([this, &server, trigger = std::move(trigger), freeze] {
              while (!m_done)
              {
                  for (const std::string& command : server.Commands())
                  {
                      if (command.rfind(trigger, 0) == 0)
                      {
                          freeze ? server.Pause() : server.Kill();
                          m_fired = true;
                          return;
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    ~CServerSaboteur() { Stop(); }
    /// @return whether the server was signalled
    bool Stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};
} // namespace

// Folder and file names in the workstation's code page (here Windows-1252 bytes that are not
// UTF-8) reach the same entries when they go back to the server; a relative processed folder
// lies inside the remote folder, as a relative remote file does.
TEST_F(MasterCostImportByteNames, Windows1252FolderAndFileNamesGoBackAsTheirBytes)
{
    struct Case
    {
        const char* name;
        std::string remote;       // line 9, as the file's bytes
        std::string processed;    // line 10
        std::string remoteOnDisk; // where the test server keeps them (UTF-8 of each byte)
        std::string processedOnDisk;
    };
    const Case cases[] = {
        {"absolute", "/in\xE9", "/trait\xE9", "/in\xC3\xA9", "/trait\xC3\xA9"},
        {"relative", "in\xE9", "trait\xE9", "/in\xC3\xA9", "/in\xC3\xA9/trait\xC3\xA9"},
    };
    // "caf" e-acute euro: Windows-1252, and not the Latin-1 reading of any UTF-8 name.
    const std::string fileOnDisk = "AHU_MAT_SAPTOBRENVIK_caf\xC3\xA9\xC2\x80.csv";
    int price = 40;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::create_directories(m_server->Local(c.remoteOnDisk));
        fs::create_directories(m_server->Local(c.processedOnDisk));
        WriteSettings(c.remote, c.processed.c_str());
        ++price;
        WriteFileBytes(m_server->Local(c.remoteOnDisk + "/" + fileOnDisk),
                       "h\r\n1;2;3;" + std::to_string(price) + ";CODART-0\r\n");
        CMessageBoxScript boxes;
        Import();
        // The name as the workstation's code page reads it: "café€".
        EXPECT_EQ(boxes.Texts(),
                  std::vector<wxString>{CompletedWhole("AHU_MAT_SAPTOBRENVIK_caf\xC3\xA9\xE2\x82\xAC.csv", 1)});
        EXPECT_EQ(Price(1), std::to_string(price));
        EXPECT_FALSE(fs::exists(m_server->Local(c.remoteOnDisk + "/" + fileOnDisk)));
        EXPECT_TRUE(fs::exists(m_server->Local(c.processedOnDisk + "/" + fileOnDisk)));
    }
    EXPECT_THAT(m_server->Commands(),
                testing::Contains(testing::StartsWith("RETR AHU_MAT_SAPTOBRENVIK_caf\xE9\x80.csv")));
}

// A move that fails after the file was applied is reported as such, never as a completed import:
// the file is still in the remote folder and the next run would apply it again.
TEST_F(MasterCostImport, AFailedMoveIsReportedNotCompleted)
{
    // The processed folder does not exist, so the copy cannot be stored there.
    WriteSettings("/in", "/missing");
    const std::string name = "AHU_MAT_SAPTOBRENVIK_m.csv";
    WriteFileBytes(m_server->Local("/in/" + name), "h\r\n1;2;3;5;CODART-0\r\n");
    Import();
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    const wxString text = m_boxes.Texts()[0];
    EXPECT_NE(text, kCompleted);
    EXPECT_TRUE(text.Contains(name)) << text;
    EXPECT_TRUE(text.Contains("applied")) << text;
    EXPECT_TRUE(text.Contains("550")) << text;
    EXPECT_EQ(Price(1), "5");
    EXPECT_TRUE(fs::exists(m_server->Local("/in/" + name)));
}

// The FTP server killed (a crash) or frozen (a hang) in the middle of a run over several files,
// while a file downloads or while an applied file is being moved: the command ends within its
// network limits with a message, the window stays usable, each file is in the database whole or
// not at all, and no file left the remote folder that was not applied.
TEST_F(MasterCostImport, ServerGoneMidRunMovesNothingThatWasNotApplied)
{
    struct Case
    {
        const char* trigger;
        bool freeze;
    };
    const Case cases[] = {
        {"RETR AHU_MAT_SAPTOBRENVIK_2.csv", false},
        {"RETR AHU_MAT_SAPTOBRENVIK_2.csv", true},
        {"DELE /done/AHU_MAT_SAPTOBRENVIK_1.csv", false},
        {"DELE /done/AHU_MAT_SAPTOBRENVIK_1.csv", true},
    };
    // File 2 is long and the server sends slowly, so its download is under way when the server goes.
    std::string second = "h\r\n1;2;3;33;O'BRIEN\r\n";
    for (int i = 0; i < 2000; ++i)
        second += "1;2;3;9;NO-SUCH-CODE-" + std::to_string(i) + "\r\n";
    second += "1;2;3;44;SAY\"HI\r\n";
    struct File
    {
        std::string name;
        std::string text;
        std::vector<std::pair<int, std::string>> newPrices; // row id, price after the file
    };
    const File files[] = {
        {"AHU_MAT_SAPTOBRENVIK_1.csv", "h\r\n1;2;3;11;CODART-0\r\n1;2;3;22;CODART-1\r\n", {{1, "11"}, {2, "22"}}},
        {"AHU_MAT_SAPTOBRENVIK_2.csv", second, {{3, "33"}, {4, "44"}}},
        {"AHU_MAT_SAPTOBRENVIK_3.csv", "h\r\n1;2;3;55;CAF\xC3\x89\r\n", {{5, "55"}}},
    };
    const CScopedNetworkLimits limits;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.trigger) + (c.freeze ? " SIGSTOP" : " SIGKILL"));
        m_serverOptions.throttleBytesPerSecond = 16 * 1024;
        m_server = std::make_unique<CFtpTestServer>(m_serverOptions);
        fs::create_directories(m_server->Local("/in"));
        fs::create_directories(m_server->Local("/done"));
        WriteSettings("/in", "/done");
        CCostFixture::OpenExisting(m_dbPath, "k3y")
            .Exec("UPDATE PREZZI SET Prezzo = IdPrezzo - 0.75 WHERE IdPrezzo <= 5");
        for (const File& file : files)
            WriteFileBytes(m_server->Local("/in/" + file.name), file.text);

        CMessageBoxScript boxes;
        CServerSaboteur saboteur(*m_server, c.trigger, c.freeze);
        std::chrono::steady_clock::duration took{};
        bool buttonEnabled = false;
        const auto start = std::chrono::steady_clock::now();
        Import([&](CVarnholtDlg& dlg) {
            took = std::chrono::steady_clock::now() - start;
            EXPECT_FALSE(wxIsBusy());
            // The window still answers: a second click ends within the limits too.
            Click(dlg, IDC_IMPORT_FROM_FTP);
            buttonEnabled = dlg.FindWindow(IDC_IMPORT_FROM_FTP)->IsEnabled();
        });
        const auto total = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(saboteur.Stop());
        EXPECT_TRUE(buttonEnabled);
        EXPECT_LT(took, std::chrono::seconds(20));
        EXPECT_LT(total, std::chrono::seconds(30));

        const std::vector<wxString> texts = boxes.Texts();
        ASSERT_FALSE(texts.empty());
        for (const MessageBoxRequest& box : boxes.Boxes())
            EXPECT_NE(box.flags & MB_ICONMASK, MB_ICONERROR) << "an exception left the command: " << box.text;
        // The run told that it stopped, with the failure's code.
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const wxString& t) { return t.Contains("stopped"); }));
        for (const File& file : files)
        {
            SCOPED_TRACE(file.name);
            int applied = 0;
            for (const auto& [id, price] : file.newPrices)
                applied += Price(id) == price ? 1 : 0;
            ASSERT_TRUE(applied == 0 || applied == static_cast<int>(file.newPrices.size())) << "half a file applied";
            const bool inRemote = fs::exists(m_server->Local("/in/" + file.name));
            if (applied == 0)
            {
                EXPECT_TRUE(inRemote) << "a file left the remote folder without being applied";
            }
            else if (inRemote)
            {
                EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const wxString& t) {
                    return t.Contains(file.name) && t.Contains("applied");
                })) << "an applied file stayed without a word";
            }
        }
    }
}

namespace
{
/// A loopback port that nothing listens on.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}
} // namespace

// Every way the logon fails is told, with the reason below the first line; before, the command
// ended without a word.
TEST_F(MasterCostImport, LogonFailuresAreTold)
{
    const std::string good = ReadFileBytes(m_dir.File("ftpserver.cfg"));
    struct Case
    {
        const char* name;
        std::function<void()> spoil;
        std::vector<const char*> reasons; // one of them
        bool shortLimits = false;         // no answer is waited for long
    };
    const auto replaceLine = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        WriteFileBytes(m_dir.File("ftpserver.cfg"), text);
    };
    const Case cases[] = {
        {"refused login", [&] { replaceLine("PASSWORD=", "PASSWORD=not-"); }, {"refused the logon (reply 530"}},
        {"closed port", [&] { replaceLine(m_server->Host(), "127.0.0.1:" + std::to_string(ClosedPort())); },
         {"cannot be reached"}},
        // A documentation address: no host answers there.
        {"unreachable host", [&] { replaceLine(m_server->Host(), "192.0.2.1:21"); },
         {"cannot be reached", "did not answer in time"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.spoil();
        std::optional<CScopedNetworkLimits> limits;
        if (c.shortLimits)
            limits.emplace();
        CMessageBoxScript boxes;
        Import();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const wxString text = boxes.Texts()[0];
        EXPECT_TRUE(text.StartsWith("The master cost import could not log on to the FTP server.\n")) << text;
        EXPECT_TRUE(std::any_of(c.reasons.begin(), c.reasons.end(),
                                [&](const char* reason) { return text.AfterFirst('\n').Contains(reason); }))
            << text;
        EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<unsigned>(MB_ICONEXCLAMATION));
    }

    // The maker's workstation has no settings file.
    fs::remove(m_dir.File("ftpserver.cfg"));
    CMessageBoxScript boxes;
    Import();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].Contains("no FTP settings file \"ftpserver.cfg\"")) << boxes.Texts()[0];
    EXPECT_EQ(Price(1), "0.25");
}

// A temporary folder without room for the download: the user is told that its disk is full, and
// the file stays on the server.
TEST_F(MasterCostImport, AFullTemporaryFolderIsTold)
{
    const std::string name = "AHU_MAT_SAPTOBRENVIK_full.csv";
    WriteFileBytes(m_server->Local("/in/" + name), "h\r\n1;2;3;5;CODART-0\r\n");
    CSmallDisk disk(GetRunTempDir().utf8_string(), 64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "this process may not mount a small file system";
    disk.Fill();
    Import();
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    const wxString text = m_boxes.Texts()[0];
    EXPECT_TRUE(text.StartsWith("The master cost file " + name + " could not be downloaded.\n")) << text;
    EXPECT_TRUE(text.Contains("is full")) << text;
    EXPECT_TRUE(fs::exists(m_server->Local("/in/" + name)));
    EXPECT_EQ(Price(1), "0.25");
}

// A database that cannot be written is named as such, not as a line that could not be applied.
TEST_F(MasterCostImport, AReadOnlyDatabaseIsTold)
{
    const std::string name = "AHU_MAT_SAPTOBRENVIK_ro.csv";
    WriteFileBytes(m_server->Local("/in/" + name), "h\r\n1;2;3;5;CODART-0\r\n");
    CReadOnlyFile readOnly(m_dbPath);
    if (!readOnly.IsReady())
        GTEST_SKIP() << "the database file cannot be made read-only here";
    Import();
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    const wxString text = m_boxes.Texts()[0];
    EXPECT_TRUE(text.Contains("line 2 could not be applied")) << text;
    EXPECT_TRUE(text.AfterFirst('\n').Contains("read-only")) << text;
    EXPECT_TRUE(fs::exists(m_server->Local("/in/" + name)));
}

// After the import the list shows the prices the file set.
TEST_F(MasterCostImport, TheListShowsTheImportedPrices)
{
    WriteFileBytes(m_server->Local("/in/AHU_MAT_SAPTOBRENVIK_list.csv"), "h\r\n1;2;3;12,5;CODART-0\r\n");
    wxString shown;
    CVarnholtDlg dlg;
    CScriptedModalRun run([&](CDialogEx& d) {
        auto& main = static_cast<CVarnholtDlg&>(d);
        ASSERT_TRUE(Inside(main).m_costDb.Open(wxString::FromUTF8(m_dbPath), "k3y"));
        for (CDAOCombo* combo : {Inside(main).m_comboCategory1, Inside(main).m_comboCategory2, Inside(main).m_comboCategory3})
            combo->OpenSession(Inside(main).m_costDb.m_dataSource);
        ASSERT_TRUE(Inside(main).m_comboCategory1->OpenQuery("SELECT IDCAT, DESCRIZIONE from [CATEGORIA1]"));
        ASSERT_TRUE(Inside(main).m_comboCategory1->FillList());
        for (unsigned i = 0; i < Inside(main).m_comboCategory1->GetCount(); ++i)
            if (Inside(main).m_comboCategory1->GetItemData(static_cast<int>(i)) == 1)
                Inside(main).m_comboCategory1->SetSelection(static_cast<int>(i));
        main.ReloadList();
        ASSERT_GT(Inside(main).m_list->GetItemCount(), 0);
        ASSERT_EQ(Inside(main).m_list->GetItemText(0, 0), "1");
        ASSERT_EQ(Inside(main).m_list->GetItemText(0, 3), "0.250000");
        Click(main, IDC_IMPORT_FROM_FTP);
        shown = Inside(main).m_list->GetItemText(0, 3);
    });
    dlg.DoModal();
    EXPECT_EQ(m_boxes.Texts(), std::vector<wxString>{CompletedWhole("AHU_MAT_SAPTOBRENVIK_list.csv", 1)});
    EXPECT_EQ(shown, "12.500000");
}
