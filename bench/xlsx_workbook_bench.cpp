// Export and import of a cost table through the xlsx layer, side by side with the references:
// libxlsxwriter in constant-memory mode writing the same cells (export) and openpyxl reading
// them (import). Usage: bench_xlsx_workbook [rows] (default 100000); prints seconds and ratios.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
wxString Description(int r)
{
    return wxString::FromUTF8("Description of article ") << (r % 5000) << wxString::FromUTF8(", è & <ok>");
}

class CWorkbookBench
{
public:
    CWorkbookBench(int rows, std::string folder) : m_rows(rows), m_folder(std::move(folder)) {}

    // Export: copy the template, load it, write every cell, save.
    double Export()
    {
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
        const int first = sheet->lastRow();
        for (int i = 0; i < m_rows; ++i)
        {
            const int r = first + i;
            sheet->writeNum(r, 0, i + 1);
            sheet->writeStr(r, 1, Code(i));
            sheet->writeStr(r, 2, "05/03/2024");
            sheet->writeNum(r, 3, 12.3456 + i);
            sheet->writeStr(r, 4, Code(i * 7));
            sheet->writeStr(r, 5, Description(i));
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
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        std::string path = m_folder + "/reference.xlsx";
        lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        for (int i = 0; i < m_rows; ++i)
        {
            const int r = 2 + i;
            worksheet_write_number(sheet, r, 0, i + 1, nullptr);
            worksheet_write_string(sheet, r, 1, Code(i).utf8_str(), nullptr);
            worksheet_write_string(sheet, r, 2, "05/03/2024", nullptr);
            worksheet_write_number(sheet, r, 3, 12.3456 + i, nullptr);
            worksheet_write_string(sheet, r, 4, Code(i * 7).utf8_str(), nullptr);
            worksheet_write_string(sheet, r, 5, Description(i).utf8_str(), nullptr);
        }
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
        for (int r = 2; r < sheet->lastRow(); ++r)
        {
            sum += sheet->readNum(r, 0) + sheet->readNum(r, 3);
            for (int c : {1, 2, 4, 5})
                chars += sheet->readStr(r, c).value_or(wxString()).length();
        }
        book->release();
        if (sum <= 0 || chars == 0)
            Die("nothing read");
        return Seconds(start);
    }

    // Reference import: openpyxl reads every cell of the same file.
    double ReferenceImport()
    {
        auto start = Clock::now();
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
    [[noreturn]] static void Die(const wxString& why)
    {
        std::fprintf(stderr, "bench failed: %s\n", why.utf8_str().data());
        std::exit(1);
    }

    int m_rows;
    std::string m_folder;
};

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    char folder[] = "/tmp/vh-bench-xlsx-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    CWorkbookBench bench(rows, folder);

    const double exportSeconds = bench.Export();
    const double importSeconds = bench.Import();
    const long peak = PeakRssMiB();
    const double referenceExport = bench.ReferenceExport();
    const double referenceImport = bench.ReferenceImport();
    const auto size = std::filesystem::file_size(std::string(folder) + "/export.xlsx");
    const auto referenceSize = std::filesystem::file_size(std::string(folder) + "/reference.xlsx");
    std::filesystem::remove_all(folder);

    std::printf("rows: %d x 6 cells\n", rows);
    std::printf("export (copy, load, write, save): %.3f s, %ju bytes\n", exportSeconds, static_cast<uintmax_t>(size));
    std::printf("libxlsxwriter constant memory:    %.3f s, %ju bytes   ratio %.2f\n", referenceExport,
                static_cast<uintmax_t>(referenceSize), exportSeconds / referenceExport);
    std::printf("import (load, read every cell):   %.3f s\n", importSeconds);
    std::printf("openpyxl read-only, every cell:   %.3f s   ratio %.2f\n", referenceImport,
                importSeconds / referenceImport);
    std::printf("peak resident memory (export + import): %ld MiB\n", peak);
    return 0;
}
