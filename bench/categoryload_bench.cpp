// Choosing a PREZZI category in the main dialog through the real combo change (reload: column
// set-up, read transaction, the loader's accessor and row copy into the record array, the list
// filled and its first screen drawn), against the raw SQLite step loop over the same filtered query
// in the same run: the fastest raw loop over the same columns (texts taken as stored, UTF-8).
// Prints the ratio and the peak memory with their targets.
// Needs a display: xvfb-run -a bench_categoryload [rows = 100000] [repeats = 5]
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include "app/controls/daocombo.h"
#include "app/gui/dialogex.h"
#include "app/gui/resource.h"
#include "app/maindlg/varnholtdlg.h"
#include "app/startup/guiplatform.h"
#include "app/startup/varnholtapp.h"
#include "benchsupport.h"
#include "core/messagebox.h"
#include "db/jetdialect.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"
#include "support/varnholtdlgtesting.h"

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

/// The target of a category change against the raw loop, and of its peak memory.
constexpr double kChangeRatioTarget = 3.0;
constexpr double kChangePeakTargetMiB = 250.0;

/// The reference: the same filtered query stepped through with the same columns read, texts
/// copied as stored (the fastest raw loop, as in the read benchmarks).
long RawLoop(sqlite3* db, const std::string& sql)
{
    auto statement = bench::Prepare(db, sql);
    sqlite3_stmt* s = statement.get();
    long rows = 0;
    char codInterno[256], descr[256], codart[51], date[32];
    long sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
    {
        sum += bench::ColumnInt(s, 0);
        bench::CopyText(s, 1, codInterno, sizeof codInterno);
        sum += static_cast<long>(bench::ColumnDouble(s, 2));
        bench::CopyText(s, 3, date, sizeof date);
        bench::CopyText(s, 4, descr, sizeof descr);
        bench::CopyText(s, 5, codart, sizeof codart);
        ++rows;
    }
    bench::g_sink = bench::g_sink + sum + codInterno[0] + descr[0] + codart[0] + date[0];
    return rows;
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        const long rows = bench::Option(argc, argv, 1, 100000);
        const int repeats = static_cast<int>(bench::Option(argc, argv, 2, 5));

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
            if (Inside(dlg).m_comboCategory1 == nullptr)
                throw std::runtime_error("the main dialog cannot be made");
            dlg.Show();
            static_cast<wxTextCtrl*>(dlg.FindWindow(IDC_DATABASE_PATH))->ChangeValue(wxString::FromUTF8(path));
            dlg.OnBnClickedSignIn();
            if (!Inside(dlg).m_costDb.IsOpen())
                throw std::runtime_error("the sign-in failed");
            Choose(dlg, Inside(dlg).m_comboCategory1, 0);
            if (Inside(dlg).m_arPrices.GetSize() != rows)
                throw std::runtime_error("the category did not load every row");

            auto raw = bench::OpenRaw(path, bench::kKey);
            const std::string sql = CJetDialect::ToSqlite(dlg.BuildPricesQuery(false));
            long rawRows = 0;
            // In turn: one reload (the category-3 change), the raw loop, and the category-1
            // change, which fills categories 2 and 3 and reloads after each.
            bench::Runs change, reference, change1;
            for (int i = 0; i < repeats; ++i)
            {
                change.seconds.push_back(bench::BestSeconds(1, [&] { Choose(dlg, Inside(dlg).m_comboCategory3, 0); }));
                reference.seconds.push_back(bench::BestSeconds(1, [&] { rawRows = RawLoop(raw.get(), sql); }));
                change1.seconds.push_back(bench::BestSeconds(1, [&] { Choose(dlg, Inside(dlg).m_comboCategory1, 0); }));
            }
            if (Inside(dlg).m_list->GetItemCount() != rows)
                throw std::runtime_error("the list does not show every row");
            if (rawRows != rows)
                throw std::runtime_error("the reference loop read another number of rows");

            std::printf("PREZZI category of %ld rows chosen in the main dialog, %d runs each in turn (the machine "
                        "may be shared: compare within this run)\n",
                        rows, repeats);
            std::printf("  %-34s %9s %9s %9s\n", "ms", "median", "best", "first");
            const auto line = [](const char* name, const bench::Runs& r) {
                std::printf("  %-34s %9.1f %9.1f %9.1f\n", name, r.Median() * 1e3, r.Best() * 1e3,
                            r.seconds.front() * 1e3);
            };
            line("category change (one reload)", change);
            line("raw UTF-8 step loop, same query", reference);
            line("category-1 change (two reloads)", change1);
            std::printf("  (the first change follows the sign-in's own load; the first raw loop is the first in\n"
                        "   this process)\n");
            bench::Target("category change / raw, median", change.Median() / reference.Median(), kChangeRatioTarget,
                          true);
            std::printf("  %-44s %8.2f  (no target)\n", "category change / raw, best",
                        change.Best() / reference.Best());
            std::printf("  %-44s %8.2f  (no target)\n", "category-1 change / raw, median",
                        change1.Median() / reference.Median());
            bench::Target("peak resident memory, MiB", bench::PeakResidentMiB(), kChangePeakTargetMiB, true);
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
