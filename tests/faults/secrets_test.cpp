// Secrets after a run killed outright: a company workstation starts for real (encrypted
// "config.cfg" and "azure.cfg"), signs in, imports a workbook, imports a master cost file by FTP,
// sends a mail with a login, and is killed (SIGKILL) while it runs. No database password, FTP or
// mail password, or storage key may then be found in its output, in the working folder or in its
// temporary folder, in any of the forms they travel in; its private folder was the owner's alone
// and the next start removes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "childrun.h"
#include "faulttesting.h"
#include "cloud/cloudtestenv.h"
#include "cloud/configfilecrypt.h"
#include "support/costfixture.h"
#include "support/ftptestserver.h"
#include "support/smtptestserver.h"
#include "support/storagepeek.h"

using namespace cloudtest;

namespace
{
namespace fs = std::filesystem;

const char* const kPrezziKey = "Pz-Secret-Key-90210";
const char* const kMacchineKey = "Mc-Secret-Key-31337";
const char* const kFtpPassword = "Ftp-Secret-Pw-5521";
const char* const kMailUser = "listini";
const char* const kMailPassword = "Mail-Secret-Pw-7788";

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        const size_t left = bytes.size() - i;
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1)
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2)
            value |= static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64[(value >> 18) & 63];
        out += kBase64[(value >> 12) & 63];
        out += left > 1 ? kBase64[(value >> 6) & 63] : '=';
        out += left > 2 ? kBase64[value & 63] : '=';
    }
    return out;
}

std::string Unbase64(const std::string& text)
{
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text)
    {
        const char* at = std::strchr(kBase64, c);
        if (c == '=' || at == nullptr)
            break;
        value = (value << 6) | static_cast<unsigned>(at - kBase64);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

std::string Utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

struct Needle
{
    std::string what;
    std::string bytes;
};

/// Each secret as it is typed, in UTF-16 and in base64 (the SMTP logins send base64), and the
/// storage key's decoded bytes, which sign the storage requests.
std::vector<Needle> Needles()
{
    std::vector<Needle> needles;
    auto add = [&](const std::string& what, const std::string& secret) {
        needles.push_back({what, secret});
        needles.push_back({what + " (UTF-16)", Utf16(secret)});
        needles.push_back({what + " (base64)", Base64(secret)});
    };
    add("Prezzi key", kPrezziKey);
    add("Macchine key", kMacchineKey);
    add("FTP password", kFtpPassword);
    add("mail password", kMailPassword);
    needles.push_back({"mail login (AUTH PLAIN)", Base64(std::string(1, '\0') + kMailUser + '\0' + kMailPassword)});
    add("storage key", CAzurite::AccountKey);
    needles.push_back({"storage key (decoded)", Unbase64(CAzurite::AccountKey)});
    return needles;
}

/// Files and bytes searched so far, for the record.
std::size_t g_filesScanned = 0;
std::size_t g_bytesScanned = 0;

/// @return "<file>: <secret>" for every secret found in a file below @p folder (or in @p folder
///         itself when it is a file), leaving out the files in @p skip
std::vector<std::string> Findings(const fs::path& folder, const std::vector<fs::path>& skip = {})
{
    std::vector<std::string> found;
    auto scan = [&](const fs::path& file) {
        for (const fs::path& left : skip)
            if (fs::equivalent(file, left))
                return;
        const std::string bytes = ReadFileBytes(file.string());
        ++g_filesScanned;
        g_bytesScanned += bytes.size();
        for (const Needle& needle : Needles())
            if (bytes.find(needle.bytes) != std::string::npos)
                found.push_back(file.string() + ": " + needle.what);
    };
    if (fs::is_regular_file(folder))
    {
        scan(folder);
        return found;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
        if (entry.is_regular_file())
            scan(entry.path());
    return found;
}

/// @return the private folders of runs below @p tmp ("varnholt-<pid>-XXXXXX")
std::vector<fs::path> RunFolders(const fs::path& tmp, pid_t pid = 0)
{
    std::vector<fs::path> folders;
    const std::string prefix = pid > 0 ? "varnholt-" + std::to_string(pid) + "-" : "varnholt-";
    for (const auto& entry : fs::directory_iterator(tmp))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            folders.push_back(entry.path());
    return folders;
}

CFtpTestServer::Options MakeFtpOptions()
{
    CFtpTestServer::Options options;
    options.user = "importer";
    options.password = kFtpPassword;
    return options;
}

class SecretsAfterKill : public testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("VARNHOLT_CONFIG_PASSPHRASE");
        unsetenv("VARNHOLT_AZURE_PASSPHRASE");
        fs::create_directory(m_tmp);
        faulttest::CopyTemplates();

        CCostFixture prezzi("Prezzi.mdb", CostSchema::Prezzi, kPrezziKey);
        prezzi.AddSampleData(6);
        prezzi.Close();
        CCostFixture("Macchine.mdb", CostSchema::Macchine, kMacchineKey).AddSampleData(2);
        WriteFileBytes("config.txt", std::string("MACCHINE=") + kMacchineKey + "\r\nPREZZI=" + kPrezziKey +
                                         "\r\nCOMPANYNAME=Brenvik & Co\r\nCOMPANY=" + std::to_string(m_env.Company()) +
                                         "\r\n");
        ASSERT_EQ(EncryptConfigFile(), 1);
        fs::remove("config.txt");
        CCloudTestEnv::WriteDevAzureCfg();

        // A workbook of the database's own rows, every price raised by one.
        ASSERT_EQ(faulttest::ExportPrices("Prezzi.mdb", kPrezziKey, 10000), 6);
        fs::create_directories(m_ftp.Local("/in"));
        fs::create_directories(m_ftp.Local("/done"));
        WriteFileBytes(m_ftp.Local("/in/AHU_MAT_SAPTOBRENVIK_20240101.csv"),
                       "h;a;b;price;code\r\n1;2;3;12,50;CODART-0\r\n");
        std::string settings = "HOST=" + m_ftp.Host() + "\r\nUSER=importer\r\nPASSWORD=" + kFtpPassword + "\r\n";
        for (int i = 3; i < 9; ++i)
            settings += "UNUSED" + std::to_string(i) + "=x\r\n";
        WriteFileBytes("ftpserver.cfg", settings + "REMOTE=/in\r\nPROCESSED=/done\r\n");
        m_ftpSettings = ReadFileBytes("ftpserver.cfg");

        CStoragePeek::Insert("MAILCONFIG", {{"PartitionKey", m_env.CompanyCode()},
                                            {"RowKey", "00001"},
                                            {"server", m_smtp.Host()},
                                            {"user", kMailUser},
                                            {"password", kMailPassword},
                                            {"from", "listini@company.example"}});
    }

    std::vector<std::pair<std::string, std::string>> ChildEnv() const
    {
        return {{"TMPDIR", m_tmp}, {"VARNHOLT_MAIL_CA_FILE", m_smtp.Certificate()}};
    }

    CCloudTestEnv m_env; // the working folder is its scratch folder, the current directory
    CHttpsFront m_front{m_env.Scratch().Path()};
    CScratchDir m_outside; // the child's temporary folder and its captured error output
    std::string m_tmp = m_outside.File("tmp");
    CFtpTestServer m_ftp{MakeFtpOptions()};
    CSmtpTestServer m_smtp{CSmtpTestServer::Options{true, kMailUser, kMailPassword}};
    std::string m_ftpSettings;
};
} // namespace

TEST_F(SecretsAfterKill, NoSecretIsLeftBehindAndThePrivateFolderIsSweptAtTheNextStart)
{
    const std::string errors = m_outside.File("stderr.txt");
    pid_t killed = 0;
    std::string output;
    {
        CChildRun run(m_env.Scratch().Path(), {"signin:Prezzi.mdb", "import:AHU_Costs.xlsx", "ftp", "mail", "wait"},
                      ChildEnv(), errors);
        ASSERT_TRUE(run.WaitForLine("READY", 120)) << run.Output();
        killed = run.Pid();
        output = run.Output();
        // While it runs: its private folder is there, and only its owner may enter it.
        const auto folders = RunFolders(m_tmp, killed);
        ASSERT_EQ(folders.size(), 1u) << output;
        struct stat st = {};
        ASSERT_EQ(::stat(folders[0].c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        run.Kill();
    }
    // The commands did their work, so each secret was really used.
    EXPECT_NE(output.find("BOX New version succesfully imported on the database!"), std::string::npos) << output;
    EXPECT_NE(output.find("BOX Costs import from SAP completed"), std::string::npos) << output;
    EXPECT_NE(output.find("MAIL 0"), std::string::npos) << output;
    ASSERT_EQ(m_smtp.Messages().size(), 1u);
    EXPECT_EQ(m_smtp.Messages()[0]["auth_user"], kMailUser);
    EXPECT_EQ(
        CCostFixture::OpenExisting("Prezzi.mdb", kPrezziKey).QueryText("SELECT Prezzo FROM PREZZI WHERE IdPrezzo = 1"),
        "12.5");
    ASSERT_EQ(RunFolders(m_tmp, killed).size(), 1u) << "a killed run cannot remove its folder";

    std::vector<std::string> found;
    for (const std::string& line : Findings(m_tmp))
        found.push_back(line);
    // "ftpserver.cfg" holds the FTP password by its format: it is the user's file, read only.
    for (const std::string& line : Findings(m_env.Scratch().Path(), {"ftpserver.cfg"}))
        found.push_back(line);
    for (const std::string& line : Findings(errors))
        found.push_back(line);
    WriteFileBytes(m_outside.File("stdout.txt"), output);
    for (const std::string& line : Findings(m_outside.File("stdout.txt")))
        found.push_back(line);
    EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
    std::printf("after the kill: %zu files, %zu bytes searched for %zu byte patterns of the secrets: %zu found\n",
                g_filesScanned, g_bytesScanned, Needles().size(), found.size());
    EXPECT_EQ(ReadFileBytes("ftpserver.cfg"), m_ftpSettings);
    EXPECT_TRUE(fs::exists(fs::path("Backup")) && !fs::is_empty("Backup"));

    // The next start sweeps the dead run's folder, and removes its own when it ends.
    CChildRun next(m_env.Scratch().Path(), {"signin:Prezzi.mdb", "ftp"}, ChildEnv(), errors);
    EXPECT_EQ(next.Wait(120), 0) << next.Output();
    EXPECT_TRUE(RunFolders(m_tmp).empty()) << testing::PrintToString(RunFolders(m_tmp));
    WriteFileBytes(m_outside.File("stdout.txt"), next.Output());
    for (const std::string& file : {m_tmp, errors, m_outside.File("stdout.txt")})
        EXPECT_TRUE(Findings(file).empty()) << testing::PrintToString(Findings(file));
}
