// Fuzzes the workbook loader. The first byte picks what the rest is:
//  0: a whole .xlsx file, loaded as the book loads it, then saved again;
//  1: a worksheet part and a shared-strings part, split at kSplit, read by the part readers
//     directly (a mutated zip rarely passes its checksums, so this reaches the XML readers).
// Either way every cell of the first rows is read, some are written and the parts re-serialised.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include <wx/debug.h>

#include "xlsx/detail/package.h"
#include "xlsx/detail/packager.h"
#include "xlsx/detail/sharedstrings.h"
#include "xlsx/detail/worksheet.h"
#include "xlsx/xlsxerror.h"

namespace
{

constexpr std::string_view kSplit = "\xff\xfeSST";

void Exercise(Sheet& sheet)
{
    const int rows = std::min(sheet.lastRow(), 64);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 8; ++c)
        {
            (void)sheet.readStr(r, c);
            (void)sheet.readNum(r, c);
        }
    sheet.writeStr(rows, 0, "fuzz & <text>");
    sheet.writeNum(rows, 1, 1.5);
    sheet.clear(0, 1, 2, 3);
}

std::string SavePath()
{
    static std::string path = [] {
        char folder[] = "/tmp/vh-fuzz-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        return std::string(folder) + "/out.xlsx";
    }();
    return path;
}

} // namespace

// A failed wxWidgets assertion would only print a line; here it counts as a crash.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) { std::abort(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    try
    {
        if (data[0] == 0)
        {
            auto package = vh::xlsx::detail::CPackage::Load(std::string(input));
            Exercise(package->sheet->Api());
            vh::xlsx::detail::CPackager::Save(*package, SavePath());
            auto again = vh::xlsx::detail::CPackage::LoadFile(SavePath());
        }
        else if (data[0] == 1)
        {
            const auto split = input.find(kSplit);
            const std::string_view sheetXml = input.substr(0, split);
            vh::xlsx::detail::CSharedStrings strings;
            if (split != std::string_view::npos)
                strings.Load(input.substr(split + kSplit.size()), "sst");
            vh::xlsx::detail::CWorksheet sheet(strings);
            sheet.Load(sheetXml, "sheet");
            Exercise(sheet.Api());
            std::vector<std::uint32_t> index(strings.Count());
            for (std::uint32_t i = 0; i < strings.Count(); ++i)
                index[i] = i;
            const std::string written = sheet.Write(index);
            (void)strings.Write({});
            // What was written must read back.
            vh::xlsx::detail::CSharedStrings strings2;
            vh::xlsx::detail::CWorksheet reread(strings2);
            try
            {
                reread.Load(written, "rewritten");
            }
            catch (const vh::xlsx::detail::CXlsxException& e)
            {
                if (e.Code() == XlsxError::MalformedXml)
                    std::abort();
            }
        }
    }
    catch (const vh::xlsx::detail::CXlsxException&)
    {
    }
    return 0;
}
