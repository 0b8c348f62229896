#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/configtext.h"
#include "cloud/configfilecrypt.h"
#include "support/scratchdir.h"

namespace
{
// "MACCHINE=segreto1\r\nPREZZI=segreto2\r\nCOMPANYNAME=Brenvik & Co\r\nCOMPANY=42\r\n" encrypted with
// the built-in pass phrase by the openssl command line (see configfilecrypt_test.cpp).
constexpr char EncryptedConfigHex[] =
    "4da219ae448259832581d8b71172c3099f7fcebaaef6bf3706db5e88499437ec980a564eeaf1c5495ebf65d14a342ddcb"
    "d9ec317b568aa27e152aac7de6fbfe93c2767fb484c20024372";

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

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

class ConfigTextParse : public testing::TestWithParam<ParseCase>
{
};
} // namespace

TEST_P(ConfigTextParse, SetsTheFieldsTheKeysFind)
{
    const ParseCase& c = GetParam();
    CConfigSettings settings;
    ParseConfigText(c.text, settings);
    EXPECT_EQ(settings.m_strMacchinePassword, wxString::FromUTF8(c.macchine));
    EXPECT_EQ(settings.m_strPrezziPassword, wxString::FromUTF8(c.prezzi));
    EXPECT_EQ(settings.m_strCompanyName, wxString::FromUTF8(c.companyName));
    EXPECT_EQ(settings.m_bHasCompany, c.hasCompany);
    EXPECT_EQ(settings.m_nCompany, c.company);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigTextParse, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(ConfigText, WindowsLineEndsAndCodePage)
{
    // Windows-1252 bytes (not UTF-8) with CR LF; a lone CR also ends a line.
    const std::string bytes = "PREZZI=p\xe4ss\r\nCOMPANYNAME=Caf\xe9 M\xfcller \x80\r\nMACCHINE=m\rCOMPANY=42\r\n";
    CConfigSettings settings;
    ParseConfigText(bytes, settings);
    EXPECT_EQ(settings.m_strPrezziPassword, wxString::FromUTF8("p\xc3\xa4ss"));
    EXPECT_EQ(settings.m_strCompanyName, wxString::FromUTF8("Caf\xc3\xa9 M\xc3\xbcller \xe2\x82\xac"));
    EXPECT_EQ(settings.m_strMacchinePassword, wxS("m"));
    EXPECT_TRUE(settings.m_bHasCompany);
    EXPECT_EQ(settings.m_nCompany, 42);
}

TEST(ConfigText, Utf8WithByteOrderMarkAndCrLf)
{
    const std::string bytes = "\xef\xbb\xbfMACCHINE=m\xc3\xa4\r\nCOMPANYNAME=M\xc3\xbcller\r\n";
    CConfigSettings settings;
    ParseConfigText(bytes, settings);
    EXPECT_EQ(settings.m_strMacchinePassword, wxString::FromUTF8("m\xc3\xa4"));
    EXPECT_EQ(settings.m_strCompanyName, wxString::FromUTF8("M\xc3\xbcller"));
}

TEST(ConfigText, WtoiFollowsTheRuntime)
{
    EXPECT_EQ(WtoiValue(wxS("12")), 12);
    EXPECT_EQ(WtoiValue(wxS("  -7z")), -7);
    EXPECT_EQ(WtoiValue(wxS("+3")), 3);
    EXPECT_EQ(WtoiValue(wxS("abc")), 0);
    EXPECT_EQ(WtoiValue(wxS("")), 0);
    EXPECT_EQ(WtoiValue(wxS("99999999999")), INT_MAX);
    EXPECT_EQ(WtoiValue(wxS("-99999999999")), INT_MIN);
}

class UserModeSettings : public testing::Test
{
protected:
    void SetUp() override { unsetenv("VARNHOLT_CONFIG_PASSPHRASE"); }
    CScratchDir m_scratch{true};
};

TEST_F(UserModeSettings, EncryptedFileIsReadWithoutAPlainCopy)
{
    const std::string encrypted = FromHex(EncryptedConfigHex);
    WriteFileBytes("config.cfg", encrypted);
    WriteFileBytes("config.txt", "PREZZI=stale\n");
    CConfigSettings settings;
    EXPECT_EQ(ReadUserModeSettings(settings), ConfigReadResult::Read);
    EXPECT_EQ(settings.m_strMacchinePassword, wxS("segreto1"));
    EXPECT_EQ(settings.m_strPrezziPassword, wxS("segreto2"));
    EXPECT_EQ(settings.m_strCompanyName, wxS("Brenvik & Co"));
    EXPECT_TRUE(settings.m_bHasCompany);
    EXPECT_EQ(settings.m_nCompany, 42);
    EXPECT_EQ(ReadFileBytes("config.cfg"), encrypted);
    EXPECT_FALSE(std::filesystem::exists("config.txt"));
}

TEST_F(UserModeSettings, FirstStartEncryptsThePlainFile)
{
    const std::string plain = "MACCHINE=segreto1\r\nPREZZI=segreto2\r\nCOMPANYNAME=Brenvik & Co\r\nCOMPANY=42\r\n";
    WriteFileBytes("config.txt", plain);
    CConfigSettings settings;
    EXPECT_EQ(ReadUserModeSettings(settings), ConfigReadResult::FirstStart);
    EXPECT_TRUE(settings.m_strPrezziPassword.empty());
    EXPECT_FALSE(settings.m_bHasCompany);
    EXPECT_FALSE(std::filesystem::exists("config.txt"));
    EXPECT_EQ(ReadFileBytes("config.cfg"), FromHex(EncryptedConfigHex));

    // The next start reads what the first one stored.
    CConfigSettings next;
    EXPECT_EQ(ReadUserModeSettings(next), ConfigReadResult::Read);
    EXPECT_EQ(next.m_strPrezziPassword, wxS("segreto2"));
    EXPECT_EQ(next.m_nCompany, 42);
}

TEST_F(UserModeSettings, NeitherFileStopsTheProgram)
{
    CConfigSettings settings;
    EXPECT_EQ(ReadUserModeSettings(settings), ConfigReadResult::Missing);
    EXPECT_FALSE(std::filesystem::exists("config.cfg"));
    EXPECT_FALSE(std::filesystem::exists("config.txt"));
}

TEST_F(UserModeSettings, UnreadableSettingsAreNeverReplacedByAPartialFile)
{
    // A folder in place of "config.cfg" cannot be read nor replaced.
    std::filesystem::create_directory("config.cfg");
    WriteFileBytes("config.txt", "PREZZI=p\n");
    CConfigSettings settings;
    EXPECT_EQ(ReadUserModeSettings(settings), ConfigReadResult::Missing);
    EXPECT_TRUE(settings.m_strPrezziPassword.empty());
    EXPECT_TRUE(std::filesystem::is_directory("config.cfg"));
    EXPECT_FALSE(std::filesystem::exists("config.txt"));
    std::size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        leftovers += entry.path().filename() != "config.cfg";
    EXPECT_EQ(leftovers, 0u);
}
