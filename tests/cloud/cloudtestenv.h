/**
 * @file cloudtestenv.h
 * @brief Shared set-up of the cloud tests: a scratch current directory, the run's Azurite, a
 *        company of the test's own, "azure.cfg" files and an HTTPS front for the emulator.
 *
 * Every test gets a company number that no other test process uses (from its process id), so
 * parallel tests share the fixed storage tables of the system without seeing each other's
 * entities. Blob names hold the company code, so they do not meet either.
 */
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cloud/cloudmanager.h"
#include "cloud/configfilecrypt.h"
#include "core/runtempdir.h"
#include "rest/blobserviceclient.h"
#include "rest/storagecredential.h"
#include "rest/tableserviceclient.h"
#include "support/azurite.h"
#include "support/scratchdir.h"
#include "support/storagepeek.h"

namespace cloudtest
{
/// The tables and the container that the system expects to exist in the storage account.
inline const char* const kSystemTables[] = {"SCAMBIODB", "VERSIONIDB", "STATUSIDREMOTEOFFER", "REMOTEOFFERKRV",
                                            "MAILCONFIG"};
inline const char* const kExchangeContainer = "scambiodb";
/// Polls of 25 ms for the TLS front to report its ports: 30 s, generous on a loaded machine.
constexpr int kFrontStartPolls = 1200;

/// @return a loopback port on which nothing listens
inline int UnusedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

/// @return the port of a "host:port" text
inline int PortOf(const std::string& endpoint)
{
    return std::stoi(endpoint.substr(endpoint.rfind(':') + 1));
}

/// Sets an environment variable for the test's lifetime.
class CScopedEnv
{
public:
    CScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_previous = old, m_had = true;
        setenv(name, value.c_str(), 1);
    }
    ~CScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_previous.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_previous;
    bool m_had = false;
};

/// @brief Removes an entity of the run's emulator (clean-up between the cases of one test).
inline void RemoveEntity(const std::string& table, const std::string& partitionKey, const std::string& rowKey)
{
    CStorageClientOptions options;
    options.UseHttps = false;
    options.Endpoint = CAzurite::TableEndpoint();
    CTableServiceClient(std::make_shared<CStorageSharedKeyCredential>(CAzurite::AccountName, CAzurite::AccountKey),
                        options)
        .DeleteEntity(table, partitionKey, rowKey);
}

/// @brief Removes a blob of the run's emulator, whatever it holds (clean-up between cases).
inline void RemoveBlob(const std::string& container, const std::string& blob)
{
    CStorageClientOptions options;
    options.UseHttps = false;
    options.Endpoint = CAzurite::BlobEndpoint();
    CBlobServiceClient(std::make_shared<CStorageSharedKeyCredential>(CAzurite::AccountName, CAzurite::AccountKey),
                       options)
        .DeleteBlob(container, blob);
}

/**
 * @brief A TLS front for the run's Azurite: HTTPS on its own loopback ports, forwarded in the
 *        clear to the emulator, with a throw-away self-signed certificate that this process's
 *        storage clients are told to trust (unless the options say otherwise); the manager's
 *        clients speak HTTPS (VARNHOLT_STORAGE_USE_HTTPS unset) while it lives. Stops with the test.
 */
class CHttpsFront
{
public:
    struct Options
    {
        /// the storage clients trust the certificate (through VARNHOLT_STORAGE_CA_FILE)
        bool trusted = true;
        /// the host the certificate names, as an openssl subjectAltName
        std::string subjectAltName = "IP:127.0.0.1";
        /// the same ports also answer plain HTTP
        bool plainToo = false;
        /// the emulator behind the front ("host:port"); empty: the run's Azurite
        std::string tableEndpoint, blobEndpoint;
    };

    explicit CHttpsFront(const std::string& folder) : CHttpsFront(folder, Options{}) {}

    CHttpsFront(const std::string& folder, const Options& options)
    {
        const std::string cert = folder + "/front-cert.pem";
        const std::string key = folder + "/front-key.pem";
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                                    " -keyout '" +
                                    key + "' -out '" + cert +
                                    "' -days 1 -subj /CN=front -addext subjectAltName=" + options.subjectAltName +
                                    " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl could not make the test certificate");
        const std::string portFile = folder + "/front-ports";
        const std::string script = std::string(VARNHOLT_SOURCE_DIR) + "/tests/cloud/tls_forwarder.py";
        const std::string table =
            std::to_string(PortOf(options.tableEndpoint.empty() ? CAzurite::TableEndpoint() : options.tableEndpoint));
        const std::string blob =
            std::to_string(PortOf(options.blobEndpoint.empty() ? CAzurite::BlobEndpoint() : options.blobEndpoint));
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            std::vector<const char*> argv{VARNHOLT_TEST_PYTHON, script.c_str()};
            if (options.plainToo)
                argv.push_back("--plain-too");
            for (const std::string* arg : {&cert, &key, &portFile, &table, &blob})
                argv.push_back(arg->c_str());
            argv.push_back(nullptr);
            ::execv(VARNHOLT_TEST_PYTHON, const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        for (int i = 0; i < kFrontStartPolls && !std::filesystem::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const std::string ports = ReadFileBytes(portFile);
        const auto newline = ports.find('\n');
        if (newline == std::string::npos)
            throw std::runtime_error("the TLS front did not start");
        m_tablePort = std::stoi(ports.substr(0, newline));
        m_blobPort = std::stoi(ports.substr(newline + 1));
        m_table =
            std::make_unique<CScopedEnv>("VARNHOLT_STORAGE_TABLE_ENDPOINT", "127.0.0.1:" + std::to_string(m_tablePort));
        m_blob =
            std::make_unique<CScopedEnv>("VARNHOLT_STORAGE_BLOB_ENDPOINT", "127.0.0.1:" + std::to_string(m_blobPort));
        if (options.trusted)
            m_ca = std::make_unique<CScopedEnv>("VARNHOLT_STORAGE_CA_FILE", cert);
        m_https = std::make_unique<CScopedEnv>("VARNHOLT_STORAGE_USE_HTTPS", "");
    }
    ~CHttpsFront()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CHttpsFront(const CHttpsFront&) = delete;
    CHttpsFront& operator=(const CHttpsFront&) = delete;

private:
    pid_t m_pid = -1;
    int m_tablePort = 0;
    int m_blobPort = 0;
    std::unique_ptr<CScopedEnv> m_table;
    std::unique_ptr<CScopedEnv> m_blob;
    std::unique_ptr<CScopedEnv> m_ca;
    std::unique_ptr<CScopedEnv> m_https;
};

/**
 * @brief A proxy in front of the run's Azurite table (or blob) service that holds the n-th
 *        request of one HTTP method until Release(), so a test can act in between a command's
 *        steps. Clients made while it lives go through it (VARNHOLT_STORAGE_TABLE_ENDPOINT, or
 *        VARNHOLT_STORAGE_BLOB_ENDPOINT).
 */
class CHoldingProxy
{
public:
    enum class Service
    {
        Table,
        Blob,
    };
    enum class Hold
    {
        Whole, ///< none of the request's bytes reach the service until Release()
        Body,  ///< the service has the request's head and waits for its body
    };

    CHoldingProxy(const std::string& folder, const std::string& method, int nth, Service service = Service::Table,
                  Hold hold = Hold::Whole)
        : m_held(folder + "/proxy-held"), m_release(folder + "/proxy-release")
    {
        const std::string portFile = folder + "/proxy-port";
        const std::string script = std::string(VARNHOLT_SOURCE_DIR) + "/tests/cloud/hold_proxy.py";
        const std::string target =
            std::to_string(PortOf(service == Service::Table ? CAzurite::TableEndpoint() : CAzurite::BlobEndpoint()));
        const std::string count = std::to_string(nth);
        const char* mode = hold == Hold::Body ? "body" : "whole";
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            ::execl(VARNHOLT_TEST_PYTHON, VARNHOLT_TEST_PYTHON, script.c_str(), portFile.c_str(), target.c_str(),
                    method.c_str(), count.c_str(), m_held.c_str(), m_release.c_str(), mode,
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < kFrontStartPolls && !std::filesystem::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const std::string port = ReadFileBytes(portFile);
        if (port.find('\n') == std::string::npos)
            throw std::runtime_error("the holding proxy did not start");
        m_endpoint = std::make_unique<CScopedEnv>(service == Service::Table ? "VARNHOLT_STORAGE_TABLE_ENDPOINT"
                                                                            : "VARNHOLT_STORAGE_BLOB_ENDPOINT",
                                                  "127.0.0.1:" + std::to_string(std::stoi(port)));
    }
    ~CHoldingProxy()
    {
        Release();
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    CHoldingProxy(const CHoldingProxy&) = delete;
    CHoldingProxy& operator=(const CHoldingProxy&) = delete;

    /// @brief Clients made from now on go straight to the emulator again.
    void Bypass() { m_endpoint.reset(); }

    /// @return true once the chosen request is being held (waits up to 30 s)
    bool WaitUntilHeld() const
    {
        for (int i = 0; i < kFrontStartPolls; ++i)
        {
            if (std::filesystem::exists(m_held))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    /// @brief Lets the held request go on.
    void Release() const { WriteFileBytes(m_release, ""); }

private:
    std::string m_held;
    std::string m_release;
    pid_t m_pid = -1;
    std::unique_ptr<CScopedEnv> m_endpoint;
};

/**
 * @brief A loopback helper script of this folder (a proxy or a front) for the test's lifetime.
 *        The script takes a port file first, then its own arguments, and writes its port there.
 */
class CLoopbackScript
{
public:
    CLoopbackScript(const std::string& folder, const std::string& script, const std::vector<std::string>& args)
    {
        const std::string portFile = folder + "/" + script + ".port";
        const std::string path = std::string(VARNHOLT_SOURCE_DIR) + "/tests/cloud/" + script;
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            std::vector<const char*> argv{VARNHOLT_TEST_PYTHON, path.c_str(), portFile.c_str()};
            for (const std::string& arg : args)
                argv.push_back(arg.c_str());
            argv.push_back(nullptr);
            ::execv(VARNHOLT_TEST_PYTHON, const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        for (int i = 0; i < kFrontStartPolls && !std::filesystem::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const std::string port = ReadFileBytes(portFile);
        if (port.find('\n') == std::string::npos)
            throw std::runtime_error(script + " did not start");
        m_port = std::stoi(port);
    }
    ~CLoopbackScript()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    CLoopbackScript(const CLoopbackScript&) = delete;
    CLoopbackScript& operator=(const CLoopbackScript&) = delete;

    /// @return "127.0.0.1:<port>"
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

/**
 * @brief A test's storage world: current directory, emulator, company and credentials.
 */
class CCloudTestEnv
{
public:
    CCloudTestEnv() : m_scratch(true)
    {
        CAzurite::UseForThisProcess();
        m_company = NewCompany();
        auto credential = std::make_shared<CStorageSharedKeyCredential>(CAzurite::AccountName, CAzurite::AccountKey);
        CStorageClientOptions options;
        options.UseHttps = false;
        options.Endpoint = CAzurite::TableEndpoint();
        CTableServiceClient tables(credential, options);
        for (const char* table : kSystemTables)
            tables.CreateTable(table); // "already exists" from a parallel test is fine
        options.Endpoint = CAzurite::BlobEndpoint();
        CBlobServiceClient blobs(credential, options);
        blobs.CreateContainer(kExchangeContainer);
    }

    /// @return a company number that no other test process uses (unique in this one up to 100 calls)
    static int NewCompany()
    {
        static int counter = 0;
        return static_cast<int>(::getpid()) * 100 + (counter++ % 100);
    }

    /// @return the test's scratch folder, the current directory
    const CScratchDir& Scratch() const { return m_scratch; }
    /// @return the test's company number
    int Company() const { return m_company; }
    /// @return the company code as the manager forms it ("%05d")
    std::string CompanyCode() const { return std::to_string(m_company); }

    /// @brief Writes "azure.cfg" in the current directory from its plain text.
    static void WriteAzureCfg(const std::string& plain, const std::string& passPhrase = GetAzureFilePassPhrase())
    {
        WriteFileBytes("azure.plain", plain);
        ASSERT_EQ(DecryptFile("azure.plain", "azure.cfg", passPhrase.c_str()), 1);
        std::filesystem::remove("azure.plain");
    }

    /// @brief Writes the credentials of the emulator's account.
    static void WriteDevAzureCfg()
    {
        WriteAzureCfg(std::string(CAzurite::AccountName) + "\r\n" + CAzurite::AccountKey + "\r\n");
    }

    /// @return a manager started with the emulator's account and set to the test's company
    std::unique_ptr<CCloudManager> ConnectedManager() const
    {
        WriteDevAzureCfg();
        auto manager = std::make_unique<CCloudManager>();
        manager->Init();
        EXPECT_TRUE(manager->m_table.m_bConnected);
        manager->SetCompany(m_company);
        return manager;
    }

private:
    CScratchDir m_scratch;
    int m_company = 0;
};
} // namespace cloudtest
