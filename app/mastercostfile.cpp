/*
 * Reads a master cost list whose lines are split by semicolons or commas into records of price and
 * code, and stops at the first line whose price is not a number. ParseMasterCostText splits raw
 * bytes into lines for ParseMasterCostLines, which picks each line's separator and hands the line
 * to ParseRecord.
 */
#include "app/mastercostfile.h"

#include <cmath>

#include "core/textcodec.h"

namespace
{
/// @return false when the line has no price that is a number
bool ParseRecord(const wxString& line, wxUniChar separator, CMasterCostRecord& record)
{
    size_t pos = 0;
    // The first three fields are skipped; pos ends just past the third separator, e.g. at "1,5" in
    // "a;b;c;1,5;X1;".
    for (int field = 0; field < 3; ++field)
    {
        pos = line.find(separator, pos);
        if (pos == wxString::npos)
            return false;
        ++pos;
    }
    const size_t priceEnd = line.find(separator, pos);
    if (priceEnd == wxString::npos)
        return false;
    wxString priceText = line.substr(pos, priceEnd - pos);
    priceText.Replace(",", ".");
    priceText.Trim(true).Trim(false);
    double price = 0.0;
    if (priceText.empty() || !priceText.ToCDouble(&price) || !std::isfinite(price))
        return false;
    // Prices go to a currency column, which holds ten-thousandths.
    record.price = std::round(price * 10000.0) / 10000.0;
    if (!std::isfinite(record.price))
        return false;
    // Everything after the price is the code, later separators included; one trailing separator is
    // dropped, so "X1;" becomes "X1".
    record.code = line.substr(priceEnd + 1);
    if (!record.code.empty() && record.code.Last() == separator)
        record.code.RemoveLast();
    return true;
}
} // namespace

int ParseMasterCostLines(const wxArrayString& lines, std::vector<CMasterCostRecord>& records)
{
    records.clear();
    for (size_t i = 1; i < lines.size(); ++i)
    {
        const wxString& line = lines[i];
        if (line.empty())
            continue;
        wxUniChar separator;
        if (line.Contains(";"))
            separator = ';';
        else if (line.Contains(","))
            separator = ',';
        else
            continue;
        CMasterCostRecord record;
        record.lineNumber = static_cast<int>(i) + 1;
        if (!ParseRecord(line, separator, record))
            return record.lineNumber;
        records.push_back(std::move(record));
    }
    return 0;
}

int ParseMasterCostText(std::string_view bytes, std::vector<CMasterCostRecord>& records)
{
    return ParseMasterCostLines(SplitWindowsTextLines(bytes), records);
}
