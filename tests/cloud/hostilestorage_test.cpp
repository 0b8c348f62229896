// A storage that misbehaves (an answer nested beyond reason, a listing or a blob that does not
// end) is refused with a cause that names what was asked for: the program neither crashes nor
// fills memory or the disk. A front in front of the run's emulator plays the storage gone wrong
// for one kind of request (tests/cloud/hostile_front.py) and forwards the rest.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cloud/cloudmanager.h"
#include "cloudtestenv.h"

using namespace cloudtest;

namespace
{
/// The most body bytes any hostile answer may have handed over before the client closed: the
/// bound the test sets plus what the sockets on the way hold, far below the front's 64 MiB.
constexpr long long kMostBytesTakenAfterABound = 32LL << 20;

/// The hostile front of one service, for the test's lifetime.
class CHostileFront
{
public:
    /**
     * @param[in] folder a folder of the front's own
     * @param[in] service "TABLE" or "BLOB": the endpoint setting it takes over
     * @param[in] requestStart the request line's start that it answers itself
     * @param[in] answer the answer (see hostile_front.py)
     */
    CHostileFront(const std::string& folder, const std::string& service, const std::string& requestStart,
                  const std::string& answer)
        : m_sentFile(folder + "/hostile_front.py.port.sent"),
          m_script(folder, "hostile_front.py",
                   {std::to_string(PortOf(service == "TABLE" ? CAzurite::TableEndpoint() : CAzurite::BlobEndpoint())),
                    requestStart, answer}),
          m_endpoint(service == "TABLE" ? "VARNHOLT_STORAGE_TABLE_ENDPOINT" : "VARNHOLT_STORAGE_BLOB_ENDPOINT",
                     m_script.Host())
    {
    }

    /// @return the body bytes that the client took of each hostile answer, once the front has
    ///         noted the first (it notes each when its sending fails, a moment after the client
    ///         closed; waits up to 30 s)
    std::vector<long long> BytesTaken() const
    {
        const auto noted = [this] {
            return std::filesystem::exists(m_sentFile) && ReadFileBytes(m_sentFile).find('\n') != std::string::npos;
        };
        for (int i = 0; i < kFrontStartPolls && !noted(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::vector<long long> taken;
        if (!noted())
            return taken;
        std::istringstream in(ReadFileBytes(m_sentFile));
        for (long long bytes = 0; in >> bytes;)
            taken.push_back(bytes);
        return taken;
    }

private:
    std::string m_sentFile;
    CLoopbackScript m_script;
    CScopedEnv m_endpoint;
};

std::string FrontFolder(const CCloudTestEnv& env, const std::string& name)
{
    const std::string folder = env.Scratch().File(name);
    std::filesystem::create_directories(folder);
    return folder;
}
} // namespace

TEST(HostileStorage, ATableAnswerNestedTooDeepOrTooLargeIsRefusedAndNamesTheTable)
{
    struct Case
    {
        const char* name;
        const char* requestStart;
        const char* answer;
        bool atStart; ///< the start-up's probe gets the answer (else the exchange's listing)
        const char* cause;
    };
    const Case cases[] = {
        {"the exchange's listing nested 100,000 deep", "GET /devstoreaccount1/SCAMBIODB()", "deep:100000", false,
         "the storage sent JSON nested deeper than 32 levels for table SCAMBIODB"},
        // The listing's object and its value array hold the front's arrays: 33 levels, then 32.
        {"the exchange's listing nested 33 deep", "GET /devstoreaccount1/SCAMBIODB()", "deep:31", false,
         "the storage sent JSON nested deeper than 32 levels for table SCAMBIODB"},
        {"the exchange's listing nested 32 deep, read and found no entity", "GET /devstoreaccount1/SCAMBIODB()",
         "deep:30", false, "the service sent an entity that is not a JSON object"},
        {"the start-up's list of tables nested 100,000 deep", "GET /devstoreaccount1/Tables", "deep:100000", true,
         "the storage sent JSON nested deeper than 32 levels for the list of tables"},
        {"the exchange's listing without end", "GET /devstoreaccount1/SCAMBIODB()", "flood", false,
         "the storage sent more than 2 MiB for table SCAMBIODB"},
        {"the exchange's listing announcing a terabyte", "GET /devstoreaccount1/SCAMBIODB()", "announced", false,
         "the storage sent more than 2 MiB for table SCAMBIODB"},
        {"the exchange's listing continued page after page", "GET /devstoreaccount1/SCAMBIODB()", "pages", false,
         "the storage sent more than 2 MiB for table SCAMBIODB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCloudTestEnv env;
        CScopedEnv bound("VARNHOLT_STORAGE_MAX_TABLE_MIB", "2");
        // Without the bound the pages would go on until the operation's deadline.
        CScopedEnv operation("VARNHOLT_NET_OPERATION_SECONDS", "20");
        CHostileFront front(FrontFolder(env, "front"), "TABLE", c.requestStart, c.answer);
        CCloudTestEnv::WriteDevAzureCfg();
        CCloudManager manager;
        manager.Init();
        if (c.atStart)
        {
            EXPECT_FALSE(manager.m_table.m_bConnected);
            EXPECT_EQ(manager.GetConnectionProblem(), wxString(c.cause));
        }
        else
        {
            ASSERT_TRUE(manager.m_table.m_bConnected) << manager.GetConnectionProblem();
            manager.SetCompany(env.Company());
            const ExchangeSlots slots = manager.GetExchangeSlots(wxS("Prezzi.mdb"));
            EXPECT_FALSE(slots.listed);
            EXPECT_EQ(manager.GetLastFailure(), wxString(c.cause));
        }
        const std::vector<long long> taken = front.BytesTaken();
        ASSERT_FALSE(taken.empty()) << "the front answered nothing: the test shows nothing";
        for (const long long bytes : taken)
            EXPECT_LT(bytes, kMostBytesTakenAfterABound) << "the transfer went on past the bound";
    }
}

// The exchange's download stages its blob and then puts it in the pending folder; a blob that
// brings more than the bound stops the transfer and leaves no byte behind, in either place.
TEST(HostileStorage, ABlobDownloadThatBringsTooMuchIsStoppedAndLeavesNoFile)
{
    struct Case
    {
        const char* name;
        const char* answer;
        const char* cause; ///< the cause's start; the blob's name follows
        int result;        ///< -404: told apart as a blob the storage does not have
    };
    const Case cases[] = {
        {"a blob without end", "flood", "the storage sent more than 4 MiB for blob scambiodb/", -1},
        {"a blob announcing a terabyte", "announced", "the storage sent more than 4 MiB for blob scambiodb/", -1},
        {"a refusal without end", "flood404", "the storage answered 404 BlobNotFound", -404},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCloudTestEnv env;
        CScopedEnv bound("VARNHOLT_STORAGE_MAX_BLOB_MIB", "4");
        CHostileFront front(FrontFolder(env, "front"), "BLOB", "GET /devstoreaccount1/scambiodb/", c.answer);
        const std::unique_ptr<CCloudManager> manager = env.ConnectedManager();
        const std::string pending = "Download/Pending/" + env.CompanyCode();
        std::filesystem::create_directories(pending);
        const std::string blobName = env.CompanyCode() + "0033";

        EXPECT_EQ(manager->DownloadExchange(wxString(pending + "/AHU_Costs"), wxString(blobName), true), c.result);
        std::string cause = c.cause;
        if (cause.back() == '/')
            cause += blobName;
        EXPECT_EQ(manager->GetLastFailure(), wxString(cause));
        EXPECT_TRUE(std::filesystem::is_empty(pending)) << "a download was left in " << pending;
        EXPECT_TRUE(std::filesystem::is_empty(GetRunTempDir().utf8_string())) << "a partial blob was left";
        const std::vector<long long> taken = front.BytesTaken();
        ASSERT_EQ(taken.size(), 1u) << "the front answered nothing: the test shows nothing";
        EXPECT_LT(taken[0], kMostBytesTakenAfterABound) << "the transfer went on past the bound";
    }
}
