#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/runtempdir.h"
#include "core/settings.h"
#include "support/scratchdir.h"

TEST(RunTempDir, IsOneOwnerOnlyFolderPerRun)
{
    const wxString dir = GetRunTempDir();
    EXPECT_EQ(dir, GetRunTempDir());
    struct stat st
    {
    };
    ASSERT_EQ(stat(dir.utf8_str().data(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(GetRunTempPath(wxS("x.tmp")), dir + wxS("/x.tmp"));
}

TEST(RunTempDir, MakeFilePrivateRestrictsToOwner)
{
    const wxString path = GetRunTempPath(wxS("private.txt"));
    WriteFileBytes(path.utf8_string(), "secret");
    chmod(path.utf8_str().data(), 0644);
    ASSERT_TRUE(MakeFilePrivate(path));
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.utf8_str().data(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(MakeFilePrivate(GetRunTempPath(wxS("missing"))));
}

TEST(Settings, EnvironmentOverridesTheDefaultUnlessEmpty)
{
    unsetenv("VARNHOLT_TEST_SETTING");
    EXPECT_EQ(GetSetting(wxS("TEST_SETTING"), wxS("built-in")), wxS("built-in"));
    setenv("VARNHOLT_TEST_SETTING", "", 1);
    EXPECT_EQ(GetSetting(wxS("TEST_SETTING"), wxS("built-in")), wxS("built-in"));
    setenv("VARNHOLT_TEST_SETTING", "http://127.0.0.1:1", 1);
    EXPECT_EQ(GetSetting(wxS("TEST_SETTING"), wxS("built-in")), wxS("http://127.0.0.1:1"));
    unsetenv("VARNHOLT_TEST_SETTING");
}
