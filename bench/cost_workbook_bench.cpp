// Workbook export and import of 100,000 PREZZI records, side by side with their references:
//  (a) export against libxlsxwriter's constant-memory writer writing the same cells;
//  (b) import (load, checks, read, update, commit) against the raw SQLite loop that applies the
//      same parameterised UPDATEs in one transaction on the same encrypted database, opened the
//      same way (key, 4 KiB cipher pages, page cache; key derivation outside the timing); the
//      import's own update + commit against that loop is the like-for-like line;
//  (c) both against openpyxl (write-only / read-only) with Python's sqlite3 on a plain copy.
// Each variant runs in a process of its own, so that its peak resident memory is its own.
//
//   bench_cost_workbook [rows]          (default 100000; run from the build folder)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include "core/messagebox.h"
#include "costdata/costdatabase.h"
#include "costdata/costworkbook.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"
#include "db/jetdialect.h"
#include "support/costfixture.h"
#include "xlsx/book.h"
#include "support/costarrayset.h"

namespace fs = std::filesystem;

namespace
{

/// Default number of PREZZI records.
constexpr std::size_t kDefaultRows = 100000;
/// Runs of each variant; the best time counts, the highest peak memory counts.
constexpr int kRuns = 5;
/// The settings with which the data-access layer opens a keyed cost database.
const char* const kOpenPragmas = "PRAGMA cipher_page_size = 4096; PRAGMA cache_size = -65536;";
/// The SQLCipher key of the benchmark database.
const char* const kPassword = "bench-key";
/// The statement of the import, as the workbook class runs it.
const char* const kPriceUpdate = "UPDATE [PREZZI] SET [PREZZI].Prezzo = ?,[PREZZI].CODART = ?,[PREZZI].Data = Date() "
                                 "WHERE [PREZZI].IDPrezzo = ? AND [PREZZI].CodInterno = ? "
                                 "AND ([PREZZI].Prezzo <> ? OR [PREZZI].CODART <> ? )";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// A child's answer: the measured seconds, its peak resident memory and the seconds of the
/// database part alone (update + commit), on one line.
void Report(double seconds, double databaseSeconds = 0)
{
    std::printf("%.6f %ld %.6f\n", seconds, PeakRssKb(), databaseSeconds);
}

/// Loads PREZZI into the record array as a list load does, one row at a time. Prices are raised
/// by one unit when @p raise is set, so that an import of the export changes every row.
void LoadPrices(CCostDatabase& db, CPriceArray& prices, bool raise)
{
    CCommand<CDynamicAccessor> query;
    if (FAILED(query.Open(db.m_session, "SELECT IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART FROM [PREZZI]")))
        std::exit(2);
    InfoPrice record;
    for (HRESULT hr = query.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = query.MoveNext())
    {
        record.Clear();
        query.GetValue(1, &record.IdPrezzo);
        record.CodInterno = query.GetValueText(2);
        query.GetValue(3, &record.Prezzo);
        if (raise)
            record.Prezzo += 10000;
        record.Data.ParseIsoText(query.GetValueText(4));
        record.DESCR = query.GetValueText(5);
        record.CODART = query.GetValueText(6);
        prices.Add(record);
    }
}

// ---- child processes: each measures one variant ----

int RunExport(const std::string& dir)
{
    fs::current_path(dir);
    SetMessageBoxHandler([](const MessageBoxRequest& box) {
        std::fprintf(stderr, "box: %s\n", box.text.utf8_string().c_str());
        return IDOK;
    });
    CCostDatabase db;
    if (!db.Open("Prezzi.mdb", kPassword))
        return 2;
    CCostArraySet a;
    LoadPrices(db, a.prices, true);
    const wxString version = db.GetDbVersion();

    const auto start = Clock::now();
    CCostWorkbook workbook;
    if (!workbook.PrepareFile(true, 0))
        return 3;
    workbook.LoadOutput();
    const double loaded = Seconds(start);
    workbook.ExportTable(version, 0, a.prices, a.components, a.mixtures, a.lamierati, a.fori, a.len, a.pc, a.att,
                         a.eurovent);
    const double written = Seconds(start);
    workbook.Save(true);
    workbook.ReleaseBook();
    const double saved = Seconds(start);
    std::fprintf(stderr, "export phases: copy+load %.3f, cells %.3f, save %.3f\n", loaded, written - loaded,
                 saved - written);
    Report(saved);
    return 0;
}

int RunXlsxWriter(const std::string& dir)
{
    fs::current_path(dir);
    CCostDatabase db;
    if (!db.Open("Prezzi.mdb", kPassword))
        return 2;
    CPriceArray prices;
    LoadPrices(db, prices, true);

    const auto start = Clock::now();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt("xlsxwriter.xlsx", &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const char* stamp[] = {"Exported on", "13/12/2026", "DB version", "2.7.11", "Table", "PREZZI"};
    const char* header[] = {"IDTable", "CodInterno", "Data", "Prezzo", "CODART", "DESCR"};
    for (int col = 0; col < 6; ++col)
    {
        worksheet_write_string(sheet, 0, col, stamp[col], nullptr);
        worksheet_write_string(sheet, 1, col, header[col], nullptr);
    }
    for (std::ptrdiff_t i = 0; i < prices.GetSize(); ++i)
    {
        const InfoPrice& r = prices[i];
        const lxw_row_t row = static_cast<lxw_row_t>(i + 2);
        const wxString date = wxString::Format("%02d/%02d/%d", r.Data.GetDay(), r.Data.GetMonth(), r.Data.GetYear());
        worksheet_write_number(sheet, row, 0, r.IdPrezzo, nullptr);
        worksheet_write_string(sheet, row, 1, r.CodInterno.ToString().utf8_string().c_str(), nullptr);
        worksheet_write_string(sheet, row, 2, date.utf8_string().c_str(), nullptr);
        worksheet_write_number(sheet, row, 3, static_cast<double>(r.Prezzo) / 10000.0, nullptr);
        worksheet_write_string(sheet, row, 4, r.CODART.ToString().utf8_string().c_str(), nullptr);
        worksheet_write_string(sheet, row, 5, r.DESCR.ToString().utf8_string().c_str(), nullptr);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        return 3;
    Report(Seconds(start));
    return 0;
}

/// The import of the exported workbook; @p plain runs it on the unencrypted copy (no key).
int RunImport(const std::string& dir, bool plain)
{
    fs::current_path(dir);
    SetMessageBoxHandler([](const MessageBoxRequest& box) {
        std::fprintf(stderr, "box: %s\n", box.text.utf8_string().c_str());
        return IDYES;
    });
    CCostDatabase db;
    if (!db.Open(plain ? "ImportPlain.sqlite" : "Import.mdb", plain ? "" : kPassword))
        return 2;
    CCostArraySet a;

    const auto start = Clock::now();
    CCostWorkbook workbook;
    if (!workbook.m_pBook->load("AHU_Costs.xlsx"))
        return 3;
    const double loaded = Seconds(start);
    if (!workbook.ReadWorkbook(db, a.prices, a.components, a.mixtures, a.lamierati, a.fori, a.len, a.pc, a.att,
                               a.eurovent))
        return 4;
    const double read = Seconds(start);
    db.m_session.StartTransaction(ISOLATIONLEVEL_READCOMMITTED);
    workbook.UpdateDatabase(db, a.prices, a.components, db.m_session, a.mixtures, a.lamierati, a.fori, a.len, a.pc,
                            a.att, a.eurovent);
    const double updated = Seconds(start);
    if (FAILED(db.m_session.Commit()))
        return 5;
    const double committed = Seconds(start);
    workbook.ReleaseBook();
    const double seconds = Seconds(start);
    std::fprintf(stderr, "import phases: load %.3f, check+read %.3f, update %.3f, commit+release %.3f\n", loaded,
                 read - loaded, updated - read, seconds - updated);
    if (a.prices.GetSize() == 0)
        return 6;
    Report(seconds, committed - read);
    return 0;
}

/// The engine's limit: one prepared UPDATE, rebound for every row, in one transaction.
int RunRawLoop(const std::string& dir)
{
    fs::current_path(dir);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2("Import.mdb", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_key(db, kPassword, static_cast<int>(std::strlen(kPassword)));
    if (sqlite3_exec(db, kOpenPragmas, nullptr, nullptr, nullptr) != SQLITE_OK)
        return 2;
    struct Row
    {
        int id;
        std::string code, codart;
        double price;
    };
    std::vector<Row> rows;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT IdPrezzo, CodInterno, Prezzo, CODART FROM PREZZI", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW)
    {
        auto text = [&](int col) {
            const unsigned char* t = sqlite3_column_text(select, col);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        rows.push_back({sqlite3_column_int(select, 0), text(1), text(3), sqlite3_column_double(select, 2) + 1.0});
    }
    sqlite3_finalize(select);
    if (rows.empty())
        return 3;

    const auto start = Clock::now();
    const std::string sql = CJetDialect::ToSqlite(kPriceUpdate);
    sqlite3_stmt* update = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &update, nullptr) != SQLITE_OK)
        return 4;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Row& r : rows)
    {
        sqlite3_bind_double(update, 1, r.price);
        sqlite3_bind_text(update, 2, r.codart.c_str(), static_cast<int>(r.codart.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(update, 3, r.id);
        sqlite3_bind_text(update, 4, r.code.c_str(), static_cast<int>(r.code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(update, 5, r.price);
        sqlite3_bind_text(update, 6, r.codart.c_str(), static_cast<int>(r.codart.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(update) != SQLITE_DONE)
            return 5;
        sqlite3_reset(update);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 6;
    sqlite3_finalize(update);
    const double seconds = Seconds(start);
    sqlite3_close(db);
    Report(seconds, seconds);
    return 0;
}

// ---- the driver ----

struct Measure
{
    double seconds = 0;
    long peakKb = 0;
    double databaseSeconds = 0; ///< best update + commit, where the variant has one
};

/// Runs a command, returns what it printed; exits when it fails.
std::string Capture(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        std::exit(10);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    const int status = ::pclose(pipe);
    if (status != 0)
    {
        std::fprintf(stderr, "failed (%d): %s\n%s", status, command.c_str(), output.c_str());
        std::exit(11);
    }
    return output;
}

/// Best time and highest peak memory of kRuns runs of one variant in a child process.
Measure Run(const std::string& self, const std::string& mode, const std::string& dir,
            const std::function<void()>& before = {})
{
    Measure best{1e9, 0, 1e9};
    for (int run = 0; run < kRuns; ++run)
    {
        if (before)
            before();
        const std::string output = Capture("'" + self + "' --child " + mode + " '" + dir + "'");
        double seconds = 0, database = 0;
        long peak = 0;
        if (std::sscanf(output.c_str(), "%lf %ld %lf", &seconds, &peak, &database) != 3)
            std::exit(12);
        best.seconds = std::min(best.seconds, seconds);
        best.peakKb = std::max(best.peakKb, peak);
        best.databaseSeconds = std::min(best.databaseSeconds, database);
    }
    return best;
}

double JsonNumber(const std::string& json, const std::string& key)
{
    const auto at = json.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::atof(json.c_str() + at + key.size() + 3);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child")
    {
        const std::string mode = argv[2];
        if (mode == "export")
            return RunExport(argv[3]);
        if (mode == "xlsxwriter")
            return RunXlsxWriter(argv[3]);
        if (mode == "import")
            return RunImport(argv[3], false);
        if (mode == "importplain")
            return RunImport(argv[3], true);
        if (mode == "rawloop")
            return RunRawLoop(argv[3]);
        return 1;
    }
    const std::size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : kDefaultRows;
    const std::string self = fs::canonical("/proc/self/exe");
    const std::string source = VARNHOLT_SOURCE_DIR;
    const fs::path dir = fs::temp_directory_path() / ("bench_cost_workbook_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Excel");
    for (const auto& entry : fs::directory_iterator(source + "/Excel"))
        fs::copy_file(entry.path(), dir / "Excel" / entry.path().filename());

    std::printf("Workbook benchmark: %zu PREZZI records\n", rows);
    std::printf("setup: encrypted database (SQLCipher) and a plain copy for Python ...\n");
    std::fflush(stdout);
    {
        CCostFixture encrypted((dir / "Prezzi.mdb").string(), CostSchema::Prezzi, kPassword);
        encrypted.AddSampleRows("PREZZI", rows);
        encrypted.Exec(
            "DELETE FROM [VERSIONE]; INSERT INTO [VERSIONE] (DATA, VERSIONE) VALUES ('05/03/2024', '2.7.11');");
        CCostFixture plain((dir / "Plain.sqlite").string(), CostSchema::Prezzi, "");
        plain.AddSampleRows("PREZZI", rows);
        plain.Exec("DELETE FROM [VERSIONE]; INSERT INTO [VERSIONE] (DATA, VERSIONE) VALUES ('05/03/2024', '2.7.11');");
    }

    const Measure ours = Run(self, "export", dir.string());
    const Measure lxw = Run(self, "xlsxwriter", dir.string());
    auto freshCopy = [&] {
        fs::copy_file(dir / "Prezzi.mdb", dir / "Import.mdb", fs::copy_options::overwrite_existing);
    };
    const Measure imported = Run(self, "import", dir.string(), freshCopy);
    const Measure raw = Run(self, "rawloop", dir.string(), freshCopy);
    const Measure importedPlain = Run(self, "importplain", dir.string(), [&] {
        fs::copy_file(dir / "Plain.sqlite", dir / "ImportPlain.sqlite", fs::copy_options::overwrite_existing);
    });

    const std::string python = Capture("/usr/bin/python3 '" + source + "/bench/cost_workbook_openpyxl.py' '" +
                                       (dir / "Plain.sqlite").string() + "' '" + (dir / "openpyxl.xlsx").string() +
                                       "' '" + (dir / "AHU_Costs.xlsx").string() + "'");
    const double pyExport = JsonNumber(python, "export_s");
    const double pyImport = JsonNumber(python, "import_s");
    const double pyRead = JsonNumber(python, "read_s");
    const double pyUpdate = JsonNumber(python, "update_s");
    const double pyPeakMb = JsonNumber(python, "peak_rss_kb") / 1024.0;

    std::printf("\n%-44s %10s %12s\n", "variant", "seconds", "peak MB");
    std::printf("%-44s %10.3f %12.1f\n", "export, this tool", ours.seconds, ours.peakKb / 1024.0);
    std::printf("%-44s %10.3f %12.1f\n", "export, libxlsxwriter constant memory (a)", lxw.seconds, lxw.peakKb / 1024.0);
    std::printf("%-44s %10.3f %12.1f\n", "import, this tool (load+check+read+update)", imported.seconds,
                imported.peakKb / 1024.0);
    std::printf("%-44s %10.3f %12.1f\n", "import, raw SQLCipher UPDATE loop (b)", raw.seconds, raw.peakKb / 1024.0);
    std::printf("%-44s %10.3f %12.1f\n", "import, this tool on the plain copy", importedPlain.seconds,
                importedPlain.peakKb / 1024.0);
    std::printf("%-44s %10.3f %12.1f\n", "export, openpyxl write-only (c)", pyExport, pyPeakMb);
    std::printf("%-44s %10.3f %12s\n", "import, openpyxl read-only + sqlite3 (c)", pyImport, "(same run)");
    std::printf("%-44s %10.3f / %.3f\n", "  of which read / update", pyRead, pyUpdate);
    std::printf("(c) runs on a plain SQLite copy: Debian's Python sqlite3 cannot open SQLCipher files.\n");

    std::printf("%-44s %10.3f\n", "  update+commit, this tool", imported.databaseSeconds);
    std::printf("(best of %d runs each; the machine may be shared: compare within this run)\n", kRuns);

    std::printf("\n%-44s %8s %10s %s\n", "target", "value", "target", "");
    auto ratio = [](const char* name, double value, double target, bool atMost) {
        const bool ok = atMost ? value <= target : value >= target;
        std::printf("%-44s %8.2f %s %6.2f %s\n", name, value, atMost ? "<=" : ">=", target, ok ? "met" : "MISSED");
    };
    ratio("export / libxlsxwriter", ours.seconds / lxw.seconds, 1.0, true);
    ratio("import / raw update loop", imported.seconds / raw.seconds, 2.0, true);
    std::printf("%-44s %8.2f    (like for like, no target)\n", "  update+commit / raw update+commit",
                imported.databaseSeconds / raw.databaseSeconds);
    ratio("openpyxl import / import (ours encrypted)", pyImport / imported.seconds, 5.0, false);
    std::printf("%-44s %8.2f    (both on plain SQLite, no target)\n", "  openpyxl import / import",
                pyImport / importedPlain.seconds);
    std::printf("%-44s %8.2f    (no target)\n", "openpyxl export / export", pyExport / ours.seconds);
    ratio("peak MB, export", ours.peakKb / 1024.0, 200.0, true);
    ratio("peak MB, import", imported.peakKb / 1024.0, 200.0, true);

    if (std::getenv("VH_BENCH_KEEP") == nullptr)
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    else
        std::printf("kept %s\n", dir.c_str());
    return 0;
}
