// A version of 1,000,000 PREZZI records round the exchange on one workstation: the export of the
// table into its upload workbook (ExportCostTable, as the upload writes it), then the download's
// import of that workbook (ImportCostWorkbooks: backup, read in pieces, update, commit) into a
// fresh copy of the encrypted database. The reference is "Import from Excel" (ImportCostWorkbook)
// of the same workbook into its own fresh copy, run in turn with it: the download must read as
// that import reads, in about its time and within its memory. Each variant runs in a process of
// its own, so that its peak resident memory is its own; the whole load's refusal of the workbook
// is shown, so the figures are those of a version that the whole load could not take.
//
//   bench_version_exchange [rows] [runs]   (defaults 1000000 and 3; run from the build folder)

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/init.h>

#include "core/messagebox.h"
#include "costdata/costdatabase.h"
#include "costdata/workbooktransfer.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"
#include "support/costarrayset.h"
#include "support/costfixture.h"
#include "xlsx/book.h"

namespace fs = std::filesystem;

namespace
{

constexpr std::size_t kDefaultRows = 1000000;
constexpr int kDefaultRuns = 3;
/// How far a peak may rise above the record arrays the process holds: 150 MB, as for the import.
constexpr double kPeakAboveArraysMiB = 150e6 / (1024.0 * 1024.0);
/// The download's import against "Import from Excel" of the same workbook, on the median.
constexpr double kDownloadOverExcelImport = 1.15;
const char* const kPassword = "bench-key";
const char* const kWorkbook = "Download/AHU_Costs1.xlsx";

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

/// A child's answer on one line: seconds and peak resident KiB.
void Report(double seconds)
{
    std::printf("%.6f %ld\n", seconds, PeakRssKb());
}

void TellOnStderr()
{
    SetMessageBoxHandler([](const MessageBoxRequest& box) {
        std::fprintf(stderr, "box: %s\n", box.text.utf8_string().c_str());
        return IDYES;
    });
}

/// Loads PREZZI into the record array as a list load does; every price one unit up, so that the
/// import of the export changes every row.
void LoadPrices(CCostDatabase& db, CPriceArray& prices)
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
        record.Prezzo += 10000;
        record.Data.ParseIsoText(query.GetValueText(4));
        record.DESCR = query.GetValueText(5);
        record.CODART = query.GetValueText(6);
        prices.Add(record);
    }
}

int RunExport(const std::string& dir)
{
    fs::current_path(dir);
    TellOnStderr();
    CCostDatabase db;
    if (!db.Open("Prezzi.mdb", kPassword))
        return 2;
    CCostArraySet a;
    LoadPrices(db, a.prices);
    const CCostArrays arrays{a.prices, a.components, a.mixtures, a.lamierati, a.fori, a.len, a.pc, a.att, a.eurovent};
    const auto start = Clock::now();
    if (ExportCostTable(db, ctPrezzi, arrays, false, wxDateTime::Now(), kWorkbook).outcome != CostExport::Exported)
        return 3;
    Report(Seconds(start));
    return 0;
}

/// The download's import (@p download) or "Import from Excel" of the exported workbook.
int RunImport(const std::string& dir, bool download)
{
    fs::current_path(dir);
    TellOnStderr();
    CCostDatabase db;
    if (!db.Open("Import.mdb", kPassword))
        return 2;
    CCostArraySet a;
    const CCostArrays arrays{a.prices, a.components, a.mixtures, a.lamierati, a.fori, a.len, a.pc, a.att, a.eurovent};
    const auto start = Clock::now();
    const CCostImportResult result = download
                                         ? ImportCostWorkbooks(db, {{ctPrezzi, kWorkbook}}, "Backup/Import.mdb", arrays)
                                         : ImportCostWorkbook(db, kWorkbook, "Backup/Import.mdb", arrays);
    const double seconds = Seconds(start);
    if (!result.Imported())
    {
        std::fprintf(stderr, "not imported: %s\n", result.reason.utf8_string().c_str());
        return 3;
    }
    std::printf("# %s\n", result.message.utf8_string().c_str());
    // Both hold the table's records while they write them (the parent knows how many).
    Report(seconds);
    return 0;
}

/// The whole load of the exported workbook: its answer, on one line.
int RunWholeLoad(const std::string& dir)
{
    fs::current_path(dir);
    Book* book = xlCreateXMLBookW();
    const bool loaded = book->load(kWorkbook);
    std::printf("%s\n", loaded ? "loaded" : ("refused: " + book->errorMessage().utf8_string()).c_str());
    book->release();
    return 0;
}

std::string Capture(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        std::exit(10);
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    if (::pclose(pipe) != 0)
    {
        std::fprintf(stderr, "failed: %s\n%s", command.c_str(), output.c_str());
        std::exit(11);
    }
    return output;
}

/// The runs of one variant, each in a fresh process.
struct Measure
{
    std::vector<double> seconds;
    long peakKb = 0;

    double Median() const
    {
        std::vector<double> v = seconds;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double PeakMiB() const { return static_cast<double>(peakKb) / 1024.0; }

    void Add(const std::string& output)
    {
        // Lines starting with "#" are remarks; the last line holds the figures.
        const auto last = output.find_last_of('\n', output.size() - 2);
        const std::string figures = last == std::string::npos ? output : output.substr(last + 1);
        double s = 0;
        long peak = 0;
        if (std::sscanf(figures.c_str(), "%lf %ld", &s, &peak) != 2)
            std::exit(12);
        seconds.push_back(s);
        peakKb = std::max(peakKb, peak);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child")
    {
        wxInitializer wx;
        const std::string mode = argv[2];
        if (mode == "export")
            return RunExport(argv[3]);
        if (mode == "download")
            return RunImport(argv[3], true);
        if (mode == "excel")
            return RunImport(argv[3], false);
        if (mode == "whole")
            return RunWholeLoad(argv[3]);
        return 1;
    }
    const std::size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : kDefaultRows;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRuns;
    const std::string self = fs::canonical("/proc/self/exe");
    const fs::path dir = fs::temp_directory_path() / ("bench_version_exchange_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Excel");
    fs::create_directories(dir / "Download");
    fs::create_directories(dir / "Backup");
    for (const auto& entry : fs::directory_iterator(std::string(VARNHOLT_SOURCE_DIR) + "/Excel"))
        fs::copy_file(entry.path(), dir / "Excel" / entry.path().filename());

    std::printf("Version exchange benchmark: %zu PREZZI records, %d runs of each variant\n", rows, runs);
    std::fflush(stdout);
    {
        CCostFixture encrypted((dir / "Prezzi.mdb").string(), CostSchema::Prezzi, kPassword);
        encrypted.AddSampleRows("PREZZI", rows);
        encrypted.Exec("DELETE FROM [VERSIONE]; INSERT INTO [VERSIONE] (DATA, VERSIONE) VALUES ('05/03/2024', '2.7.11');");
    }
    const std::string child = "'" + self + "' --child ";
    const std::string where = " '" + dir.string() + "'";
    Measure exported, download, excel;
    for (int run = 0; run < runs; ++run)
        exported.Add(Capture(child + "export" + where));
    const std::string whole = Capture(child + "whole" + where);
    const std::string part = Capture("/usr/bin/python3 -c \"import sys, zipfile; print(zipfile.ZipFile(sys.argv[1])"
                                     ".getinfo('xl/worksheets/sheet1.xml').file_size)\" '" +
                                     (dir / kWorkbook).string() + "'");
    const auto fresh = [&] {
        fs::copy_file(dir / "Prezzi.mdb", dir / "Import.mdb", fs::copy_options::overwrite_existing);
        fs::remove_all(dir / "Backup");
        fs::create_directories(dir / "Backup");
    };
    // In turn, so that a busy spell of a shared machine falls on both.
    for (int run = 0; run < runs; ++run)
    {
        fresh();
        download.Add(Capture(child + "download" + where));
        fresh();
        excel.Add(Capture(child + "excel" + where));
    }

    std::printf("workbook: %ju bytes, its sheet part %s", static_cast<uintmax_t>(fs::file_size(dir / kWorkbook)),
                part.c_str());
    std::printf("whole load of it (Book::load): %s", whole.c_str());
    std::printf("\n%-52s %9s %9s %10s\n", "variant (seconds)", "median", "best", "peak MiB");
    const auto line = [](const char* name, const Measure& m) {
        std::printf("%-52s %9.3f %9.3f %10.1f   runs:", name, m.Median(), m.Best(), m.PeakMiB());
        for (double s : m.seconds)
            std::printf(" %.2f", s);
        std::printf("\n");
    };
    line("export of the table (ExportCostTable)", exported);
    line("download's import (ImportCostWorkbooks)", download);
    line("reference: \"Import from Excel\" (ImportCostWorkbook)", excel);
    // The records of the table, as the export and both imports hold them.
    const double arraysMiB = static_cast<double>(rows) * sizeof(InfoPrice) / (1024.0 * 1024.0);
    std::printf("record arrays: %.1f MiB (%zu bytes a record)\n", arraysMiB, sizeof(InfoPrice));
    std::printf("(each run in a fresh process, on a fresh copy of the database; the machine may be shared)\n");

    std::printf("\n%-52s %8s %10s\n", "target (on the median)", "value", "target");
    const auto target = [](const char* name, double value, double limit) {
        std::printf("%-52s %8.2f <= %6.2f %s\n", name, value, limit, value <= limit ? "met" : "MISSED");
    };
    target("download import / Excel import", download.Median() / excel.Median(), kDownloadOverExcelImport);
    target("peak MiB, download import / Excel import", download.PeakMiB() / excel.PeakMiB(), 1.05);
    target("peak MiB, export (arrays + 150 MB)", exported.PeakMiB(), arraysMiB + kPeakAboveArraysMiB);
    // How far each import rises above the records it holds (told; the two are compared above).
    std::printf("%-52s %8.1f    (Excel import %.1f)\n", "peak MiB above the arrays, download import",
                download.PeakMiB() - arraysMiB, excel.PeakMiB() - arraysMiB);

    if (std::getenv("VH_BENCH_KEEP") == nullptr)
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    else
        std::printf("kept %s\n", dir.c_str());
    return 0;
}
