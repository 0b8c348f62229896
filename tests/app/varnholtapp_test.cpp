/*
 * Checks the application object on its own: while it exists AfxGetApp returns it, and afterwards
 * nullptr again; it starts in user mode with empty settings and a closed product database. On
 * destruction it closes that database, which is checked by counting this process's descriptors on
 * the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/startup/varnholtapp.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"

namespace
{
/// The number of this process's open descriptors on @p path.
int OpenDescriptors(const std::string& path)
{
    namespace fs = std::filesystem;
    // canonical resolves the path the way the descriptor links do, so that equal files compare
    // equal. Links that cannot be read are skipped.
    const fs::path target = fs::canonical(path);
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        const fs::path link = fs::read_symlink(entry.path(), error);
        if (!error && link == target)
            ++count;
    }
    return count;
}
} // namespace

TEST(VarnholtApp, StartsEmptyInUserModeAndIsTheApplicationObject)
{
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        CVarnholtApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_FALSE(app.m_bAdmin);
        EXPECT_EQ(app.m_nCompany, 0);
        EXPECT_TRUE(app.m_strMacchinePassword.empty());
        EXPECT_TRUE(app.m_strPrezziPassword.empty());
        EXPECT_TRUE(app.m_strCompanyName.empty());
        EXPECT_FALSE(app.m_productDb.IsOpen());
        EXPECT_TRUE(app.m_cloudManager.m_strCompanyCode.empty());
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(VarnholtApp, EndingWithTheProductDatabaseOpenClosesIt)
{
    CScratchDir dir;
    const std::string path = dir.File("VOVODIDO.mdb");
    {
        // Closed at the end of its block, so the only descriptors counted afterwards are the
        // application's.
        CCostFixture fixture(path, CostSchema::Vovodido);
    }
    {
        CVarnholtApp app;
        ASSERT_TRUE(app.m_productDb.Open(wxString::FromUTF8(path), ""));
        EXPECT_GT(OpenDescriptors(path), 0);
    }
    EXPECT_EQ(OpenDescriptors(path), 0);
}
