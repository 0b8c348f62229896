/*
 * Tests CCloudManager::WriteOfferStatus, which stores a RemoteStatusMessage as an entity of
 * STATUSIDREMOTEOFFER in the company's partition, going through the TLS front; CStoragePeek reads
 * the result back directly. The row key is built from the prefix, IdUnivoco and RowKeyNumber, so a
 * second write with the same three values replaces the first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "cloud/cloudmanager.h"
#include "cloudtestenv.h"

using namespace cloudtest;

namespace
{
/// Status messages are written by a client of their own over HTTPS: through the TLS front.
class StatusOverHttps : public ::testing::Test
{
protected:
    void SetUp() override { m_manager = m_env.ConnectedManager(); }

    // With prefix "01", IdUnivoco 999 and RowKeyNumber 7, the key is "01" + "0999" + "   7". The
    // id is zero-padded to 4 digits and the number right-aligned in 4 spaces; 3 and 12345 give
    // "01000312345", where the number runs past the width rather than being cut.
    static RemoteStatusMessage ShareMessage(const wxString& version)
    {
        RemoteStatusMessage message;
        message.RowKeyPrefix = wxS("01");
        message.Cliente = wxS("SCAMBIO");
        message.Riferimento = version;
        message.Messaggio = wxS(" - Prezzi.mdb - vers: ") + version;
        message.IdUnivoco = 999;
        message.IdUtente = 5;
        message.Status = 2;
        message.RowKeyNumber = 7;
        return message;
    }

    CCloudTestEnv m_env;
    CHttpsFront m_front{m_env.Scratch().Path()};
    std::unique_ptr<CCloudManager> m_manager;
};

std::time_t ParseUtc(const std::string& stamp)
{
    std::tm fields{};
    // Only the first 19 characters, YYYY-MM-DDTHH:MM:SS, are parsed, so fractional seconds and any
    // zone suffix are dropped. timegm reads the fields as UTC whatever TZ says.
    strptime(stamp.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &fields);
    return timegm(&fields);
}
} // namespace

TEST_F(StatusOverHttps, WritesTheMessageUnderItsRowKey)
{
    // TZ is set before the write, so msglocaldate is derived from it and the expected difference
    // is 7200 s.
    setenv("TZ", "XXX-2", 1); // two hours ahead of UTC
    RemoteStatusMessage message = ShareMessage(wxS("12"));
    message.Cliente = wxS("Rossi&Figli");
    ASSERT_TRUE(m_manager->WriteOfferStatus(message));
    EXPECT_EQ(message.Cliente, wxS("Rossi-Figli")); // the caller's record changes too

    const auto entity = CStoragePeek::Entity("STATUSIDREMOTEOFFER", m_env.CompanyCode(), "010999   7");
    ASSERT_TRUE(entity.has_value());
    EXPECT_EQ((*entity)["idunivoco"], 999);
    EXPECT_EQ((*entity)["idutente"], 5);
    EXPECT_EQ((*entity)["status"], 2);
    EXPECT_EQ((*entity)["riferimento"], "12");
    EXPECT_EQ((*entity)["cliente"], "Rossi-Figli");
    EXPECT_EQ((*entity)["messaggio"], " - Prezzi.mdb - vers: 12");
    EXPECT_FALSE(entity->contains("nomeutente")); // empty: not written
    EXPECT_EQ((*entity)["msgdate@odata.type"], "Edm.DateTime");
    EXPECT_EQ((*entity)["msglocaldate@odata.type"], "Edm.DateTime");
    // Both stamps are parsed as if they were UTC, so their difference is exactly the local offset.
    const std::time_t utc = ParseUtc((*entity)["msgdate"].get<std::string>());
    const std::time_t local = ParseUtc((*entity)["msglocaldate"].get<std::string>());
    EXPECT_EQ(local - utc, 2 * 3600);
    // msgdate must lie within 60 s of the current time, which shows it holds the write time in
    // UTC.
    EXPECT_LE(std::llabs(static_cast<long long>(utc - std::time(nullptr))), 60);
}

TEST_F(StatusOverHttps, SameRowKeyOverwritesTheEarlierMessage)
{
    RemoteStatusMessage first = ShareMessage(wxS("3"));
    ASSERT_TRUE(m_manager->WriteOfferStatus(first));
    RemoteStatusMessage second = ShareMessage(wxS("4"));
    ASSERT_TRUE(m_manager->WriteOfferStatus(second));

    // Querying the whole partition counts every status entity of the company, so a size of 1
    // proves the second write replaced the first.
    const auto all = CStoragePeek::Query("STATUSIDREMOTEOFFER", "PartitionKey eq '" + m_env.CompanyCode() + "'");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["RowKey"], "010999   7");
    EXPECT_EQ(all[0]["messaggio"], " - Prezzi.mdb - vers: 4");

    // Another RowKey makes another entity.
    RemoteStatusMessage other = ShareMessage(wxS("5"));
    other.RowKeyNumber = 12345;
    other.IdUnivoco = 3;
    ASSERT_TRUE(m_manager->WriteOfferStatus(other));
    EXPECT_TRUE(CStoragePeek::Entity("STATUSIDREMOTEOFFER", m_env.CompanyCode(), "01000312345").has_value());
}
