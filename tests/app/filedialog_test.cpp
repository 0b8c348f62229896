/*
 * Tests for CFileDialog. They check how an MFC-style filter becomes a wx wildcard, when the
 * default extension is added to a chosen name, and that DoModal goes through the installed
 * scripted chooser, which reports the folder and flags it was given.
 */
#include <gtest/gtest.h>

#include <wx/filename.h>

#include "app/gui/filedialog.h"
#include "apptesting.h"
#include "support/scratchdir.h"

// Filters are description|pattern pairs closed by "||". The expected wildcards drop the closing
// separators and turn "*.*" into "*", also inside a pattern list. A text with no pattern part
// gives an empty wildcard.
TEST(FileDialog, FilterBecomesWxWildcard)
{
    const struct
    {
        const char* filter;
        const char* wildcard;
    } cases[] = {
        {"MDB Files (*.mdb)|*.mdb|All Files (*.*)|*.*||", "MDB Files (*.mdb)|*.mdb|All Files (*.*)|*"},
        {"XLSX Files (*.xlsx)|*.xlsx||", "XLSX Files (*.xlsx)|*.xlsx"},
        {"Books|*.xlsx;*.xls||", "Books|*.xlsx;*.xls"},
        {"Any|*.*;*.mdb|", "Any|*;*.mdb"},
        {"", ""},
        {"Lone description", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(CFileDialog::ToWildcard(c.filter), c.wildcard);
    }
}

TEST(FileDialog, ChosenNameGetsTheDefaultExtensionOnlyWhenItHasNone)
{
    CScratchDir dir;
    const wxString bare = wxString::FromUTF8(dir.File("Prezzi"));
    // The file is written to disk so that the open dialog's existence check finds it.
    WriteFileBytes(dir.File("Existing"), "x");
    const wxString existing = wxString::FromUTF8(dir.File("Existing"));

    const struct
    {
        bool open;
        wxString chosen;
        wxString expected;
    } cases[] = {
        {true, bare, bare + ".mdb"},
        {true, bare + ".mdb", bare + ".mdb"},
        {true, bare + ".MDB", bare + ".MDB"},
        {true, existing, existing}, // an existing file to open keeps its exact name
        {false, existing, existing + ".mdb"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        // A fresh dialog per case, so no earlier path carries over.
        CFileDialog dlg(c.open, "mdb", "*.mdb");
        dlg.SetPathName(c.chosen);
        EXPECT_EQ(dlg.GetPathName(), c.expected);
    }
}

TEST(FileDialog, RunsThroughTheInstalledHandler)
{
    {
        // The scripted chooser answers with this path and records the folder and flags that
        // DoModal handed it.
        CScriptedFileDialog chooser("/data/AHU_Costs.xlsx");
        CFileDialog dlg(true, "xlsx", "*.xlsx", OFN_FILEMUSTEXIST, "XLSX Files (*.xlsx)|*.xlsx||");
        dlg.m_strInitialDir = "/data";
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetPathName(), "/data/AHU_Costs.xlsx");
        EXPECT_EQ(dlg.GetFileName(), "AHU_Costs.xlsx");
        EXPECT_EQ(chooser.m_initialDir, "/data");
        EXPECT_EQ(chooser.m_flags, OFN_FILEMUSTEXIST);
    }
    {
        // An empty scripted path makes DoModal return IDCANCEL and leaves no path behind.
        CScriptedFileDialog chooser("");
        CFileDialog dlg(true);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(dlg.GetPathName().empty());
    }
}
