// Workbook export and import of 100,000 PREZZI records, side by side with their references:
//  (a) export against libxlsxwriter's constant-memory writer writing the same cells, its texts
//      converted to UTF-8 and its dates formatted before its clock starts; both deflate at
//      zlib's default level, and the file sizes are compared;
//  (b) import (load, checks, read, update, commit) against the raw SQLite loop that applies the
//      same parameterised UPDATEs in one transaction on the same encrypted database, opened the
//      same way (key, 4 KiB cipher pages, page cache; key derivation outside the timing); the
//      import's own update + commit against that loop is the like-for-like line;
//  (c) both against openpyxl (write-only / read-only) with Python's sqlite3 on a plain copy.
// Each variant runs in a process of its own, so that its peak resident memory is its own; the
// upload variant loads the three price tables and writes their three upload workbooks. Every
// figure is the median of the runs (best beside it, and the first, cold run); the peaks are
// judged against the record arrays they hold.
//
//   bench_cost_workbook [rows] [runs]   (defaults 100000 and 5; run from the build folder)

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
#include "db/transaction.h"
#include "support/costfixture.h"
#include "xlsx/book.h"
#include "support/costarrayset.h"
#include "benchsupport.h"

namespace fs = std::filesystem;

namespace
{

/// Default number of PREZZI records.
constexpr std::size_t kDefaultRows = 100000;
/// Runs of each variant unless told; the median time counts, the highest peak memory counts.
constexpr int kDefaultRuns = 5;
/// Rows of the two smaller price tables in the upload variant.
constexpr std::size_t kOtherTableRows = 2000;
/// How far a peak may rise above the record arrays the process holds: 150 MB.
constexpr double kPeakAboveArraysMiB = 150e6 / (1024.0 * 1024.0);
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

/// A child's answer: the measured seconds, its peak resident memory, the seconds of the database
/// part alone (update + commit) and the bytes of the record arrays it held, on one line.
void Report(double seconds, double databaseSeconds = 0, double arrayBytes = 0)
{
    std::printf("%.6f %ld %.6f %.0f\n", seconds, PeakRssKb(), databaseSeconds, arrayBytes);
}

template <class Array>
double ArrayBytes(const Array& array)
{
    return static_cast<double>(array.GetSize()) * sizeof(array[0]);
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
    Report(saved, 0, ArrayBytes(a.prices));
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
    // Its texts ready, as the export has them in the records: converted and formatted before the
    // clock starts, so that the reference times the writer alone.
    struct Row
    {
        int id;
        double price;
        std::string code, date, codart, descr;
    };
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(prices.GetSize()));
    for (std::ptrdiff_t i = 0; i < prices.GetSize(); ++i)
    {
        const InfoPrice& r = prices[i];
        rows.push_back({r.IdPrezzo, static_cast<double>(r.Prezzo) / 10000.0,
                        r.CodInterno.ToString().utf8_string(),
                        wxString::Format("%02d/%02d/%d", r.Data.GetDay(), r.Data.GetMonth(), r.Data.GetYear())
                            .utf8_string(),
                        r.CODART.ToString().utf8_string(), r.DESCR.ToString().utf8_string()});
    }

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
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const Row& r = rows[i];
        const lxw_row_t row = static_cast<lxw_row_t>(i + 2);
        worksheet_write_number(sheet, row, 0, r.id, nullptr);
        worksheet_write_string(sheet, row, 1, r.code.c_str(), nullptr);
        worksheet_write_string(sheet, row, 2, r.date.c_str(), nullptr);
        worksheet_write_number(sheet, row, 3, r.price, nullptr);
        worksheet_write_string(sheet, row, 4, r.codart.c_str(), nullptr);
        worksheet_write_string(sheet, row, 5, r.descr.c_str(), nullptr);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        return 3;
    Report(Seconds(start), 0, ArrayBytes(prices));
    return 0;
}

/// The workbook side of an upload of the price database: its three tables loaded whole into
/// their arrays and each written to its upload workbook, as the upload command does before it
/// sends them (the transfer reads each file as it goes).
int RunUpload(const std::string& dir)
{
    fs::current_path(dir);
    SetMessageBoxHandler([](const MessageBoxRequest& box) {
        std::fprintf(stderr, "box: %s\n", box.text.utf8_string().c_str());
        return IDOK;
    });
    CCostDatabase db;
    if (!db.Open("Prezzi.mdb", kPassword))
        return 2;
    fs::create_directories("Download");
    CCostArraySet a;
    const auto start = Clock::now();
    LoadPrices(db, a.prices, false);
    {
        CCommand<CDynamicAccessor> query;
        if (FAILED(query.Open(db.m_session, "SELECT CODICE, CODARTICOLO, TIPOCOMP, PREZZO, PESO FROM [COMPONENTI STRUTTURA]")))
            return 2;
        InfoComponentPrice record;
        for (HRESULT hr = query.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = query.MoveNext())
        {
            record.CODICE = query.GetValueText(1);
            record.CODARTICOLO = query.GetValueText(2);
            query.GetValue(3, &record.TIPOCOMP);
            query.GetValue(4, &record.PREZZO);
            query.GetValue(5, &record.PESO);
            a.components.Add(record);
        }
    }
    {
        CCommand<CDynamicAccessor> query;
        if (FAILED(query.Open(db.m_session, "SELECT * FROM [PREZZI CAMERA DI MISCELA]")))
            return 2;
        InfoMixtureChambersPrice record;
        for (HRESULT hr = query.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = query.MoveNext())
        {
            query.GetValue(1, &record.IdSerranda);
            query.GetValue(4, &record.Height);
            record.Prices.clear();
            for (DBORDINAL c = 5; c <= query.GetColumnCount(); ++c)
            {
                double price = 0;
                query.GetValue(c, &price);
                record.Prices.push_back(price);
            }
            a.mixtures.Add(record);
        }
    }
    const wxString version = db.GetDbVersion();
    for (int type : {ctPrezzi, ctComponentiStruttura, ctPrezziCameraDiMiscela})
    {
        CCostWorkbook workbook;
        workbook.m_strOutputPath = wxString::Format("Download/AHU_Costs%d.xlsx", type + 1);
        if (!workbook.PrepareFile(true, type) || !workbook.LoadOutput() ||
            !workbook.ExportTable(version, type, a.prices, a.components, a.mixtures, a.lamierati, a.fori, a.len, a.pc,
                                  a.att, a.eurovent) ||
            !workbook.Save(true))
            return 3;
        workbook.ReleaseBook();
    }
    const double arrays = ArrayBytes(a.prices) + ArrayBytes(a.components) +
                          static_cast<double>(a.mixtures.GetSize()) * (sizeof(InfoMixtureChambersPrice) + 45 * 8);
    Report(Seconds(start), 0, arrays);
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
    if (!workbook.m_pBook->loadForReading("AHU_Costs.xlsx"))
        return 3;
    const double loaded = Seconds(start);
    if (!workbook.ReadWorkbook(db, a.prices, a.components, a.mixtures, a.lamierati, a.fori, a.len, a.pc, a.att,
                               a.eurovent))
        return 4;
    const double read = Seconds(start);
    CTransaction transaction(db.m_session);
    if (!workbook.UpdateDatabase(db, a.prices, a.components, db.m_session, a.mixtures, a.lamierati, a.fori, a.len,
                                 a.pc, a.att, a.eurovent))
        return 5;
    const double updated = Seconds(start);
    if (FAILED(transaction.Commit()))
        return 5;
    const double committed = Seconds(start);
    workbook.ReleaseBook();
    const double seconds = Seconds(start);
    std::fprintf(stderr, "import phases: load %.3f, check+read %.3f, update %.3f, commit+release %.3f\n", loaded,
                 read - loaded, updated - read, seconds - updated);
    if (a.prices.GetSize() == 0)
        return 6;
    Report(seconds, committed - read, ArrayBytes(a.prices));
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
    if (sqlite3_exec(db, bench::OpenPragmas("Import.mdb").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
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

/// The runs of one variant, each in a fresh process.
struct Measure
{
    std::vector<double> seconds;         ///< in run order: the first is the cold run
    std::vector<double> databaseSeconds; ///< update + commit, where the variant has one
    long peakKb = 0;                     ///< the highest of the runs
    double arrayBytes = 0;               ///< the record arrays the variant held

    static double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Median() const { return Median(seconds); }
    double Cold() const { return seconds.front(); }
    double DatabaseMedian() const { return Median(databaseSeconds); }
    double PeakMiB() const { return static_cast<double>(peakKb) / 1024.0; }
    double ArraysMiB() const { return arrayBytes / (1024.0 * 1024.0); }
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

/// @p runs runs of one variant, each in a child process.
Measure Run(const std::string& self, const std::string& mode, const std::string& dir, int runs,
            const std::function<void()>& before = {})
{
    Measure m;
    for (int run = 0; run < runs; ++run)
    {
        if (before)
            before();
        const std::string output = Capture("'" + self + "' --child " + mode + " '" + dir + "'");
        double seconds = 0, database = 0, arrays = 0;
        long peak = 0;
        if (std::sscanf(output.c_str(), "%lf %ld %lf %lf", &seconds, &peak, &database, &arrays) != 4)
            std::exit(12);
        m.seconds.push_back(seconds);
        m.databaseSeconds.push_back(database);
        m.peakKb = std::max(m.peakKb, peak);
        m.arrayBytes = arrays;
    }
    return m;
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
        wxInitializer wx;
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
        if (mode == "upload")
            return RunUpload(argv[3]);
        return 1;
    }
    const std::size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : kDefaultRows;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRuns;
    const std::string self = fs::canonical("/proc/self/exe");
    const std::string source = VARNHOLT_SOURCE_DIR;
    const fs::path dir = fs::temp_directory_path() / ("bench_cost_workbook_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Excel");
    for (const auto& entry : fs::directory_iterator(source + "/Excel"))
        fs::copy_file(entry.path(), dir / "Excel" / entry.path().filename());

    std::printf("Workbook benchmark: %zu PREZZI records, %d runs of each variant\n", rows, runs);
    std::printf("setup: encrypted database (SQLCipher) and a plain copy for Python ...\n");
    std::fflush(stdout);
    {
        CCostFixture encrypted((dir / "Prezzi.mdb").string(), CostSchema::Prezzi, kPassword);
        encrypted.AddSampleRows("PREZZI", rows);
        encrypted.AddSampleRows("COMPONENTI STRUTTURA", kOtherTableRows);
        encrypted.AddSampleRows("PREZZI CAMERA DI MISCELA", kOtherTableRows);
        encrypted.Exec(
            "DELETE FROM [VERSIONE]; INSERT INTO [VERSIONE] (DATA, VERSIONE) VALUES ('05/03/2024', '2.7.11');");
        CCostFixture plain((dir / "Plain.sqlite").string(), CostSchema::Prezzi, "");
        plain.AddSampleRows("PREZZI", rows);
        plain.Exec("DELETE FROM [VERSIONE]; INSERT INTO [VERSIONE] (DATA, VERSIONE) VALUES ('05/03/2024', '2.7.11');");
    }

    // The two writers in turn, so that a busy spell of a shared machine falls on both.
    Measure ours, lxw;
    for (int run = 0; run < runs; ++run)
    {
        const Measure one = Run(self, "export", dir.string(), 1);
        const Measure other = Run(self, "xlsxwriter", dir.string(), 1);
        ours.seconds.push_back(one.seconds[0]);
        ours.peakKb = std::max(ours.peakKb, one.peakKb);
        ours.arrayBytes = one.arrayBytes;
        lxw.seconds.push_back(other.seconds[0]);
        lxw.peakKb = std::max(lxw.peakKb, other.peakKb);
        lxw.arrayBytes = other.arrayBytes;
    }
    const auto oursBytes = fs::file_size(dir / "AHU_Costs.xlsx");
    const auto lxwBytes = fs::file_size(dir / "xlsxwriter.xlsx");
    auto freshCopy = [&] {
        fs::copy_file(dir / "Prezzi.mdb", dir / "Import.mdb", fs::copy_options::overwrite_existing);
    };
    Measure imported, raw;
    for (int run = 0; run < runs; ++run)
    {
        const Measure one = Run(self, "import", dir.string(), 1, freshCopy);
        const Measure other = Run(self, "rawloop", dir.string(), 1, freshCopy);
        imported.seconds.push_back(one.seconds[0]);
        imported.databaseSeconds.push_back(one.databaseSeconds[0]);
        imported.peakKb = std::max(imported.peakKb, one.peakKb);
        imported.arrayBytes = one.arrayBytes;
        raw.seconds.push_back(other.seconds[0]);
        raw.databaseSeconds.push_back(other.databaseSeconds[0]);
        raw.peakKb = std::max(raw.peakKb, other.peakKb);
    }
    const Measure importedPlain = Run(self, "importplain", dir.string(), runs, [&] {
        fs::copy_file(dir / "Plain.sqlite", dir / "ImportPlain.sqlite", fs::copy_options::overwrite_existing);
    });
    const Measure upload = Run(self, "upload", dir.string(), runs);

    const bool python = std::getenv("VH_BENCH_NO_PYTHON") == nullptr;
    double pyExport = -1, pyImport = -1, pyRead = -1, pyUpdate = -1, pyPeakMb = -1;
    if (python)
    {
        const std::string out = Capture("/usr/bin/python3 '" + source + "/bench/cost_workbook_openpyxl.py' '" +
                                        (dir / "Plain.sqlite").string() + "' '" + (dir / "openpyxl.xlsx").string() +
                                        "' '" + (dir / "AHU_Costs.xlsx").string() + "'");
        pyExport = JsonNumber(out, "export_s");
        pyImport = JsonNumber(out, "import_s");
        pyRead = JsonNumber(out, "read_s");
        pyUpdate = JsonNumber(out, "update_s");
        pyPeakMb = JsonNumber(out, "peak_rss_kb") / 1024.0;
    }

    std::printf("\n%-46s %9s %9s %9s %10s\n", "variant (seconds)", "median", "best", "cold", "peak MiB");
    auto line = [](const char* name, const Measure& m) {
        std::printf("%-46s %9.3f %9.3f %9.3f %10.1f\n", name, m.Median(), m.Best(), m.Cold(), m.PeakMiB());
    };
    line("export, this tool", ours);
    line("export, libxlsxwriter constant memory (a)", lxw);
    line("import, this tool (load+check+read+update)", imported);
    line("import, raw SQLCipher UPDATE loop (b)", raw);
    line("import, this tool on the plain copy", importedPlain);
    line("upload workbooks, the three price tables", upload);
    std::printf("%-46s %9.3f    (update+commit, median)\n", "  of the import", imported.DatabaseMedian());
    std::printf("file size: this tool %ju bytes, libxlsxwriter %ju bytes\n", static_cast<uintmax_t>(oursBytes),
                static_cast<uintmax_t>(lxwBytes));
    std::printf("record arrays: export and import %.1f MiB, upload %.1f MiB\n", ours.ArraysMiB(), upload.ArraysMiB());
    if (python)
    {
        std::printf("%-46s %9.3f %30.1f\n", "export, openpyxl write-only (c)", pyExport, pyPeakMb);
        std::printf("%-46s %9.3f   (read %.3f, update %.3f)\n", "import, openpyxl read-only + sqlite3 (c)", pyImport,
                    pyRead, pyUpdate);
        std::printf("(c) runs once, on a plain SQLite copy: Debian's Python sqlite3 cannot open SQLCipher files.\n");
    }
    std::printf("(each run in a fresh process; the cold figure is the first run; the machine may be shared:\n"
                " the ratios compare runs made in turn within this run)\n");

    std::printf("\n%-46s %8s %10s %s\n", "target (on the median)", "value", "target", "");
    auto ratio = [](const char* name, double value, double target, bool atMost) {
        const bool ok = atMost ? value <= target : value >= target;
        std::printf("%-46s %8.2f %s %6.2f %s\n", name, value, atMost ? "<=" : ">=", target, ok ? "met" : "MISSED");
    };
    ratio("export / libxlsxwriter", ours.Median() / lxw.Median(), 1.0, true);
    std::printf("%-46s %8.2f    (best %.2f, cold %.2f)\n", "", ours.Median() / lxw.Median(), ours.Best() / lxw.Best(),
                ours.Cold() / lxw.Cold());
    ratio("file size / libxlsxwriter's", static_cast<double>(oursBytes) / static_cast<double>(lxwBytes), 1.05, true);
    ratio("import / raw update loop", imported.Median() / raw.Median(), 2.0, true);
    std::printf("%-46s %8.2f    (best %.2f, cold %.2f)\n", "", imported.Median() / raw.Median(),
                imported.Best() / raw.Best(), imported.Cold() / raw.Cold());
    std::printf("%-46s %8.2f    (like for like, no target)\n", "  update+commit / raw update+commit",
                imported.DatabaseMedian() / raw.DatabaseMedian());
    if (python)
    {
        ratio("openpyxl import / import (ours encrypted)", pyImport / imported.Median(), 5.0, false);
        std::printf("%-46s %8.2f    (both on plain SQLite, no target)\n", "  openpyxl import / import",
                    pyImport / importedPlain.Median());
        std::printf("%-46s %8.2f    (no target)\n", "openpyxl export / export", pyExport / ours.Median());
    }
    ratio("peak MiB, export (arrays + 150 MB)", ours.PeakMiB(), ours.ArraysMiB() + kPeakAboveArraysMiB, true);
    ratio("peak MiB, import (arrays + 150 MB)", imported.PeakMiB(), imported.ArraysMiB() + kPeakAboveArraysMiB, true);
    ratio("peak MiB, upload (arrays + 150 MB)", upload.PeakMiB(), upload.ArraysMiB() + kPeakAboveArraysMiB, true);

    if (std::getenv("VH_BENCH_KEEP") == nullptr)
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    else
        std::printf("kept %s\n", dir.c_str());
    return 0;
}
