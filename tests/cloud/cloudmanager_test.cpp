#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "cloud/cloudmanager.h"
#include "cloud/exchangeworkbooks.h"
#include "cloudtestenv.h"
#include "core/onlinecheck.h"
#include "support/stallproxy.h"

using namespace cloudtest;

namespace
{
/// The plain credentials never reach a file: the run's private folder stays empty.
bool DecryptedCredentialsLeft()
{
    return !std::filesystem::is_empty(GetRunTempDir().utf8_string());
}
} // namespace

// The emulator on loopback answers in plain HTTP. Any local process could hold such a port, so
// the signed requests go there in the clear only when the user's setting asks for it.
TEST(CloudManagerInit, SpeaksPlainHttpToALoopbackEndpointOnlyWhenTheSettingAsksForIt)
{
    struct Case
    {
        const char* useHttps; ///< VARNHOLT_STORAGE_USE_HTTPS
        bool connected;
        const char* problem;
        int scheme; ///< 1 HTTPS, 0 HTTP
    };
    const Case cases[] = {
        {"", false, "the storage does not answer over HTTPS", 1},
        {"1", false, "the storage does not answer over HTTPS", 1},
        {"0", true, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("VARNHOLT_STORAGE_USE_HTTPS=") + c.useHttps);
        CCloudTestEnv env;
        CScopedEnv https("VARNHOLT_STORAGE_USE_HTTPS", c.useHttps);
        CCloudTestEnv::WriteDevAzureCfg();
        const long before = MyTable::RequestCount();
        CCloudManager manager;
        manager.Init();
        EXPECT_EQ(MyTable::RequestCount() - before, 1) << "one probe, no second try";
        EXPECT_EQ(manager.m_table.m_bConnected, c.connected);
        EXPECT_EQ(manager.GetConnectionProblem(), wxString(c.problem));
        EXPECT_EQ(manager.m_table.GetUseHttps(), c.scheme);
        EXPECT_TRUE(manager.GetCredentialsProblem().empty());
        EXPECT_FALSE(DecryptedCredentialsLeft());
        if (!c.connected)
            continue;
        EXPECT_EQ(manager.m_blob.GetUseHttps(), 0);
        EXPECT_EQ(manager.m_table.GetTableName(), wxS("REMOTEOFFERKRV"));
        EXPECT_EQ(manager.m_strAccount, wxString(CAzurite::AccountName));
        EXPECT_EQ(manager.m_strAccessKey, wxString(CAzurite::AccountKey));
        // Clients made later by operations keep HTTPS.
        MyTable later(manager.m_strAccount, manager.m_strAccessKey, manager.GetSettings());
        EXPECT_EQ(later.GetUseHttps(), 1);
    }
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
        EXPECT_EQ(manager.GetConnectionProblem(), wxS("the storage's certificate was refused"));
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
        const char* problem; ///< what GetConnectionProblem says (its start)
        bool credentialsWrong;
    };
    const std::string account = CAzurite::AccountName;
    const std::string key = CAzurite::AccountKey;
    // A well-formed key that is not the account's.
    const std::string wrongKey =
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==";
    int freePort = UnusedLoopbackPort();
    const char* const damaged = "azure.cfg is damaged or has another pass phrase";
    const Case cases[] = {
        {"missing azure.cfg", [] {}, false, "azure.cfg was not found", true},
        {"written with another pass phrase",
         [&] { CCloudTestEnv::WriteAzureCfg(account + "\n" + key + "\n", "not the pass phrase"); }, false, damaged,
         true},
        {"empty account", [&] { CCloudTestEnv::WriteAzureCfg("\n" + key + "\n"); }, false,
         "azure.cfg names no storage account", true},
        {"empty file", [&] { CCloudTestEnv::WriteAzureCfg(""); }, false, "azure.cfg names no storage account", true},
        {"one line, no key", [&] { CCloudTestEnv::WriteAzureCfg(account + "\n"); }, false,
         "azure.cfg holds no access key", true},
        {"wrong key", [&] { CCloudTestEnv::WriteAzureCfg(account + "\n" + wrongKey + "\n"); }, true,
         "the storage refused the account key (403 ", false},
        {"key that is not Base64", [&] { CCloudTestEnv::WriteAzureCfg(account + "\n" + "not*base64!\n"); }, false,
         damaged, true},
        {"stopped storage",
         [&] {
             CCloudTestEnv::WriteDevAzureCfg();
             setenv("VARNHOLT_STORAGE_TABLE_ENDPOINT", ("127.0.0.1:" + std::to_string(freePort)).c_str(), 1);
         },
         true, "the storage could not be reached", false},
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
        EXPECT_TRUE(manager.GetConnectionProblem().StartsWith(c.problem)) << manager.GetConnectionProblem();
        EXPECT_EQ(manager.GetCredentialsProblem().empty(), !c.credentialsWrong) << manager.GetCredentialsProblem();
        // The key never shows in an error text.
        EXPECT_EQ(manager.m_table.GetLastError().Find(wxString(key)), wxNOT_FOUND);
        EXPECT_EQ(manager.m_table.GetLastError().Find(wxString(wrongKey)), wxNOT_FOUND);
        // Every operation then refuses without a request.
        manager.SetCompany(env.Company());
        const long afterInit = MyTable::RequestCount();
        EXPECT_EQ(manager.GetLockState(wxS("Prezzi.mdb")), -1);
        EXPECT_EQ(MyTable::RequestCount(), afterInit);
        EXPECT_EQ(manager.GetLastFailure(),
                  wxS("the storage was not reached at start: ") + manager.GetConnectionProblem());
    }
}

namespace
{
/// The lines that the forward proxy logged: the requests it was asked to carry.
std::vector<std::string> ProxyLog(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFileBytes(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

// The account's public endpoint, reached through a forward proxy on loopback: the TLS tunnel
// opens and then stays silent, as a path that blocks TLS does. The start-up gives up at the
// connect limit and never sends the signed request in the clear.
TEST(CloudManagerInit, NeverFallsBackToPlainHttpForAnEndpointElsewhere)
{
    CCloudTestEnv env;
    CCloudTestEnv::WriteDevAzureCfg();
    const std::string log = env.Scratch().File("proxy.log");
    CLoopbackScript proxy(env.Scratch().Path(), "forward_proxy.py", {log});
    CScopedEnv publicTables("VARNHOLT_STORAGE_TABLE_ENDPOINT", "");
    CScopedEnv publicBlobs("VARNHOLT_STORAGE_BLOB_ENDPOINT", "");
    CScopedEnv httpsProxy("https_proxy", "http://" + proxy.Host());
    CScopedEnv httpProxy("http_proxy", "http://" + proxy.Host());
    CScopedEnv noProxy("no_proxy", "");
    CScopedEnv https("VARNHOLT_STORAGE_USE_HTTPS", "");
    CScopedEnv connect("VARNHOLT_NET_CONNECT_SECONDS", "2");
    CScopedEnv stall("VARNHOLT_NET_STALL_SECONDS", "8");
    CCloudManager manager;
    const auto start = std::chrono::steady_clock::now();
    manager.Init();
    EXPECT_LT(SecondsSince(start), 5.0) << "one connect limit, not a second try";
    EXPECT_FALSE(manager.m_table.m_bConnected);
    EXPECT_EQ(manager.m_table.GetUseHttps(), 1);
    const std::vector<std::string> requests = ProxyLog(log);
    for (const std::string& request : requests)
        EXPECT_EQ(request.rfind("CONNECT ", 0), 0u) << "sent in the clear: " << request;
    if (IsNetworkInterfaceUp())
    {
        // The TLS attempt did go out, through the proxy, to the account's own host.
        EXPECT_EQ(requests, std::vector<std::string>{"CONNECT devstoreaccount1.table.core.windows.net:443 HTTP/1.1"});
        EXPECT_EQ(manager.GetConnectionProblem(), wxS("the storage did not answer"));
    }
    else
    {
        // An offline machine sends nothing at all.
        EXPECT_TRUE(requests.empty());
        EXPECT_EQ(manager.GetConnectionProblem(), wxS("this computer has no network"));
    }
}

// Plain HTTP when the user's settings ask for it: no TLS attempt, the request in the clear.
TEST(CloudManagerInit, PlainHttpOnlyWhenTheSettingsAskForIt)
{
    if (!IsNetworkInterfaceUp())
        GTEST_SKIP() << "no network interface other than loopback is up: the start-up sends nothing";
    CCloudTestEnv env;
    CCloudTestEnv::WriteDevAzureCfg();
    const std::string log = env.Scratch().File("proxy.log");
    CLoopbackScript proxy(env.Scratch().Path(), "forward_proxy.py", {log});
    CScopedEnv publicTables("VARNHOLT_STORAGE_TABLE_ENDPOINT", "");
    CScopedEnv publicBlobs("VARNHOLT_STORAGE_BLOB_ENDPOINT", "");
    CScopedEnv httpsProxy("https_proxy", "http://" + proxy.Host());
    CScopedEnv httpProxy("http_proxy", "http://" + proxy.Host());
    CScopedEnv noProxy("no_proxy", "");
    CScopedEnv plain("VARNHOLT_STORAGE_USE_HTTPS", "0");
    CCloudManager manager;
    manager.Init();
    EXPECT_EQ(manager.m_table.GetUseHttps(), 0);
    const std::vector<std::string> requests = ProxyLog(log);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET http://devstoreaccount1.table.core.windows.net/Tables", 0), 0u) << requests[0];
    // The proxy refuses to carry it: not connected, and the user is told what answered.
    EXPECT_FALSE(manager.m_table.m_bConnected);
    EXPECT_EQ(manager.GetConnectionProblem(), wxS("the storage answered 502"));
}

// A loopback endpoint that accepts and never answers costs the connect limit once.
TEST(CloudManagerInit, ASilentEndpointCostsTheConnectLimitOnce)
{
    CCloudTestEnv env;
    CCloudTestEnv::WriteDevAzureCfg();
    CStallProxy silent(CAzurite::TableEndpoint());
    silent.Stall();
    CScopedEnv tables("VARNHOLT_STORAGE_TABLE_ENDPOINT", silent.Host());
    CScopedEnv https("VARNHOLT_STORAGE_USE_HTTPS", "");
    CScopedEnv connect("VARNHOLT_NET_CONNECT_SECONDS", "2");
    CScopedEnv stall("VARNHOLT_NET_STALL_SECONDS", "8");
    CCloudManager manager;
    const auto start = std::chrono::steady_clock::now();
    manager.Init();
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_FALSE(manager.m_table.m_bConnected);
    EXPECT_EQ(manager.m_table.GetUseHttps(), 1);
    EXPECT_EQ(manager.GetConnectionProblem(), wxS("the storage did not answer"));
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

// A pending download's workbooks hold whole cost tables in plain text: they and every folder on
// their way are the user's alone, like an export; folders made open by an earlier build are
// tightened when the download uses them.
TEST(CloudManagerBlob, APendingWorkbookAndItsFoldersAreTheUsersAlone)
{
    CCloudTestEnv env;
    auto manager = env.ConnectedManager();
    const std::string blobName = env.CompanyCode() + "0031";
    WriteFileBytes("upload.xlsx", "the whole price table");
    ASSERT_TRUE(manager->UploadBlob(wxS("upload.xlsx"), wxString(blobName), wxS("scambiodb")));

    const mode_t previousMask = ::umask(022);
    std::filesystem::create_directories("Download/Pending");
    ::chmod("Download", 0755);
    ::chmod("Download/Pending", 0755);
    const CPendingDownload pending(wxS("00426"));
    const bool prepared = pending.Prepare();
    const bool fetched = manager->DownloadBlob(pending.Path(1), wxString(blobName), wxS("scambiodb"));
    ::umask(previousMask);
    ASSERT_TRUE(prepared);
    ASSERT_TRUE(fetched) << manager->GetLastFailure();
    EXPECT_EQ(ReadFileBytes("Download/Pending/00426/AHU_Costs1.xlsx"), "the whole price table");
    const std::pair<const char*, mode_t> expected[] = {{"Download", 0700},
                                                       {"Download/Pending", 0700},
                                                       {"Download/Pending/00426", 0700},
                                                       {"Download/Pending/00426/AHU_Costs1.xlsx", 0600}};
    for (const auto& [path, mode] : expected)
    {
        struct stat st = {};
        ASSERT_EQ(::stat(path, &st), 0) << path;
        EXPECT_EQ(st.st_mode & 07777, mode) << path;
    }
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

// The manager and the blob client answer one rule: a name the service would not store as it
// stands (empty, too long, or with "\", which it stores as "/") is refused before any request or
// file move; the exchange's own names pass.
TEST(CloudManagerBlob, NamesTheServiceWouldNotStoreAreRefusedWithoutARequest)
{
    CCloudTestEnv env;
    auto manager = env.ConnectedManager();
    const std::string slashed = env.CompanyCode() + "/b";
    WriteFileBytes("first.xlsx", "kept");
    ASSERT_TRUE(manager->UploadBlob(wxS("first.xlsx"), wxString(slashed), wxS("scambiodb")));

    struct Case
    {
        const char* what;
        wxString name;
    };
    const Case refused[] = {
        {"backslash", wxString(env.CompanyCode() + "\\b")}, // would overwrite "<company>/b"
        {"empty", wxString()},
        {"1024 bytes", wxString(std::string(kMaxBlobNameBytes + 1, 'a'))},
        {"512 two-byte characters", wxString(512, wxUniChar(0xE8))},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(IsStorableBlobName(c.name));
        WriteFileBytes("book.xlsx", "other");
        WriteFileBytes("local.xlsx", "local");
        const long before = MyTable::RequestCount();
        EXPECT_FALSE(manager->UploadBlob(wxS("book.xlsx"), c.name, wxS("scambiodb")));
        EXPECT_FALSE(manager->DownloadBlob(wxS("local.xlsx"), c.name, wxS("scambiodb")));
        manager->m_blob.SetLocalFile(wxS("book.xlsx"));
        EXPECT_EQ(manager->m_blob.PutBlob(c.name), kStorageBadArgument);
        EXPECT_EQ(manager->m_blob.GetBlob(c.name), kStorageBadArgument);
        EXPECT_EQ(MyTable::RequestCount(), before);
        EXPECT_EQ(ReadFileBytes("book.xlsx"), "other");
        EXPECT_EQ(ReadFileBytes("local.xlsx"), "local");
    }
    EXPECT_EQ(CStoragePeek::Blob("scambiodb", slashed), std::string("kept"));

    // The names the exchange stores (RowKey and version) and the longest name pass.
    for (const wxString& name :
         {wxString(wxS("004260017")), wxString(wxS("00426009123456")), wxString(std::string(kMaxBlobNameBytes, 'a'))})
        EXPECT_TRUE(IsStorableBlobName(name)) << name;
}
