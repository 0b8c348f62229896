/*
 * Turns FTP listing data into CFtpDirEntry values. ParseMlsd and ParseList split the data into
 * lines, dropping CR and empty lines, and keep each line that the per-line parser accepts. Both
 * reuse one entry value, which each per-line parser resets before filling. MLSD lines carry named
 * facts, while LIST lines are classed by their first character: a digit means the DOS form and
 * anything else the Unix form. Names are decoded with DecodeWindowsText, and the received bytes
 * are kept in rawName.
 */
#include "net/detail/ftplistparser.h"

#include <cctype>
#include <charconv>
#include <string>

#include "core/textcodec.h"

namespace
{
std::vector<std::string_view> SplitLines(std::string_view data)
{
    std::vector<std::string_view> lines;
    while (!data.empty())
    {
        // A last line without '\n' is still taken: end is npos and substr returns the rest.
        const size_t end = data.find('\n');
        std::string_view line = data.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        data.remove_prefix(end + 1);
    }
    return lines;
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A field that is not all digits, such as "12K" or an empty one, reads as -1, the value
// CFtpDirEntry uses for an unknown size.
long long ToSize(std::string_view digits)
{
    long long value = -1;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return -1;
    return value;
}

// Splits off the next blank-separated field; the rest keeps what follows the blanks after it.
bool NextField(std::string_view& rest, std::string_view& field)
{
    size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return false;
    rest.remove_prefix(start);
    const size_t end = rest.find(' ');
    field = rest.substr(0, end);
    // The field itself leaves rest, but the blanks after it stay. ParseUnixLine relies on this to
    // find the single blank before the name.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return true;
}

bool ParseUnixLine(std::string_view line, CFtpDirEntry& entry)
{
    static constexpr std::string_view kTypes = "-dlcbps";
    // A Unix line starts with a file-type character, so "total 12" starts with 't' and is skipped.
    if (kTypes.find(line.front()) == std::string_view::npos)
        return false;
    // permissions, links, owner, group, size, month, day, time or year; the name follows.
    std::string_view rest = line;
    std::string_view fields[8];
    for (auto& field : fields)
        if (!NextField(rest, field))
            return false;
    // After the eighth field, rest must start with a blank and still hold at least one name
    // character. For example, "drwxr-xr-x 2 u g 4096 Jan 1 12:00 my docs" leaves " my docs", so
    // leading blanks beyond the first stay part of the name.
    if (rest.size() < 2 || rest.front() != ' ')
        return false;
    rest.remove_prefix(1); // exactly one blank separates the date from the name
    std::string_view name = rest;
    // For a link, the target after " -> " is dropped and the link's own name is kept.
    if (line.front() == 'l')
    {
        const size_t arrow = name.find(" -> ");
        if (arrow != std::string_view::npos)
            name = name.substr(0, arrow);
    }
    entry.name = DecodeWindowsText(name);
    entry.rawName = name;
    entry.isDirectory = line.front() == 'd';
    // The fifth field is the size; a non-numeric value there gives -1.
    entry.size = ToSize(fields[4]);
    return !name.empty();
}

bool ParseDosLine(std::string_view line, CFtpDirEntry& entry)
{
    // "12-13-26  01:02PM       <DIR>          name" or "12-13-26  01:02PM  1234 name"
    std::string_view rest = line;
    std::string_view date, time, sizeOrDir;
    if (!NextField(rest, date) || !NextField(rest, time) || !NextField(rest, sizeOrDir))
        return false;
    // The date must be at least 8 characters, start with a digit and have '-' at index 2, as in
    // "12-13-26".
    if (date.size() < 8 || !std::isdigit(static_cast<unsigned char>(date.front())) || date[2] != '-')
        return false;
    const size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return false;
    // The name keeps its inner blanks; only the blanks before it are dropped.
    const std::string_view name = rest.substr(start);
    entry.name = DecodeWindowsText(name);
    entry.rawName = name;
    entry.isDirectory = sizeOrDir == "<DIR>";
    entry.size = entry.isDirectory ? -1 : ToSize(sizeOrDir);
    // A file line whose size field is not a number is not an entry.
    return entry.isDirectory || entry.size >= 0;
}
} // namespace

namespace vh::net::detail
{
bool CFtpListParser::ParseMlsdLine(std::string_view line, CFtpDirEntry& entry)
{
    // "fact=value;fact=value; name": the name follows the first blank and may hold blanks itself.
    const size_t blank = line.find(' ');
    // A line with no blank, or with a blank as its last character, has no name and is not an
    // entry.
    if (blank == std::string_view::npos || blank + 1 >= line.size())
        return false;
    std::string_view facts = line.substr(0, blank);
    entry = CFtpDirEntry();
    entry.rawName = line.substr(blank + 1);
    entry.name = DecodeWindowsText(entry.rawName);
    // Fact names and type values are compared case-insensitively. Unknown facts and facts without
    // '=' are ignored, so a line with no type or size fact gives a file of unknown size.
    while (!facts.empty())
    {
        const size_t end = facts.find(';');
        const std::string_view fact = facts.substr(0, end);
        const size_t eq = fact.find('=');
        if (eq != std::string_view::npos)
        {
            const std::string key = Lower(fact.substr(0, eq));
            const std::string_view value = fact.substr(eq + 1);
            if (key == "type")
            {
                const std::string type = Lower(value);
                // cdir and pdir (the listed folder and its parent) also count as folders and are
                // returned like any other entry.
                entry.isDirectory = type == "dir" || type == "cdir" || type == "pdir";
            }
            else if (key == "size")
            {
                entry.size = ToSize(value);
            }
        }
        if (end == std::string_view::npos)
            break;
        facts.remove_prefix(end + 1);
    }
    return true;
}

bool CFtpListParser::ParseListLine(std::string_view line, CFtpDirEntry& entry)
{
    entry = CFtpDirEntry();
    if (line.empty())
        return false;
    // A leading digit selects the DOS form, in which the date comes first.
    if (std::isdigit(static_cast<unsigned char>(line.front())))
        return ParseDosLine(line, entry);
    return ParseUnixLine(line, entry);
}

std::vector<CFtpDirEntry> CFtpListParser::ParseMlsd(std::string_view data)
{
    std::vector<CFtpDirEntry> entries;
    CFtpDirEntry entry;
    for (const auto line : SplitLines(data))
        if (ParseMlsdLine(line, entry))
            entries.push_back(entry);
    return entries;
}

std::vector<CFtpDirEntry> CFtpListParser::ParseList(std::string_view data)
{
    std::vector<CFtpDirEntry> entries;
    CFtpDirEntry entry;
    for (const auto line : SplitLines(data))
        if (ParseListLine(line, entry))
            entries.push_back(entry);
    return entries;
}
} // namespace vh::net::detail
