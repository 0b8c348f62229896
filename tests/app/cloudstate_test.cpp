/*
 * Checks, for each cloud state and for both administrator and user, the status text and which
 * cloud commands are enabled, driven by the kStates table. States outside 0 to 4 (here -100, 5 and
 * -1) show "-" and enable only import and export, and only for the administrator.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/maindlg/cloudstate.h"

namespace
{
// admin and user hold the command ids enabled for that role; every id of kCloudStateCommands
// missing from the set must be disabled.
struct StateCase
{
    int state;
    const char* text;
    std::set<int> admin;
    std::set<int> user;
};

// import 1008, export 1002, upload 1024, download 1016, send request 1020, share 1009
const StateCase kStates[] = {
    {0, "0: Download available", {1008, 1002}, {1016}},
    {1, "1: Brenvik uploaded a new db version", {1008, 1002, 1009}, {1020, 1009}},
    {2, "2: Locked by brenvik", {1008, 1002, 1024}, {}},
    {3, "3: In use", {1008, 1002}, {1008, 1002, 1024}},
    {4, "4: Shared", {1008, 1002, 1016}, {}},
    {-100, "-", {1008, 1002}, {}},
    {5, "-", {1008, 1002}, {}},
    {-1, "-", {1008, 1002}, {}},
};
} // namespace

TEST(CloudState, TextAndEnabledCommandsPerState)
{
    for (const StateCase& c : kStates)
    {
        EXPECT_EQ(GetCloudStateText(c.state), wxString::FromUTF8(c.text)) << c.state;
        for (int id : kCloudStateCommands)
        {
            EXPECT_EQ(IsCloudCommandEnabled(c.state, true, id), c.admin.count(id) == 1) << c.state << " admin " << id;
            EXPECT_EQ(IsCloudCommandEnabled(c.state, false, id), c.user.count(id) == 1) << c.state << " user " << id;
        }
    }
    // An id checked apart from the table, 1011, stays disabled in state 3 even for the
    // administrator.
    EXPECT_FALSE(IsCloudCommandEnabled(3, true, 1011));
}
