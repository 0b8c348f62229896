// Export and import of a cost table through the xlsx layer, side by side with the references:
// libxlsxwriter in constant-memory mode writing the same cells (export) and openpyxl reading
// them (import). The texts of both writers are made before their clocks start; the rows are
// written out as they are made, as the workbook class's export does. Each is run [repeats] times
// in turn with its reference: median, best and first run.
// Usage: bench_xlsx_workbook [rows = 100000] [repeats = 3]; prints seconds and ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <wx/init.h>
#include <xlsxwriter.h>

#include "xlsx/book.h"

namespace
{

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Uses RUSAGE_SELF, so the python child of ReferenceImport is not counted. On Linux ru_maxrss is
// in kilobytes, so dividing by 1024 gives MiB: 524288 becomes 512.
long PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// One price row: id, code, date, price, article, description (numbers and texts as exported).
wxString Code(int r)
{
    return wxString::Format("COD-%06d", r);
}
// The text holds a non-ASCII letter and the XML specials & < >, so every writer has to encode and
// escape it. Because of r % 5000, rows 0 and 5000 share the same text.
wxString Description(int r)
{
    return wxString::FromUTF8("Description of article ") << (r % 5000) << wxString::FromUTF8(", è & <ok>");
}

// Holds the cell texts made up front and runs the four timed passes. Export must run before Import
// and ReferenceImport, since both read the file it writes at Out().
class CWorkbookBench
{
public:
    // Builds every text once, as wxString for the workbook class and as UTF-8 for libxlsxwriter,
    // so no formatting or conversion falls inside a timed pass. Article codes use i*7, so row 3
    // gets "COD-000021".
    CWorkbookBench(int rows, std::string folder) : m_rows(rows), m_folder(std::move(folder))
    {
        for (int i = 0; i < rows; ++i)
        {
            m_code.push_back(Code(i));
            m_article.push_back(Code(i * 7));
            m_descr.push_back(Description(i));
            m_codeUtf8.push_back(m_code.back().utf8_string());
            m_articleUtf8.push_back(m_article.back().utf8_string());
            m_descrUtf8.push_back(m_descr.back().utf8_string());
        }
    }

    // Export: copy the template, load it, write every cell, save.
    double Export()
    {
        // The clock starts before the template copy, so copying and loading count as part of the
        // export.
        auto start = Clock::now();
        std::filesystem::copy_file(std::string(VARNHOLT_SOURCE_DIR) + "/Excel/AHU_Costs_Template.xlsx", Out(),
                                   std::filesystem::copy_options::overwrite_existing);
        Book* book = xlCreateXMLBookW();
        if (!book->load(Out()))
            Die(book->errorMessage());
        Sheet* sheet = book->getSheet(0);
        sheet->writeStr(0, 1, "5/3/2024");
        sheet->writeStr(0, 3, "3.2");
        sheet->writeStr(0, 5, "PREZZI");
        sheet->streamRows();
        // Data rows begin at the row lastRow reports once the three header cells are written.
        const int first = sheet->lastRow();
        const wxString date("05/03/2024");
        for (int i = 0; i < m_rows; ++i)
        {
            const int r = first + i;
            sheet->writeNum(r, 0, i + 1);
            sheet->writeStr(r, 1, m_code[static_cast<std::size_t>(i)]);
            sheet->writeStr(r, 2, date);
            // Adding i keeps every price distinct: row 2 gets 14.3456.
            sheet->writeNum(r, 3, 12.3456 + i);
            sheet->writeStr(r, 4, m_article[static_cast<std::size_t>(i)]);
            sheet->writeStr(r, 5, m_descr[static_cast<std::size_t>(i)]);
        }
        if (!book->save(Out()))
            Die(book->errorMessage());
        book->release();
        return Seconds(start);
    }

    // Reference export: the same cells with libxlsxwriter's constant-memory writer.
    double ReferenceExport()
    {
        auto start = Clock::now();
        // The zero-initialised options leave every libxlsxwriter option other than constant_memory
        // at its default.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        std::string path = m_folder + "/reference.xlsx";
        lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        for (int i = 0; i < m_rows; ++i)
        {
            // Rows start at 2, the row where Import's read loop begins.
            const int r = 2 + i;
            worksheet_write_number(sheet, r, 0, i + 1, nullptr);
            worksheet_write_string(sheet, r, 1, m_codeUtf8[static_cast<std::size_t>(i)].c_str(), nullptr);
            worksheet_write_string(sheet, r, 2, "05/03/2024", nullptr);
            worksheet_write_number(sheet, r, 3, 12.3456 + i, nullptr);
            worksheet_write_string(sheet, r, 4, m_articleUtf8[static_cast<std::size_t>(i)].c_str(), nullptr);
            worksheet_write_string(sheet, r, 5, m_descrUtf8[static_cast<std::size_t>(i)].c_str(), nullptr);
        }
        // workbook_close writes the file and frees the workbook, and its result is the only sign
        // of whether the file was written.
        if (workbook_close(workbook) != LXW_NO_ERROR)
            Die("libxlsxwriter failed");
        return Seconds(start);
    }

    // Import: load the exported file and read every cell.
    double Import()
    {
        auto start = Clock::now();
        Book* book = xlCreateXMLBookW();
        if (!book->load(Out()))
            Die(book->errorMessage());
        Sheet* sheet = book->getSheet(0);
        double sum = 0;
        size_t chars = 0;
        // Reads from row 2 up to but not including lastRow(): numbers in columns 0 and 3, texts in
        // columns 1, 2, 4 and 5.
        for (int r = 2; r < sheet->lastRow(); ++r)
        {
            sum += sheet->readNum(r, 0) + sheet->readNum(r, 3);
            for (int c : {1, 2, 4, 5})
                chars += sheet->readStr(r, c).value_or(wxString()).length();
        }
        book->release();
        // A pass that read no positive sum or no text is treated as failed, so an empty read is
        // never reported as a fast one.
        if (sum <= 0 || chars == 0)
            Die("nothing read");
        return Seconds(start);
    }

    // Reference import: openpyxl reads every cell of the same file.
    double ReferenceImport()
    {
        auto start = Clock::now();
        // Reads Out(), the workbook class's export, not reference.xlsx. The time includes starting
        // python and importing openpyxl. The cell count goes to stderr, which is discarded, so
        // only the exit status is checked.
        std::string command = "/usr/bin/python3 -c \"import sys, openpyxl\n"
                              "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
                              "n = sum(1 for row in ws.iter_rows(values_only=True) for v in row if v is not None)\n"
                              "print(n, file=sys.stderr)\" " +
                              Out() + " 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            Die("openpyxl failed");
        return Seconds(start);
    }

private:
    std::string Out() const { return m_folder + "/export.xlsx"; }
    // Ends the whole process with status 1 from any pass, so a failed run prints no timings.
    [[noreturn]] static void Die(const wxString& why)
    {
        std::fprintf(stderr, "bench failed: %s\n", why.utf8_str().data());
        std::exit(1);
    }

    int m_rows;
    std::string m_folder;
    std::vector<wxString> m_code, m_article, m_descr;
    std::vector<std::string> m_codeUtf8, m_articleUtf8, m_descrUtf8;
};

struct Runs
{
    std::vector<double> seconds;
    // Sorts a copy so First still sees run order. With 4 runs {1,2,3,5} the median is (2+3)/2 =
    // 2.5; with 3 runs it is the middle one.
    double Median() const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    // min_element and front need at least one run, which main's clamp of repeats to 1 guarantees.
    double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double First() const { return seconds.front(); }
};

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    // atoi yields 0 for an argument that is not a number.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // A writable array is needed because mkdtemp replaces the XXXXXX in place with the folder's
    // unique name.
    char folder[] = "/tmp/vh-bench-xlsx-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    CWorkbookBench bench(rows, folder);

    Runs exportRuns, referenceExport, importRuns, referenceImport;
    // Each repeat runs the four passes in the same order, so every Import reads the file that
    // Export wrote in that same repeat.
    for (int i = 0; i < repeats; ++i)
    {
        exportRuns.seconds.push_back(bench.Export());
        referenceExport.seconds.push_back(bench.ReferenceExport());
        importRuns.seconds.push_back(bench.Import());
        referenceImport.seconds.push_back(bench.ReferenceImport());
    }
    // Taken after every run, so it is the peak over all passes of this process.
    const long peak = PeakRssMiB();
    // The sizes are read before remove_all deletes the folder and both files.
    const auto size = std::filesystem::file_size(std::string(folder) + "/export.xlsx");
    const auto referenceSize = std::filesystem::file_size(std::string(folder) + "/reference.xlsx");
    std::filesystem::remove_all(folder);

    std::printf("rows: %d x 6 cells, %d runs each in turn (seconds: median, best, first)\n", rows, repeats);
    const auto line = [](const char* name, const Runs& r) {
        std::printf("%-36s %8.3f %8.3f %8.3f\n", name, r.Median(), r.Best(), r.First());
    };
    line("export (copy, load, write, save)", exportRuns);
    line("libxlsxwriter constant memory", referenceExport);
    line("import (load, read every cell)", importRuns);
    line("openpyxl read-only, every cell", referenceImport);
    // A ratio above 1 means the workbook class took longer than the reference: medians of 3.0 and
    // 1.5 print 2.00.
    std::printf("export / libxlsxwriter: median %.2f, best %.2f; file %ju bytes against %ju\n",
                exportRuns.Median() / referenceExport.Median(), exportRuns.Best() / referenceExport.Best(),
                static_cast<uintmax_t>(size), static_cast<uintmax_t>(referenceSize));
    std::printf("import / openpyxl: median %.2f, best %.2f\n", importRuns.Median() / referenceImport.Median(),
                importRuns.Best() / referenceImport.Best());
    std::printf("peak resident memory (exports and imports): %ld MiB\n", peak);
    return 0;
}
