// Choosing a PREZZI category in the main dialog through the real combo change (reload: column
// set-up, read transaction, the loader's accessor and row copy into the record array, the list
// filled and its first screen drawn), against the raw SQLite step loop over the same filtered query
// in the same run. Prints the ratio and the peak memory.
// Needs a display: xvfb-run -a bench_categoryload [rows = 100000] [repeats = 3]
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include "app/daocombo.h"
#include "app/dialogex.h"
#include "app/guiplatform.h"
#include "app/resource.h"
#include "app/varnholtapp.h"
#include "app/varnholtdlg.h"
#include "benchsupport.h"
#include "core/messagebox.h"
#include "db/jetdialect.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"

namespace
{
/// Sends a selection change of a combo box to the dialog, as a user's choice does.
void Choose(CVarnholtDlg& dlg, CDAOCombo* combo, int index)
{
    combo->SetSelection(index);
    wxCommandEvent change(wxEVT_COMBOBOX, combo->GetId());
    change.SetEventObject(combo);
    dlg.GetEventHandler()->SafelyProcessEvent(change);
    wxTheApp->Yield(true);
}

/// The reference: the same filtered query stepped through with the same columns read.
long RawLoop(sqlite3* db, const std::string& sql)
{
    auto statement = bench::Prepare(db, sql);
    long rows = 0;
    char16_t text[256];
    while (sqlite3_step(statement.get()) == SQLITE_ROW)
    {
        long sum = sqlite3_column_int(statement.get(), 0);
        for (int column : {1, 4, 5})
        {
            const void* p = sqlite3_column_text16(statement.get(), column);
            std::size_t bytes = static_cast<std::size_t>(sqlite3_column_bytes16(statement.get(), column));
            bytes = bytes < sizeof text - 2 ? bytes : sizeof text - 2;
            std::memcpy(text, p ? p : u"", p ? bytes : 0);
            sum += text[0];
        }
        sum += static_cast<long>(sqlite3_column_double(statement.get(), 2));
        sum += sqlite3_column_bytes(statement.get(), 3);
        bench::g_sink = bench::g_sink + sum;
        ++rows;
    }
    return rows;
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        const long rows = bench::Option(argc, argv, 1, 100000);
        const int repeats = static_cast<int>(bench::Option(argc, argv, 2, 3));

        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, argv))
            throw std::runtime_error("no display (run under xvfb-run -a)");
        InitGuiPlatform();
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });

        CScratchDir dir;
        const std::string path = dir.File("Prezzi.mdb");
        {
            // One category path holding every row, so that the change loads all of them.
            CCostFixture fixture(path, CostSchema::Prezzi, bench::kKey);
            fixture.AddSampleRows("PREZZI", static_cast<std::size_t>(rows));
            fixture.Exec("INSERT INTO CATEGORIA1 VALUES (1, 'All'); INSERT INTO CATEGORIA2 VALUES (10, 1, 'All');"
                         "INSERT INTO CATEGORIA3 VALUES (100, 10, 'All');"
                         "UPDATE PREZZI SET CATEGORIA1 = 1, CATEGORIA2 = 10, CATEGORIA3 = 100;");
        }

        // The dialog and the application object end before the GUI does.
        {
            CVarnholtApp app;
            app.m_strPrezziPassword = wxString::FromUTF8(bench::kKey);
            CVarnholtDlg dlg;
            // Made and initialised as its modal run does, then left open for the measured changes.
            CDialogEx::SetModalRunner([](CDialogEx&) { return IDOK; });
            dlg.DoModal();
            if (dlg.m_comboCategory1 == nullptr)
                throw std::runtime_error("the main dialog cannot be made");
            dlg.Show();
            static_cast<wxTextCtrl*>(dlg.FindWindow(IDC_DATABASE_PATH))->ChangeValue(wxString::FromUTF8(path));
            dlg.OnBnClickedSignIn();
            if (!dlg.m_costDb.IsOpen())
                throw std::runtime_error("the sign-in failed");
            Choose(dlg, dlg.m_comboCategory1, 0);
            if (dlg.m_arPrices.GetSize() != rows)
                throw std::runtime_error("the category did not load every row");

            // One reload: the category-3 change.
            const double change = bench::BestSeconds(repeats, [&] { Choose(dlg, dlg.m_comboCategory3, 0); });
            // The category-1 change fills categories 2 and 3 and reloads after each.
            const double change1 = bench::BestSeconds(repeats, [&] { Choose(dlg, dlg.m_comboCategory1, 0); });
            if (dlg.m_list->GetItemCount() != rows)
                throw std::runtime_error("the list does not show every row");

            auto raw = bench::OpenRaw(path, bench::kKey);
            const std::string sql = CJetDialect::ToSqlite(dlg.BuildPricesQuery(false));
            long rawRows = 0;
            const double reference = bench::BestSeconds(repeats, [&] { rawRows = RawLoop(raw.get(), sql); });
            if (rawRows != rows)
                throw std::runtime_error("the reference loop read another number of rows");

            std::printf("PREZZI category of %ld rows chosen in the main dialog\n", rows);
            std::printf("  category change (one reload):     %8.1f ms\n", change * 1e3);
            std::printf("  raw SQLite step loop, same query: %8.1f ms\n", reference * 1e3);
            std::printf("  ratio change / raw:               %8.2f\n", change / reference);
            std::printf("  category-1 change (two reloads):  %8.1f ms (ratio %.2f)\n", change1 * 1e3,
                        change1 / reference);
            std::printf("  peak resident memory:             %8.1f MiB\n", bench::PeakResidentMiB());
        }
        wxEntryCleanup();
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "category load benchmark: %s\n", e.what());
        return 1;
    }
}
