// The master cost import button against a local FTP server and a real price database.
#include <filesystem>

#include <gtest/gtest.h>

#include <wx/datetime.h>
#include <wx/gauge.h>

#include "app/resource.h"
#include "app/varnholtapp.h"
#include "app/varnholtdlg.h"
#include "apptesting.h"
#include "support/costfixture.h"
#include "support/ftptestserver.h"
#include "support/messageboxscript.h"
#include "support/scratchdir.h"

namespace
{
namespace fs = std::filesystem;

const char* const kCompleted = "Costs import from SAP completed";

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
        CCostFixture fixture(m_dbPath, CostSchema::Prezzi, "k3y");
        fixture.AddSampleData(6);
        fixture.Exec("UPDATE PREZZI SET CODART = 'O''BRIEN' WHERE IdPrezzo = 3;"
                     "UPDATE PREZZI SET CODART = 'SAY\"HI' WHERE IdPrezzo = 4;"
                     "UPDATE PREZZI SET CODART = 'CAFÉ' WHERE IdPrezzo = 5;"
                     "CREATE TRIGGER refuse BEFORE UPDATE ON PREZZI WHEN NEW.CODART = 'CODART-5' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        fs::create_directories(m_server.Local("/in"));
        fs::create_directories(m_server.Local("/done"));
        WriteSettings(true);
    }

    void WriteSettings(bool withFolders)
    {
        std::string text = "HOST=" + m_server.Host() + "\r\nUSER=" + m_server.Settings().user +
                           "\r\nPASSWORD=" + m_server.Settings().password + "\r\n";
        for (int i = 3; i < 9; ++i)
            text += "UNUSED" + std::to_string(i) + "=x\r\n";
        text += "REMOTE=/in\r\n";
        if (withFolders)
            text += "PROCESSED=/done\r\n";
        WriteFileBytes(m_dir.File("ftpserver.cfg"), text);
    }

    /// Clicks "Import from FTP" once, signed in to the database.
    void Import()
    {
        CVarnholtDlg dlg;
        CScriptedModalRun run([&](CDialogEx& d) {
            auto& main = static_cast<CVarnholtDlg&>(d);
            ASSERT_TRUE(main.m_costDb.Open(wxString::FromUTF8(m_dbPath), "k3y"));
            Click(main, IDC_IMPORT_FROM_FTP);
            m_gaugeRange = main.m_progress->GetRange();
            m_gaugeValue = main.m_progress->GetValue();
            EXPECT_FALSE(main.m_costDb.m_session.InTransaction());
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
    CFtpTestServer m_server;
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
    WriteFileBytes(m_server.Local("/in/AHU_MAT_SAPTOBRENVIK_20240101.csv"), file);

    Import();

    EXPECT_EQ(m_boxes.Texts(), std::vector<wxString>{kCompleted});
    EXPECT_EQ(Price(1), "12.5");
    EXPECT_EQ(Price(2), "7.25");
    EXPECT_EQ(Price(3), "3");
    // Two separators at the end: one stays in the code, which then matches no row.
    EXPECT_EQ(Price(4), "3.25");
    EXPECT_EQ(Date(1), wxDateTime::Today().FormatISODate().utf8_string());
    EXPECT_EQ(Date(4), "2024-03-05");
    EXPECT_EQ(Date(6), "2024-03-05");
    EXPECT_FALSE(fs::exists(m_server.Local("/in/AHU_MAT_SAPTOBRENVIK_20240101.csv")));
    EXPECT_TRUE(fs::exists(m_server.Local("/done/AHU_MAT_SAPTOBRENVIK_20240101.csv")));
    EXPECT_EQ(m_gaugeRange, 4);
    EXPECT_EQ(m_gaugeValue, 4);
}

// Files from Windows: UTF-8 with a byte-order mark and Windows-1252 name the same code. Two
// files are each applied and moved, each with its message; other names are left alone.
TEST_F(MasterCostImport, ReadsBothWindowsEncodingsAndEveryMatchingFile)
{
    WriteFileBytes(m_server.Local("/in/AHU_MAT_SAPTOBRENVIK_1.csv"), "\xEF\xBB\xBFh\r\n1;2;3;5,5;CAF\xC3\x89\r\n");
    WriteFileBytes(m_server.Local("/in/AHU_MAT_SAPTOBRENVIK_2.CSV"), "h\r\n1;2;3;6,5;CODART-1\r\n");
    WriteFileBytes(m_server.Local("/in/AHU_MAT_SAPTOBRENVIK_3.Csv"), "h\r\n1;2;3;9;CODART-0\r\n");
    WriteFileBytes(m_server.Local("/in/other.csv"), "h\r\n1;2;3;9;CODART-0\r\n");

    Import();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<wxString>{kCompleted, kCompleted}));
    EXPECT_EQ(Price(5), "5.5");
    EXPECT_EQ(Price(2), "6.5");
    EXPECT_EQ(Price(1), "0.25");
    EXPECT_TRUE(fs::exists(m_server.Local("/done/AHU_MAT_SAPTOBRENVIK_1.csv")));
    EXPECT_TRUE(fs::exists(m_server.Local("/done/AHU_MAT_SAPTOBRENVIK_2.CSV")));
    EXPECT_TRUE(fs::exists(m_server.Local("/in/AHU_MAT_SAPTOBRENVIK_3.Csv")));
    EXPECT_TRUE(fs::exists(m_server.Local("/in/other.csv")));

    // Windows-1252 on the next run.
    WriteFileBytes(m_server.Local("/in/AHU_MAT_SAPTOBRENVIK_4.csv"), "h\r\n1;2;3;8,25;CAF\xC9\r\n");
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
        const char* failing;
        const char* line;
    };
    for (const Case c : {Case{"1;2;3;twelve;CODART-2", "line 4"}, Case{"1;2;3;1;CODART-5", "line 4"},
                         Case{"1;2;3;;CODART-2", "line 4"}, Case{"1;2;CODART-2", "line 4"}})
    {
        SCOPED_TRACE(c.failing);
        const std::string name = "AHU_MAT_SAPTOBRENVIK_bad.csv";
        WriteFileBytes(m_server.Local("/in/" + name), std::string("h\r\n1;2;3;11;CODART-0\r\n1;2;3;22;CODART-1\r\n") +
                                                          c.failing + "\r\n1;2;3;33;CODART-3\r\n");
        CMessageBoxScript boxes;
        Import();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const wxString text = boxes.Texts()[0];
        EXPECT_TRUE(text.Contains(name)) << text;
        EXPECT_TRUE(text.Contains(c.line)) << text;
        EXPECT_EQ(Price(1), "0.25");
        EXPECT_EQ(Price(2), "1.25");
        EXPECT_TRUE(fs::exists(m_server.Local("/in/" + name)));
        EXPECT_FALSE(fs::exists(m_server.Local("/done/" + name)));
    }
}

TEST_F(MasterCostImport, WithoutAProcessedFolderFilesGoToTheRoot)
{
    WriteSettings(false);
    WriteFileBytes(m_server.Local("/in/AHU_MAT_SAPTOBRENVIK_x.csv"), "h\n1;2;3;1,5;CODART-0\n");
    Import();
    EXPECT_EQ(m_boxes.Texts(), std::vector<wxString>{kCompleted});
    EXPECT_TRUE(fs::exists(m_server.Local("/AHU_MAT_SAPTOBRENVIK_x.csv")));
    EXPECT_FALSE(fs::exists(m_server.Local("/in/AHU_MAT_SAPTOBRENVIK_x.csv")));
    EXPECT_EQ(Price(1), "1.5");
}

// A header alone is an empty file that is still done; no file at all is said.
TEST_F(MasterCostImport, HeaderOnlyFileAndNoFile)
{
    Import();
    EXPECT_EQ(m_boxes.Texts(), std::vector<wxString>{"Remote master cost file not found"});

    WriteFileBytes(m_server.Local("/in/AHU_MAT_SAPTOBRENVIK_empty.csv"), "header only\r\n");
    CMessageBoxScript boxes;
    Import();
    EXPECT_EQ(boxes.Texts(), std::vector<wxString>{kCompleted});
    EXPECT_TRUE(fs::exists(m_server.Local("/done/AHU_MAT_SAPTOBRENVIK_empty.csv")));
    EXPECT_EQ(m_gaugeRange, 0);
}
