#include "costdata/backupretention.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "core/settings.h"

namespace
{
namespace fs = std::filesystem;

/// Year, month, day, hour, minute, second as a backup's name spells them.
using BackupTime = std::array<long, 6>;

/// A backup's name taken apart.
struct BackupName
{
    std::string file;
    BackupTime time{};
    std::string extension;
};

/// Digits of one number of the time; more cannot come from the program's clock.
constexpr std::size_t kMaxTimeDigits = 5;

/// @return the parts of a backup's name, or nothing when the program would not have named a file so
std::optional<BackupName> ParseBackupName(const std::string& name)
{
    static const std::regex pattern(R"(^(.+)--(\d+)-(\d+)-(\d+)--(\d+)-(\d+)-(\d+)\.([A-Za-z]+)$)");
    std::smatch match;
    if (!std::regex_match(name, match, pattern))
        return std::nullopt;
    BackupName parsed;
    parsed.file = match[1].str();
    parsed.extension = match[8].str();
    for (std::size_t i = 0; i < parsed.time.size(); ++i)
    {
        const std::string digits = match[i + 2].str();
        // The numbers are written without leading zeros.
        if (digits.size() > kMaxTimeDigits || (digits.size() > 1 && digits[0] == '0'))
            return std::nullopt;
        parsed.time[i] = std::stol(digits);
    }
    static constexpr BackupTime kLowest = {1, 1, 1, 0, 0, 0};
    static constexpr BackupTime kHighest = {99999, 12, 31, 23, 59, 59};
    for (std::size_t i = 0; i < parsed.time.size(); ++i)
        if (parsed.time[i] < kLowest[i] || parsed.time[i] > kHighest[i])
            return std::nullopt;
    return parsed;
}
} // namespace

int GetBackupsKept()
{
    long value = 0;
    const wxString text = GetSetting(wxS("BACKUPS_KEPT")).Trim().Trim(false);
    if (text.empty() || !text.ToLong(&value) || value < 1 || value > 1000000)
        return kDefaultBackupsKept;
    return static_cast<int>(value);
}

int RemoveOldBackups(const wxString& madePath, int kept)
{
    const fs::path made(madePath.utf8_string());
    const std::string madeName = made.filename().string();
    const std::optional<BackupName> madeParts = ParseBackupName(madeName);
    if (!madeParts)
        return 0;
    const fs::path folder = made.parent_path().empty() ? fs::path(".") : made.parent_path();

    struct Backup
    {
        BackupTime time;
        std::string name;
    };
    std::vector<Backup> backups;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        std::error_code typeError;
        // A link or a folder of a backup's name was not made by the program.
        if (!entry->is_regular_file(typeError) || entry->is_symlink(typeError))
            continue;
        const std::optional<BackupName> parts = ParseBackupName(name);
        if (parts && parts->file == madeParts->file && parts->extension == madeParts->extension)
            backups.push_back({parts->time, name});
    }
    std::sort(backups.begin(), backups.end(),
              [](const Backup& a, const Backup& b) { return a.time > b.time; });
    int removed = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(kept, 1)); i < backups.size(); ++i)
    {
        if (backups[i].name == madeName)
            continue;
        std::error_code removeError;
        if (fs::remove(folder / backups[i].name, removeError))
            ++removed;
    }
    return removed;
}
