// A master cost file applied to PREZZI through the main dialog's ApplyMasterCostFile (read and
// parse the file's bytes, bound UPDATEs in one transaction, the progress bar redrawn whenever its
// filled part grows by a pixel: a few hundred times for any file) beside a raw parameterised
// UPDATE loop over the same values in one transaction, same run.
// Needs a display: xvfb-run -a bench_mastercost [rows = 100000] [repeats = 5]
#include <cstdio>
#include <stdexcept>
#include <string>

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/init.h>

#include "app/maindlg/varnholtdlg.h"
#include "app/startup/guiplatform.h"
#include "app/startup/varnholtapp.h"
#include "benchsupport.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"
#include "support/varnholtdlgtesting.h"

namespace
{
/// The CSV as the ERP system writes it: CRLF, ";" separators, decimal comma.
std::string MakeCsv(long rows, int round)
{
    std::string text = "MANDT;WERKS;MATNR;PREIS;CODART\r\n";
    // About 40 bytes for each line, so that the string rarely has to grow while it is built.
    text.reserve(static_cast<size_t>(rows) * 40);
    char line[96];
    for (long i = 0; i < rows; ++i)
    {
        // For i = 1234 and round = 2 this writes "100;B01;1234;236,02;CODART-1234": 1234 % 1000 +
        // 2 gives 236, and the round gives the decimals.
        std::snprintf(line, sizeof line, "100;B01;%ld;%ld,%02d;CODART-%ld\r\n", i, i % 1000 + round, round, i);
        text += line;
    }
    return text;
}

double RawLoop(const std::string& path, long rows, int round)
{
    // Opens its own connection to the file; the caller closes the dialog's connection before this
    // and reopens it afterwards.
    bench::unique_sqlite3 db = bench::OpenRaw(path, bench::kKey);
    return bench::BestSeconds(1, [&] {
        // BEGIN and COMMIT wrap every UPDATE in one transaction, as the tool does.
        sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
        auto statement = bench::Prepare(db.get(), "UPDATE PREZZI SET Prezzo = ?, Data = ? WHERE CODART = ?");
        char code[32];
        for (long i = 0; i < rows; ++i)
        {
            std::snprintf(code, sizeof code, "CODART-%ld", i);
            // The same value as the CSV line: for i = 1234 and round = 3 this gives 237 + 0.03 =
            // 237.03.
            sqlite3_bind_double(statement.get(), 1, static_cast<double>(i % 1000 + round) + round / 100.0);
            // The date literal outlives the statement, so SQLITE_STATIC is enough; the code buffer
            // is rewritten for each row, so SQLite copies it with SQLITE_TRANSIENT.
            sqlite3_bind_text(statement.get(), 2, "2024-01-01", -1, SQLITE_STATIC);
            sqlite3_bind_text(statement.get(), 3, code, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement.get()) != SQLITE_DONE)
                throw std::runtime_error("raw UPDATE failed");
            // Reset lets the same prepared statement step again with the next row's bindings.
            sqlite3_reset(statement.get());
        }
        if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("raw COMMIT failed");
    });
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

        CScratchDir dir;
        const std::string dbPath = dir.File("Prezzi.mdb");
        {
            CCostFixture fixture(dbPath, CostSchema::Prezzi, bench::kKey);
            fixture.AddSampleRows("PREZZI", static_cast<size_t>(rows));
        }

        bench::Runs tool, raw;
        // Pre-incremented before each use: the tool's runs get rounds 2, 4, 6 and the raw loop
        // gets 3, 5, 7, so every run writes prices that differ from the run before it.
        int round = 1;
        {
            CVarnholtApp app;
            CVarnholtDlg dlg;
            CDialogEx::SetModalRunner([&](CDialogEx& d) {
                // The cast holds only because the dialog handed to the runner is dlg.
                auto& main = static_cast<CVarnholtDlg&>(d);
                if (!Inside(main).m_costDb.Open(wxString::FromUTF8(dbPath), bench::kKey))
                    throw std::runtime_error("cannot open the database");
                // The progress bar is shown so that its redraws fall inside the timed import.
                Inside(main).m_progress->Show();
                for (int r = 0; r < repeats; ++r)
                {
                    const std::string csv = dir.File("AHU_MAT_SAPTOBRENVIK_" + std::to_string(r) + ".csv");
                    WriteFileBytes(csv, MakeCsv(rows, ++round));
                    tool.seconds.push_back(bench::BestSeconds(1, [&] {
                        if (!main.ApplyMasterCostFile(wxString::FromUTF8(csv)))
                            throw std::runtime_error("the master cost file was refused");
                    }));
                    // Closed so the raw loop's connection has the file to itself, then reopened
                    // for the next ApplyMasterCostFile.
                    Inside(main).m_costDb.Close();
                    raw.seconds.push_back(RawLoop(dbPath, rows, ++round));
                    Inside(main).m_costDb.Open(wxString::FromUTF8(dbPath), bench::kKey);
                }
                return 0;
            });
            dlg.DoModal();
        }
        // The empty runner clears the lambda, which refers to locals of this block that are now
        // gone.
        CDialogEx::SetModalRunner({});

        std::printf("master cost import, %ld lines into %ld PREZZI rows, %d runs each in turn\n", rows, rows, repeats);
        std::printf("  %-48s %9s %9s %9s\n", "ms", "median", "best", "first");
        std::printf("  %-48s %9.1f %9.1f %9.1f\n", "ApplyMasterCostFile (read, parse, UPDATEs, bar)",
                    tool.Median() * 1e3, tool.Best() * 1e3, tool.seconds.front() * 1e3);
        std::printf("  %-48s %9.1f %9.1f %9.1f\n", "raw parameterised UPDATE loop", raw.Median() * 1e3,
                    raw.Best() * 1e3, raw.seconds.front() * 1e3);
        // Only the median ratio is checked against 1.5; the best and first-run ratios are printed
        // without a target.
        bench::Target("ApplyMasterCostFile / raw loop, median", tool.Median() / raw.Median(), 1.5, true);
        std::printf("  %-44s %8.2f  (no target)\n", "ApplyMasterCostFile / raw loop, best", tool.Best() / raw.Best());
        std::printf("  %-44s %8.2f  (no target)\n", "ApplyMasterCostFile / raw loop, first runs",
                    tool.seconds.front() / raw.seconds.front());
        wxEntryCleanup();
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "bench_mastercost: %s\n", e.what());
        return 1;
    }
}
