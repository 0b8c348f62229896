#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cloud/cloudmanager.h"
#include "cloudtestenv.h"

using namespace cloudtest;

namespace
{
/// The plain credentials never reach a file: the run's private folder stays empty.
bool DecryptedCredentialsLeft()
{
    return !std::filesystem::is_empty(GetRunTempDir().utf8_string());
}
} // namespace

TEST(CloudManagerInit, ConnectsOverHttpAfterTheHttpsProbeFails)
{
    CCloudTestEnv env;
    CCloudTestEnv::WriteDevAzureCfg();
    CCloudManager manager;
    manager.Init();

    EXPECT_TRUE(manager.m_table.m_bConnected);
    EXPECT_EQ(manager.m_table.GetUseHttps(), 0);
    EXPECT_EQ(manager.m_blob.GetUseHttps(), 0);
    EXPECT_EQ(manager.m_table.GetTableName(), wxS("REMOTEOFFERKRV"));
    EXPECT_EQ(manager.m_strAccount, wxString(CAzurite::AccountName));
    EXPECT_EQ(manager.m_strAccessKey, wxString(CAzurite::AccountKey));
    EXPECT_FALSE(DecryptedCredentialsLeft());
    // Clients made later by operations keep HTTPS.
    MyTable later(manager.m_strAccount, manager.m_strAccessKey, manager.GetSettings());
    EXPECT_EQ(later.GetUseHttps(), 1);
}

TEST(CloudManagerInit, ConnectsOverHttpsWhenTheStorageAnswersIt)
{
    CCloudTestEnv env;
    CHttpsFront front(env.Scratch().Path());
    CCloudTestEnv::WriteDevAzureCfg();
    CCloudManager manager;
    manager.Init();
    EXPECT_TRUE(manager.m_table.m_bConnected);
    EXPECT_EQ(manager.m_table.GetUseHttps(), 1);
    EXPECT_EQ(manager.m_blob.GetUseHttps(), 1);
}

TEST(CloudManagerInit, NeverFallsBackToHttpAfterACertificateOrHostNameCheckFails)
{
    struct Case
    {
        const char* name;
        bool trusted;
        const char* subjectAltName;
    };
    const Case cases[] = {
        {"untrusted certificate", false, "IP:127.0.0.1"},
        {"trusted certificate of another host", true, "DNS:other.example"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCloudTestEnv env;
        CHttpsFront::Options options;
        options.trusted = c.trusted;
        options.subjectAltName = c.subjectAltName;
        options.plainToo = true;
        CHttpsFront front(env.Scratch().Path(), options);
        CCloudTestEnv::WriteDevAzureCfg();
        CCloudManager manager;
        manager.Init();
        EXPECT_FALSE(manager.m_table.m_bConnected);
        EXPECT_EQ(manager.m_table.GetUseHttps(), 1);
        EXPECT_EQ(manager.m_blob.GetUseHttps(), 1);
        // The same endpoint answers plain HTTP, so a fall-back would have connected in the clear.
        MyTable plain(manager.m_strAccount, manager.m_strAccessKey, manager.GetSettings());
        plain.SetUseHttps(0);
        EXPECT_EQ(plain.QueryTables(), 0);
    }
}

TEST(CloudManagerInit, StaysNotConnectedWithoutUsableCredentialsOrStorage)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool sendsRequests;
    };
    const std::string account = CAzurite::AccountName;
    const std::string key = CAzurite::AccountKey;
    // A well-formed key that is not the account's.
    const std::string wrongKey =
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==";
    int freePort = UnusedLoopbackPort();
    const Case cases[] = {
        {"missing azure.cfg", [] {}, false},
        {"written with another pass phrase",
         [&] { CCloudTestEnv::WriteAzureCfg(account + "\n" + key + "\n", "not the pass phrase"); }, true},
        {"empty account", [&] { CCloudTestEnv::WriteAzureCfg("\n" + key + "\n"); }, false},
        {"empty file", [&] { CCloudTestEnv::WriteAzureCfg(""); }, false},
        {"one line, no key", [&] { CCloudTestEnv::WriteAzureCfg(account + "\n"); }, false},
        {"wrong key", [&] { CCloudTestEnv::WriteAzureCfg(account + "\n" + wrongKey + "\n"); }, true},
        {"key that is not Base64", [&] { CCloudTestEnv::WriteAzureCfg(account + "\n" + "not*base64!\n"); }, true},
        {"stopped storage",
         [&] {
             CCloudTestEnv::WriteDevAzureCfg();
             setenv("VARNHOLT_STORAGE_TABLE_ENDPOINT", ("127.0.0.1:" + std::to_string(freePort)).c_str(), 1);
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCloudTestEnv env;
        c.prepare();
        const long before = MyTable::RequestCount();
        CCloudManager manager;
        manager.Init();
        EXPECT_FALSE(manager.m_table.m_bConnected);
        EXPECT_FALSE(DecryptedCredentialsLeft());
        if (!c.sendsRequests)
        {
            EXPECT_EQ(MyTable::RequestCount(), before);
        }
        // The key never shows in an error text.
        EXPECT_EQ(manager.m_table.GetLastError().Find(wxString(key)), wxNOT_FOUND);
        EXPECT_EQ(manager.m_table.GetLastError().Find(wxString(wrongKey)), wxNOT_FOUND);
        // Every operation then refuses without a request.
        manager.SetCompany(env.Company());
        const long afterInit = MyTable::RequestCount();
        EXPECT_EQ(manager.GetLockState(wxS("Prezzi.mdb")), -1);
        EXPECT_EQ(MyTable::RequestCount(), afterInit);
    }
}

TEST(CloudManager, SetCompanyFormatsAtLeastFiveDigits)
{
    struct Case
    {
        int company;
        const char* code;
    };
    const Case cases[] = {{42, "00042"}, {1, "00001"}, {0, "00000"}, {99999, "99999"}, {123456, "123456"}};
    CCloudManager manager;
    EXPECT_TRUE(manager.m_strCompanyCode.empty());
    for (const Case& c : cases)
    {
        manager.SetCompany(c.company);
        EXPECT_EQ(manager.m_strCompanyCode, wxString(c.code));
    }
}

TEST(CloudManagerBlob, UploadMovesTheFileAndKeepsItInTheStagingFile)
{
    CCloudTestEnv env;
    auto manager = env.ConnectedManager();
    std::filesystem::create_directory("Download");
    const std::string bytes = std::string("PK\x03\x04 workbook bytes \0\xff", 23);
    WriteFileBytes("Download/AHU_Costs3.xlsx", bytes);
    const std::string blobName = env.CompanyCode() + "0037";

    ASSERT_TRUE(manager->UploadBlob(wxS("Download/AHU_Costs3.xlsx"), wxString(blobName), wxS("scambiodb")));
    EXPECT_FALSE(std::filesystem::exists("Download/AHU_Costs3.xlsx"));
    EXPECT_EQ(ReadFileBytes(GetRunTempPath(wxS("request.cfg")).utf8_string()), bytes);
    EXPECT_EQ(CStoragePeek::Blob("scambiodb", blobName), bytes);

    // The next upload replaces the staging file.
    WriteFileBytes("second.xlsx", "second");
    ASSERT_TRUE(manager->UploadBlob(wxS("second.xlsx"), wxString(blobName), wxS("scambiodb")));
    EXPECT_EQ(ReadFileBytes(GetRunTempPath(wxS("request.cfg")).utf8_string()), "second");
    EXPECT_EQ(CStoragePeek::Blob("scambiodb", blobName), std::string("second"));
}

TEST(CloudManagerBlob, UploadWithoutCompanyCodeOrFileSendsNothing)
{
    CCloudTestEnv env;
    auto manager = env.ConnectedManager();
    WriteFileBytes("book.xlsx", "bytes");
    const std::string blobName = env.CompanyCode() + "0011";

    manager->m_strCompanyCode.clear();
    long before = MyTable::RequestCount();
    EXPECT_FALSE(manager->UploadBlob(wxS("book.xlsx"), wxString(blobName), wxS("scambiodb")));
    EXPECT_EQ(MyTable::RequestCount(), before);
    EXPECT_EQ(ReadFileBytes("book.xlsx"), "bytes");

    manager->SetCompany(env.Company());
    before = MyTable::RequestCount();
    EXPECT_FALSE(manager->UploadBlob(wxS("missing.xlsx"), wxString(blobName), wxS("scambiodb")));
    EXPECT_EQ(MyTable::RequestCount(), before);
    EXPECT_FALSE(CStoragePeek::Blob("scambiodb", blobName).has_value());
}

TEST(CloudManagerBlob, DownloadReplacesTheLocalFileOnlyWhenTheBlobArrives)
{
    CCloudTestEnv env;
    auto manager = env.ConnectedManager();
    std::filesystem::create_directory("Download");
    const std::string blobName = env.CompanyCode() + "0035";
    WriteFileBytes("upload.xlsx", "fresh workbook");
    ASSERT_TRUE(manager->UploadBlob(wxS("upload.xlsx"), wxString(blobName), wxS("scambiodb")));

    WriteFileBytes("Download/AHU_Costs3.xlsx", "old workbook");
    EXPECT_FALSE(manager->DownloadBlob(wxS("Download\\AHU_Costs3.xlsx"), wxString(blobName + "9"), wxS("scambiodb")));
    EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "old workbook");

    // The path of the download command, with its backslash, names Download/AHU_Costs3.xlsx.
    ASSERT_TRUE(manager->DownloadBlob(wxS("Download\\AHU_Costs3.xlsx"), wxString(blobName), wxS("scambiodb")));
    EXPECT_EQ(ReadFileBytes("Download/AHU_Costs3.xlsx"), "fresh workbook");
    EXPECT_FALSE(std::filesystem::exists(GetRunTempPath(wxS("AHU_Costs3.xlsx")).utf8_string()));

    // A local path without a folder that could take the file fails and leaves nothing behind.
    EXPECT_FALSE(manager->DownloadBlob(wxS("NoSuchFolder/AHU_Costs3.xlsx"), wxString(blobName), wxS("scambiodb")));
    EXPECT_FALSE(std::filesystem::exists("NoSuchFolder"));
}

TEST(CloudManagerInit, OnlyALineFeedEndsACredentialsLine)
{
    struct Case
    {
        const char* plain;
        const char* account;
        const char* key;
    };
    const Case cases[] = {
        {"acct\r\nkey\r\n", "acct", "key"},
        {"acct\nkey", "acct", "key"},
        {"ac\rct\nkey\n", "ac\rct", "key"}, // a lone CR does not move the key to another line
        {"acct\nk\rey\nthird\n", "acct", "k\rey"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plain);
        CCloudTestEnv env;
        CCloudTestEnv::WriteAzureCfg(c.plain);
        CCloudManager manager;
        manager.Init();
        EXPECT_EQ(manager.m_strAccount, wxString::FromUTF8(c.account));
        EXPECT_EQ(manager.m_strAccessKey, wxString::FromUTF8(c.key));
        EXPECT_FALSE(DecryptedCredentialsLeft());
    }
}

TEST(CloudManagerBlob, NamesWithABackslashAreRefusedWithoutARequest)
{
    CCloudTestEnv env;
    auto manager = env.ConnectedManager();
    // The service would store "a\b" as "a/b" and so overwrite that blob.
    const std::string slashed = env.CompanyCode() + "/b";
    const std::string backslashed = env.CompanyCode() + "\\b";
    WriteFileBytes("first.xlsx", "kept");
    ASSERT_TRUE(manager->UploadBlob(wxS("first.xlsx"), wxString(slashed), wxS("scambiodb")));

    WriteFileBytes("book.xlsx", "other");
    WriteFileBytes("local.xlsx", "local");
    const long before = MyTable::RequestCount();
    EXPECT_FALSE(manager->UploadBlob(wxS("book.xlsx"), wxString(backslashed), wxS("scambiodb")));
    EXPECT_FALSE(manager->DownloadBlob(wxS("local.xlsx"), wxString(backslashed), wxS("scambiodb")));
    manager->m_blob.SetLocalFile(wxS("book.xlsx"));
    EXPECT_EQ(manager->m_blob.PutBlob(wxString(backslashed)), kStorageBadArgument);
    EXPECT_EQ(manager->m_blob.GetBlob(wxString(backslashed)), kStorageBadArgument);
    EXPECT_EQ(MyTable::RequestCount(), before);

    EXPECT_EQ(ReadFileBytes("book.xlsx"), "other");
    EXPECT_EQ(ReadFileBytes("local.xlsx"), "local");
    EXPECT_EQ(CStoragePeek::Blob("scambiodb", slashed), std::string("kept"));
}
