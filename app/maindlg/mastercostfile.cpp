#include "app/maindlg/mastercostfile.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/colecurrency.h"
#include "core/textcodec.h"

namespace
{
/// The "C" locale for reading prices, made once: prices always have a decimal point.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// @return the number a price field spells whole in C notation ("12,5" read as "12.5"), or false
bool ParsePrice(std::string_view text, char separator, double& price)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    // A decimal comma can only stand in a price when the fields are separated by ";".
    std::string copy(text);
    if (separator == ';')
        for (char& c : copy)
            if (c == ',')
                c = '.';
    errno = 0;
    char* end = nullptr;
    price = strtod_l(copy.c_str(), &end, CLocale());
    // The whole text is the number, and it is in range: a zero byte inside it ends the C text
    // early, so the number must reach the text's real end ("12<NUL>,5" is no price).
    return end != copy.c_str() && end == copy.c_str() + copy.size() && errno != ERANGE;
}

/// @return false when the line has no price that is a number
bool ParseRecord(std::string_view line, char separator, CMasterCostRecord& record)
{
    std::size_t pos = 0;
    for (int field = 0; field < 3; ++field)
    {
        pos = line.find(separator, pos);
        if (pos == std::string_view::npos)
            return false;
        ++pos;
    }
    const std::size_t priceEnd = line.find(separator, pos);
    if (priceEnd == std::string_view::npos)
        return false;
    double price = 0.0;
    if (!ParsePrice(line.substr(pos, priceEnd - pos), separator, price) || !std::isfinite(price))
        return false;
    // Prices go to a currency column, which holds ten-thousandths.
    const COleCurrency amount = COleCurrency::FromDouble(price);
    if (amount.GetStatus() != COleCurrency::valid)
        return false;
    record.price = amount.ToDouble();
    std::string_view code = line.substr(priceEnd + 1);
    if (!code.empty() && code.back() == separator)
        code.remove_suffix(1);
    record.code.assign(code);
    return true;
}
} // namespace

void CMasterCostTally::Count(const std::string& code, long long rowsChanged)
{
    ++lines;
    if (rowsChanged > 0)
    {
        ++applied;
        return;
    }
    if (unknown++ < kNamedUnknownCodes)
        unknownCodes.push_back(code);
}

std::string CMasterCostTally::Summary(const std::string& fileName) const
{
    std::string text = fileName + ": " + std::to_string(applied) + " of " + std::to_string(lines) + " prices applied.";
    if (unknown == 0)
        return text;
    text += "\nCodes not found in the database: ";
    for (std::size_t i = 0; i < unknownCodes.size(); ++i)
        text += (i == 0 ? "\"" : ", \"") + unknownCodes[i] + "\"";
    if (unknown > unknownCodes.size())
        text += " and " + std::to_string(unknown - unknownCodes.size()) + " more";
    return text + ".";
}

int ParseMasterCostText(std::string_view bytes, std::vector<CMasterCostRecord>& records)
{
    records.clear();
    // Line ends, separators and the price are ASCII, so the lines are cut in the UTF-8 bytes
    // themselves and only the codes are kept.
    std::string converted;
    const std::string_view text = WindowsTextAsUtf8(bytes, converted);
    records.reserve(text.size() / 32);
    int lineNumber = 0;
    for (std::size_t at = 0; at < text.size();)
    {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (end < text.size() && text[end] == '\r' && at < text.size() && text[at] == '\n')
            ++at;
        ++lineNumber;
        if (lineNumber == 1 || line.empty())
            continue;
        char separator;
        if (line.find(';') != std::string_view::npos)
            separator = ';';
        else if (line.find(',') != std::string_view::npos)
            separator = ',';
        else
            continue;
        CMasterCostRecord& record = records.emplace_back();
        record.lineNumber = lineNumber;
        if (!ParseRecord(line, separator, record))
        {
            records.pop_back();
            return lineNumber;
        }
    }
    return 0;
}
