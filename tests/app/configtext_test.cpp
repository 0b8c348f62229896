/*
 * Tests the settings-text parser, the runtime-style integer conversion and the start-up reading of
 * user-mode settings. The reader uses an encrypted "config.cfg" and a plain "config.txt". Parse
 * cases are table-driven and named through PrintTo and the instantiation lambda. The
 * UserModeSettings fixture works in a fresh working folder and writes the files there. It calls
 * ReadUserModeSettings, then checks the settings, the problems reported, the stop reason and
 * exactly which files remain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup/configtext.h"
#include "cloud/configfilecrypt.h"
#include "support/scratchdir.h"

namespace
{
// "MACCHINE=segreto1\r\nPREZZI=segreto2\r\nCOMPANYNAME=Brenvik & Co\r\nCOMPANY=42\r\n" encrypted with
// the built-in pass phrase by the openssl command line (see configfilecrypt_test.cpp).
constexpr char EncryptedConfigHex[] =
    "4da219ae448259832581d8b71172c3099f7fcebaaef6bf3706db5e88499437ec980a564eeaf1c5495ebf65d14a342ddcb"
    "d9ec317b568aa27e152aac7de6fbfe93c2767fb484c20024372";

// Turns each pair of hex digits into one byte, e.g. "0a1f" into 0x0a and 0x1f. A lone trailing
// digit is dropped because the loop needs i + 1 < size.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// One parse input and the fields it must leave: hasCompany tells whether a COMPANY key was seen at
// all, and company is its value.
struct ParseCase
{
    const char* name;
    const char* text;
    const char* macchine;
    const char* prezzi;
    const char* companyName;
    bool hasCompany;
    int company;
};

// Read together, the cases fix the parser's rules. A key is found case-sensitively anywhere in a
// line. The value follows the first '=', with tabs removed and outer blanks trimmed. A key without
// '=' or value gives an empty value. COMPANY is read like _wtoi and counts as present even when it
// is not a number. A later line overrides an earlier one.
const ParseCase kParseCases[] = {
    {"BlanksAroundEqualsAndAfterValue", "PREZZI  =  pass word  \n", "", "pass word", "", false, 0},
    {"TabsRemovedBeforeTheValue", "\tMACCHINE\t=\tab\tcd \n", "abcd", "", "", false, 0},
    {"KeyInsideLongerWord", "XMACCHINEX=k\nmyPREZZIpwd: = v\n", "k", "v", "", false, 0},
    {"LowerCaseKeySetsNothing", "macchine=x\nprezzi=y\ncompany=3\n", "", "", "", false, 0},
    {"NoEqualsGivesEmpty", "MACCHINE=old\nMACCHINE\n", "", "", "", false, 0},
    {"EqualsAtEndGivesEmpty", "PREZZI=\n", "", "", "", false, 0},
    {"ValueKeepsLaterEquals", "MACCHINE=a=b\n", "a=b", "", "", false, 0},
    {"CompanyNumber", "COMPANY=12\n", "", "", "", true, 12},
    {"CompanyNotANumber", "COMPANY=abc\n", "", "", "", true, 0},
    {"CompanyNumberThenText", "COMPANY= 77x\n", "", "", "", true, 77},
    {"CompanyNameIsNotCompany", "COMPANYNAME=Acme Spa\n", "", "", "Acme Spa", false, 0},
    {"CompanyNameHoldingCompanyKey", "COMPANYNAME=Acme COMPANY=5\n", "", "", "Acme COMPANY=5", true, 5},
    {"CompanyNameHoldingPrezzi", "COMPANYNAME=PREZZI Spa\n", "", "PREZZI Spa", "", false, 0},
    {"SecondLineWins", "MACCHINE=first\nMACCHINE=second\n", "second", "", "", false, 0},
    {"LinesWithoutKeyIgnored", "# comment = x\n\n   \nPREZZI=p\n", "", "p", "", false, 0},
    {"AllKeys", "MACCHINE=m1\nPREZZI=p1\nCOMPANYNAME=Brenvik & Co\nCOMPANY=42\n", "m1", "p1", "Brenvik & Co", true, 42},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

// Parameterised fixture: each ParseCase becomes one test.
class ConfigTextParse : public testing::TestWithParam<ParseCase>
{
};
} // namespace

TEST_P(ConfigTextParse, SetsTheFieldsTheKeysFind)
{
    const ParseCase& c = GetParam();
    // Each case starts from a default CConfigSettings, so fields the text does not set must keep
    // their default empty text, false and 0.
    CConfigSettings settings;
    ParseConfigText(c.text, settings);
    EXPECT_EQ(settings.m_strMacchinePassword, wxString::FromUTF8(c.macchine));
    EXPECT_EQ(settings.m_strPrezziPassword, wxString::FromUTF8(c.prezzi));
    EXPECT_EQ(settings.m_strCompanyName, wxString::FromUTF8(c.companyName));
    EXPECT_EQ(settings.m_bHasCompany, c.hasCompany);
    EXPECT_EQ(settings.m_nCompany, c.company);
}

// The lambda names each instance by its case name, which must therefore be a valid test name of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigTextParse, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(ConfigText, WindowsLineEndsAndCodePage)
{
    // Windows-1252 bytes (not UTF-8) with CR LF; a lone CR also ends a line.
    const std::string bytes = "PREZZI=p\xe4ss\r\nCOMPANYNAME=Caf\xe9 M\xfcller \x80\r\nMACCHINE=m\rCOMPANY=42\r\n";
    CConfigSettings settings;
    ParseConfigText(bytes, settings);
    // Bytes that are not valid UTF-8 are read as Windows-1252, so each expectation is the UTF-8
    // form of the same characters.
    EXPECT_EQ(settings.m_strPrezziPassword, wxString::FromUTF8("p\xc3\xa4ss"));
    EXPECT_EQ(settings.m_strCompanyName, wxString::FromUTF8("Caf\xc3\xa9 M\xc3\xbcller \xe2\x82\xac"));
    // The lone CR ends MACCHINE's line, so "COMPANY=42" is parsed as a line of its own.
    EXPECT_EQ(settings.m_strMacchinePassword, wxS("m"));
    EXPECT_TRUE(settings.m_bHasCompany);
    EXPECT_EQ(settings.m_nCompany, 42);
}

TEST(ConfigText, Utf8WithByteOrderMarkAndCrLf)
{
    // A leading UTF-8 byte order mark is skipped, so the first key is still found, and text that
    // is valid UTF-8 is kept as UTF-8.
    const std::string bytes = "\xef\xbb\xbfMACCHINE=m\xc3\xa4\r\nCOMPANYNAME=M\xc3\xbcller\r\n";
    CConfigSettings settings;
    ParseConfigText(bytes, settings);
    EXPECT_EQ(settings.m_strMacchinePassword, wxString::FromUTF8("m\xc3\xa4"));
    EXPECT_EQ(settings.m_strCompanyName, wxString::FromUTF8("M\xc3\xbcller"));
}

TEST(ConfigText, WtoiFollowsTheRuntime)
{
    // Leading blanks and a sign are accepted, and conversion stops at the first non-digit. No
    // digits give 0, and values beyond int clamp to INT_MAX or INT_MIN.
    EXPECT_EQ(WtoiValue(wxS("12")), 12);
    EXPECT_EQ(WtoiValue(wxS("  -7z")), -7);
    EXPECT_EQ(WtoiValue(wxS("+3")), 3);
    EXPECT_EQ(WtoiValue(wxS("abc")), 0);
    EXPECT_EQ(WtoiValue(wxS("")), 0);
    EXPECT_EQ(WtoiValue(wxS("99999999999")), INT_MAX);
    EXPECT_EQ(WtoiValue(wxS("-99999999999")), INT_MIN);
}

namespace
{
class UserModeSettings : public testing::Test
{
protected:
    // Clearing the pass-phrase variable before each test keeps a value from the test environment
    // out of the encryption the fixed data is compared with.
    void SetUp() override { unsetenv("VARNHOLT_CONFIG_PASSPHRASE"); }
    CScratchDir m_scratch{true};
};

// The plain text behind EncryptedConfigHex, so storing it as config.cfg must reproduce those bytes
// exactly.
const char kPlainSettings[] = "MACCHINE=segreto1\r\nPREZZI=segreto2\r\nCOMPANYNAME=Brenvik & Co\r\nCOMPANY=42\r\n";

/// @return the names of the files in the current folder
std::vector<std::string> FolderFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    // Sorted, so the comparisons do not depend on the order the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
}

/// @return "config.cfg" encrypted from @p plain with @p passPhrase
std::string Encrypted(const std::string& plain, const char* passPhrase)
{
    // The file is made in a separate scratch folder so the test's own folder gains no file that
    // FolderFiles would see.
    CScratchDir elsewhere;
    WriteFileBytes(elsewhere.File("plain"), plain);
    EXPECT_EQ(DecryptFile(elsewhere.File("plain").c_str(), elsewhere.File("cfg").c_str(), passPhrase), 1);
    return ReadFileBytes(elsewhere.File("cfg"));
}
} // namespace

TEST_F(UserModeSettings, EncryptedFileIsReadWithoutAPlainCopy)
{
    const std::string encrypted = FromHex(EncryptedConfigHex);
    WriteFileBytes("config.cfg", encrypted);
    const CUserModeSettings read = ReadUserModeSettings();
    ASSERT_TRUE(read.m_bCanStart);
    EXPECT_TRUE(read.m_problems.empty());
    EXPECT_EQ(read.m_settings.m_strMacchinePassword, wxS("segreto1"));
    EXPECT_EQ(read.m_settings.m_strPrezziPassword, wxS("segreto2"));
    EXPECT_EQ(read.m_settings.m_strCompanyName, wxS("Brenvik & Co"));
    EXPECT_TRUE(read.m_settings.m_bHasCompany);
    EXPECT_EQ(read.m_settings.m_nCompany, 42);
    // The encrypted file is left byte for byte as it was, and no decrypted copy is written beside
    // it.
    EXPECT_EQ(ReadFileBytes("config.cfg"), encrypted);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"config.cfg"});
}

TEST_F(UserModeSettings, APlainFileIsEncryptedAndItsSettingsUsedAtOnce)
{
    // A first start (no "config.cfg"), and new settings placed beside a good one: either way the
    // plain file is what the administrator wants now.
    for (bool beside : {false, true})
    {
        SCOPED_TRACE(beside ? "beside a good config.cfg" : "first start");
        // On the second pass an older config.cfg is present (PREZZI=older, COMPANY=7), and the
        // config.txt values must still win.
        if (beside)
            WriteFileBytes("config.cfg", Encrypted("PREZZI=older\r\nCOMPANY=7\r\n", GetConfigFilePassPhrase().c_str()));
        WriteFileBytes("config.txt", kPlainSettings);
        const CUserModeSettings read = ReadUserModeSettings();
        ASSERT_TRUE(read.m_bCanStart);
        EXPECT_TRUE(read.m_problems.empty());
        EXPECT_EQ(read.m_settings.m_strPrezziPassword, wxS("segreto2"));
        EXPECT_EQ(read.m_settings.m_nCompany, 42);
        // config.txt is stored encrypted as config.cfg and then removed, leaving exactly the fixed
        // encrypted bytes.
        EXPECT_EQ(ReadFileBytes("config.cfg"), FromHex(EncryptedConfigHex));
        EXPECT_EQ(FolderFiles(), std::vector<std::string>{"config.cfg"});

        // The next start reads what this one stored.
        const CUserModeSettings next = ReadUserModeSettings();
        EXPECT_TRUE(next.m_bCanStart);
        EXPECT_EQ(next.m_settings.m_strPrezziPassword, wxS("segreto2"));
        EXPECT_EQ(next.m_settings.m_nCompany, 42);
        // Removed so the next pass again starts without config.cfg.
        std::filesystem::remove("config.cfg");
    }
}

TEST_F(UserModeSettings, NeitherFileStopsTheProgram)
{
    const CUserModeSettings read = ReadUserModeSettings();
    EXPECT_FALSE(read.m_bCanStart);
    EXPECT_EQ(read.m_strStopReason, wxS("Neither \"config.cfg\" nor \"config.txt\" is in the working folder."));
    // The failed start creates no file.
    EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(UserModeSettings, APlainFileThatCannotBeEncryptedIsKeptAndStopsTheProgram)
{
    // A folder in place of "config.cfg" can be neither read nor replaced.
    std::filesystem::create_directory("config.cfg");
    WriteFileBytes("config.txt", "PREZZI=p\n");
    const CUserModeSettings read = ReadUserModeSettings();
    EXPECT_FALSE(read.m_bCanStart);
    EXPECT_TRUE(
        read.m_strStopReason.StartsWith(wxS("The settings of \"config.txt\" could not be stored: \"config.cfg\" "
                                            "cannot be written: ")))
        << read.m_strStopReason;
    // The reason names both files and ends by saying config.txt was kept; the folder in place of
    // config.cfg and the plain file are both left untouched.
    EXPECT_TRUE(read.m_strStopReason.EndsWith(wxS("\n\"config.txt\" was kept."))) << read.m_strStopReason;
    EXPECT_TRUE(std::filesystem::is_directory("config.cfg"));
    EXPECT_EQ(ReadFileBytes("config.txt"), "PREZZI=p\n");
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"config.cfg", "config.txt"}));
}

TEST_F(UserModeSettings, EveryWrongFileIsNamedAndNoneIsRewritten)
{
    const std::string good = FromHex(EncryptedConfigHex);
    // UTF-16 bytes, which the reader must reject rather than parse.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("P\0R\0E\0Z\0Z\0I\0=\0x\0\r\0\n\0", 20);
    struct Case
    {
        const char* name;
        std::string cfg; ///< "config.cfg"; empty: none
        bool cfgPresent;
        std::string txt; ///< "config.txt"; empty: none
        bool canStart;
        const char* prezzi;
        std::vector<std::string> problems; ///< the start of each text the user is told
        bool txtKept;
    };
    // cfgPresent separates an empty config.cfg from none, because "" is a valid content. A
    // truncated file still yields PREZZI but reports the missing keys. A fresh config.txt replaces
    // a damaged or empty config.cfg without problems. A bad config.txt beside a good config.cfg is
    // reported and kept while the good file is used. A UTF-16 config.txt alone stops the program.
    const Case cases[] = {
        {"empty config.cfg", "", true, "", true, "", {"\"config.cfg\" is empty: no settings"}, false},
        {"damaged config.cfg",
         std::string(40, '\x5A'),
         true,
         "",
         true,
         "",
         {"\"config.cfg\" is damaged or was written with another pass phrase"},
         false},
        {"config.cfg of another pass phrase",
         Encrypted(kPlainSettings, "another phrase"),
         true,
         "",
         true,
         "",
         {"\"config.cfg\" is damaged or was written with another pass phrase"},
         false},
        {"truncated config.cfg",
         good.substr(0, 40),
         true,
         "",
         true,
         "segreto2",
         {"\"config.cfg\" lacks the settings COMPANYNAME,COMPANY."},
         false},
        {"fresh config.txt beside a damaged config.cfg",
         std::string(40, '\x5A'),
         true,
         kPlainSettings,
         true,
         "segreto2",
         {},
         false},
        {"fresh config.txt beside an empty config.cfg", "", true, kPlainSettings, true, "segreto2", {}, false},
        {"UTF-16 config.txt beside a good config.cfg",
         good,
         true,
         utf16,
         true,
         "segreto2",
         {"\"config.txt\" is written in UTF-16 (Unicode): save it as ANSI or UTF-8 text. It was not used"},
         true},
        {"config.txt without settings beside a good config.cfg",
         good,
         true,
         "hello\n",
         true,
         "segreto2",
         {"\"config.txt\" holds none of the settings MACCHINE,PREZZI,COMPANYNAME,COMPANY."},
         true},
        {"UTF-16 config.txt alone", "", false, utf16, false, "", {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both files are removed first, so each case starts from exactly the folder it describes.
        std::filesystem::remove("config.cfg");
        std::filesystem::remove("config.txt");
        if (c.cfgPresent)
            WriteFileBytes("config.cfg", c.cfg);
        if (!c.txt.empty())
            WriteFileBytes("config.txt", c.txt);
        const CUserModeSettings read = ReadUserModeSettings();
        EXPECT_EQ(read.m_bCanStart, c.canStart) << read.m_strStopReason;
        EXPECT_EQ(read.m_settings.m_strPrezziPassword, wxString::FromUTF8(c.prezzi));
        ASSERT_EQ(read.m_problems.size(), c.problems.size());
        for (std::size_t i = 0; i < c.problems.size(); ++i)
            EXPECT_TRUE(read.m_problems[i].StartsWith(wxString::FromUTF8(c.problems[i]))) << read.m_problems[i];
        // The only stopping case is the lone UTF-16 config.txt, so its reason must begin with that
        // text.
        if (!c.canStart)
        {
            EXPECT_TRUE(read.m_strStopReason.StartsWith(wxS("\"config.txt\" is written in UTF-16")))
                << read.m_strStopReason;
        }
        // config.txt survives only when it was not taken over: rejected files are kept unchanged,
        // while a used one is consumed.
        EXPECT_EQ(std::filesystem::exists("config.txt"), c.txtKept);
        if (c.txtKept)
        {
            EXPECT_EQ(ReadFileBytes("config.txt"), c.txt);
        }
        // A file that was read is never written back; one taken from config.txt is that file.
        if (!c.txt.empty() && !c.txtKept)
            EXPECT_EQ(ReadFileBytes("config.cfg"), good);
        else if (c.cfgPresent)
            EXPECT_EQ(ReadFileBytes("config.cfg"), c.cfg);
        else
            EXPECT_FALSE(std::filesystem::exists("config.cfg"));
    }
}
