// The exchange state of a database, its slots judged together, without storage: listings built
// by hand as CCloudManager::GetExchangeSlots gives them.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/gui/resource.h"
#include "app/maindlg/exchangestate.h"

namespace
{
constexpr int kNone = CExchangeState::kNoEntity;
const int kCommands[] = {IDC_IMPORT_FROM_EXCEL,     IDC_EXPORT_TO_EXCEL, IDC_UPLOAD_NEW_VERSION,
                         IDC_DOWNLOAD_LAST_VERSION, IDC_SEND_REQUEST,    IDC_SHARE_VERSION,
                         IDC_IMPORT_FROM_FTP};

/// A listing of the slots from @p first on with these states (kNone: no entity), version "7".
ExchangeSlots Listed(int first, const std::vector<int>& states, const char* versione = "7")
{
    ExchangeSlots listed;
    listed.listed = true;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i] != kNone)
            listed.bySlot[first + static_cast<int>(i)] = {states[i], wxString::FromUTF8(versione)};
    return listed;
}

/// The database holds version @p versione of @p count slots from @p first on.
HeldVersions Holding(int first, int count, const char* versione = "7")
{
    HeldVersions held;
    for (int slot = first; slot < first + count; ++slot)
        held[slot] = wxString::FromUTF8(versione);
    return held;
}

std::set<int> Enabled(const CExchangeState& state)
{
    std::set<int> enabled;
    for (int id : kCommands)
        if (state.IsEnabled(id))
            enabled.insert(id);
    return enabled;
}

constexpr int kImport = IDC_IMPORT_FROM_EXCEL, kExport = IDC_EXPORT_TO_EXCEL, kUpload = IDC_UPLOAD_NEW_VERSION,
              kDownload = IDC_DOWNLOAD_LAST_VERSION, kRequest = IDC_SEND_REQUEST, kShare = IDC_SHARE_VERSION,
              kFtp = IDC_IMPORT_FROM_FTP;
} // namespace

// A database whose slots agree is in their state and allows what the state allows; the master
// cost import follows the workbook import, on the price database only.
TEST(ExchangeState, SlotsInOneStateFollowTheStateTable)
{
    struct Case
    {
        int state;
        const char* text;
        std::set<int> admin, user;
    };
    const Case cases[] = {
        {0, "0: Download available", {kImport, kExport, kFtp}, {kDownload}},
        {1, "1: Brenvik uploaded a new db version", {kImport, kExport, kShare, kFtp}, {kRequest, kShare}},
        {2, "2: Locked by brenvik", {kImport, kExport, kUpload, kFtp}, {}},
        {3, "3: In use", {kImport, kExport, kFtp}, {kImport, kExport, kUpload, kFtp}},
        {4, "4: Shared", {kImport, kExport, kDownload, kFtp}, {}},
        {kNone, "-", {kImport, kExport, kFtp}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        for (const bool admin : {true, false})
        {
            const CExchangeState prices(Listed(1, {c.state, c.state, c.state}), wxS("Prezzi.mdb"), admin,
                                        Holding(1, 3));
            EXPECT_EQ(prices.State(), c.state);
            EXPECT_EQ(prices.Text(), wxString::FromUTF8(c.text));
            EXPECT_EQ(Enabled(prices), admin ? c.admin : c.user) << (admin ? "maker" : "company");
            EXPECT_FALSE(prices.IsUploadRetry());

            // The machine database has no master cost import.
            std::set<int> machine = admin ? c.admin : c.user;
            machine.erase(kFtp);
            const std::vector<int> six(6, c.state);
            EXPECT_EQ(Enabled(CExchangeState(Listed(4, six), wxS("Macchine.mdb"), admin, Holding(4, 6))), machine);
        }
    }
    // Nothing could be read: shown as "-", the maker keeps the workbook commands.
    const CExchangeState unknown(ExchangeSlots{}, wxS("Prezzi.mdb"), false);
    EXPECT_EQ(unknown.State(), CExchangeState::kUnknown);
    EXPECT_EQ(unknown.Text(), wxS("-"));
    EXPECT_TRUE(Enabled(unknown).empty());
    EXPECT_EQ(Enabled(CExchangeState(ExchangeSlots{}, wxS("Prezzi.mdb"), true)), (std::set<int>{kImport, kExport, kFtp}));
}

// Slots that differ are shown one by one. The side that uploaded part of the database may send
// the rest (its uploaded slots stay as they are); the other side is offered nothing.
TEST(ExchangeState, MixedSlotsAreShownAsSuchAndOnlyTheUploaderMayRetry)
{
    struct Case
    {
        const char* name;
        std::vector<int> states; ///< of slots 1 to 3
        bool admin;
        const char* text;
        std::set<int> enabled;
        std::set<int> uploadedAlready;
        std::vector<int> blockingDownload;
    };
    const Case cases[] = {
        {"company's upload stopped at slot 2", {4, 3, 4}, false,
         "Mixed: Prezzi 4: Shared, Componenti Struttura 3: In use, Camere di miscela 4: Shared", {kUpload}, {1, 3},
         {1, 3}},
        {"the maker sees it", {4, 3, 4}, true,
         "Mixed: Prezzi 4: Shared, Componenti Struttura 3: In use, Camere di miscela 4: Shared",
         {kImport, kExport, kFtp}, {}, {2}},
        {"company's first upload lost slot 2", {4, kNone, 4}, false,
         "Mixed: Prezzi 4: Shared, Componenti Struttura -, Camere di miscela 4: Shared", {kUpload}, {1, 3}, {1, 2, 3}},
        {"the maker sees the company's lost slot", {4, kNone, 4}, true,
         "Mixed: Prezzi 4: Shared, Componenti Struttura -, Camere di miscela 4: Shared", {kImport, kExport, kFtp}, {},
         {2}},
        {"maker's upload stopped at slot 3", {1, 1, 2}, true,
         "Mixed: Prezzi 1: Brenvik uploaded a new db version, Componenti Struttura 1: Brenvik uploaded a new db "
         "version, Camere di miscela 2: Locked by brenvik",
         {kImport, kExport, kUpload, kFtp}, {1, 2}, {1, 2}},
        {"the company does not send the maker's part", {1, 1, 3}, false,
         "Mixed: Prezzi 1: Brenvik uploaded a new db version, Componenti Struttura 1: Brenvik uploaded a new db "
         "version, Camere di miscela 3: In use",
         {}, {}, {1, 2}},
        {"partly offered to the company", {0, 4, 0}, false,
         "Mixed: Prezzi 0: Download available, Componenti Struttura 4: Shared, Camere di miscela 0: Download available",
         {}, {}, {2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CExchangeState state(Listed(1, c.states), wxS("Prezzi.mdb"), c.admin, Holding(1, 3));
        EXPECT_EQ(state.State(), CExchangeState::kMixed);
        EXPECT_EQ(state.Text(), wxString::FromUTF8(c.text));
        EXPECT_EQ(Enabled(state), c.enabled);
        EXPECT_EQ(state.IsUploadRetry(), !c.uploadedAlready.empty());
        for (int slot = 1; slot <= 3; ++slot)
            EXPECT_EQ(state.IsUploadedAlready(slot), c.uploadedAlready.count(slot) == 1) << slot;
        EXPECT_EQ(state.SlotsBlockingDownload(), c.blockingDownload);
        EXPECT_FALSE(state.IsWholeVersionWaiting());
    }
}

// A slot that this side holds with a version the database does not hold is a pending download,
// whether this workstation fetched it or another one of this side did: only "Download last
// version" is enabled, since an import, an export or an upload now would be lost or would send
// tables older than the version taken. The slots taken count as fetched, not as blocking.
TEST(ExchangeState, AVersionThisSideTookButTheDatabaseDoesNotHoldIsAPendingDownload)
{
    const char* const pendingText = "3: In use (download pending: \"Download last version\" finishes it)";
    struct Case
    {
        const char* name;
        HeldVersions held;
        bool pending;
    };
    const Case cases[] = {
        {"never took part in an exchange", {}, true},
        {"holds an older version", Holding(1, 3, "6"), true},
        {"one table holds an older version", {{1, wxS("7")}, {2, wxS("6")}, {3, wxS("7")}}, true},
        {"holds a newer version", Holding(1, 3, "8"), true},
        {"holds the version", Holding(1, 3, "7"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CExchangeState state(Listed(1, {3, 3, 3}), wxS("Prezzi.mdb"), false, c.held);
        EXPECT_EQ(state.IsDownloadPending(), c.pending);
        EXPECT_EQ(state.Text(), wxString::FromUTF8(c.pending ? pendingText : "3: In use"));
        const std::set<int> expected =
            c.pending ? std::set<int>{kDownload} : std::set<int>{kImport, kExport, kUpload, kFtp};
        EXPECT_EQ(Enabled(state), expected);
        EXPECT_TRUE(state.SlotsBlockingDownload().empty());
    }
    // A slot that was never uploaded ("0") holds nothing to take.
    EXPECT_FALSE(CExchangeState(Listed(1, {3, 3, 3}, "0"), wxS("Prezzi.mdb"), false).IsDownloadPending());

    // The maker fetched two of six tables: those are pending, the rest still wait.
    const CExchangeState partlyFetched(Listed(4, {2, 2, 4, 4, 4, 4}), wxS("Macchine.mdb"), true, Holding(4, 6, "6"));
    EXPECT_EQ(partlyFetched.State(), CExchangeState::kMixed);
    EXPECT_TRUE(partlyFetched.Text().EndsWith(wxS(" (download pending: \"Download last version\" finishes it)")));
    EXPECT_EQ(Enabled(partlyFetched), (std::set<int>{kDownload}));
    EXPECT_TRUE(partlyFetched.SlotsBlockingDownload().empty());
    EXPECT_TRUE(partlyFetched.IsPending(4));
    EXPECT_FALSE(partlyFetched.IsPending(6));
    EXPECT_TRUE(partlyFetched.IsWaiting(6));

    // The other side's slots are never this side's pending download.
    const CExchangeState othersLock(Listed(1, {2, 2, 2}), wxS("Prezzi.mdb"), false);
    EXPECT_FALSE(othersLock.IsDownloadPending());
    EXPECT_EQ(othersLock.SlotsBlockingDownload(), (std::vector<int>{1, 2, 3}));

    // The maker's uploaded slots do not make a retry while its download is pending.
    const CExchangeState pendingRetry(Listed(1, {1, 2, 2}), wxS("Prezzi.mdb"), true, {{1, wxS("7")}});
    EXPECT_FALSE(pendingRetry.IsEnabled(kUpload));
    const CExchangeState retry(Listed(1, {1, 2, 2}), wxS("Prezzi.mdb"), true, Holding(1, 3));
    EXPECT_TRUE(retry.IsEnabled(kUpload));
}

// The local version label says what the database holds.
TEST(ExchangeState, TheHeldVersionIsOneVersionOrEachTables)
{
    const ExchangeSlots listed = Listed(1, {3, 3, 3});
    EXPECT_EQ(CExchangeState(listed, wxS("Prezzi.mdb"), false, Holding(1, 3, "5")).HeldText(), wxS("5"));
    EXPECT_EQ(CExchangeState(listed, wxS("Prezzi.mdb"), false, {{1, wxS("5")}, {2, wxS("5")}, {3, wxS("4")}})
                  .HeldText(),
              wxS("5/5/4"));
    EXPECT_EQ(CExchangeState(listed, wxS("Prezzi.mdb"), false, {{2, wxS("5")}}).HeldText(), wxS("-/5/-"));
    EXPECT_EQ(CExchangeState(listed, wxS("Prezzi.mdb"), false).HeldText(), wxS(""));
}

// A version waits only when every slot of the database waits for this side with a version.
TEST(ExchangeState, AWholeVersionWaitsOnlyWhenEverySlotWaits)
{
    EXPECT_TRUE(CExchangeState(Listed(1, {4, 4, 4}), wxS("Prezzi.mdb"), true).IsWholeVersionWaiting());
    EXPECT_TRUE(CExchangeState(Listed(1, {0, 0, 0}), wxS("Prezzi.mdb"), false).IsWholeVersionWaiting());
    EXPECT_FALSE(CExchangeState(Listed(1, {0, 0, 0}), wxS("Prezzi.mdb"), true).IsWholeVersionWaiting());
    EXPECT_FALSE(CExchangeState(Listed(1, {4, 4, kNone}), wxS("Prezzi.mdb"), true).IsWholeVersionWaiting());
    EXPECT_FALSE(CExchangeState(Listed(1, {4, 3, 4}), wxS("Prezzi.mdb"), true).IsWholeVersionWaiting());
    // A version "0" looks like nothing waiting.
    EXPECT_FALSE(CExchangeState(Listed(1, {4, 4, 4}, "0"), wxS("Prezzi.mdb"), true).IsWholeVersionWaiting());
    EXPECT_TRUE(CExchangeState(Listed(4, {0, 0, 0, 0, 0, 0}), wxS("Macchine.mdb"), false).IsWholeVersionWaiting());
    EXPECT_FALSE(CExchangeState(ExchangeSlots{}, wxS("Prezzi.mdb"), true).IsWholeVersionWaiting());
}
