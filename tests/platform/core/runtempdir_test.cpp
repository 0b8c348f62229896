/*
 * Checks the run's temp folder, the owner-only permission helpers and the settings lookup.
 * GetRunTempDir returns the same 0700 folder on each call, and GetRunTempPath joins a name onto
 * it. MakeFilePrivate, RestrictToOwner and MakePrivateFolder remove group and other bits without
 * adding owner bits, and fail for a missing path or a file where a folder is expected. GetSetting
 * prefers a non-empty prefixed environment value over the default it is given.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/runtempdir.h"
#include "core/settings.h"
#include "support/scratchdir.h"

TEST(RunTempDir, IsOneOwnerOnlyFolderPerRun)
{
    const wxString dir = GetRunTempDir();
    // A second call gives the same path: one folder per process, not one per call.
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
    // A file that does not exist cannot be made private, so the call reports false.
    EXPECT_FALSE(MakeFilePrivate(GetRunTempPath(wxS("missing"))));
}

TEST(Settings, EnvironmentOverridesTheDefaultUnlessEmpty)
{
    unsetenv("VARNHOLT_TEST_SETTING");
    // The setting is looked up under its prefixed environment name; unset and empty both fall back
    // to the default.
    EXPECT_EQ(GetSetting(wxS("TEST_SETTING"), wxS("built-in")), wxS("built-in"));
    setenv("VARNHOLT_TEST_SETTING", "", 1);
    EXPECT_EQ(GetSetting(wxS("TEST_SETTING"), wxS("built-in")), wxS("built-in"));
    setenv("VARNHOLT_TEST_SETTING", "http://127.0.0.1:1", 1);
    EXPECT_EQ(GetSetting(wxS("TEST_SETTING"), wxS("built-in")), wxS("http://127.0.0.1:1"));
    unsetenv("VARNHOLT_TEST_SETTING");
}

// Folders of backups and workbooks are made for the user alone; one that an earlier build made
// open to others is tightened when used, without giving its owner more than it had.
TEST(RunTempDir, PrivateFoldersAndFilesAllowNothingToOthers)
{
    const mode_t previousMask = umask(022);
    CScratchDir dir;
    struct Case
    {
        const char* name;
        bool folder;
        mode_t before; // 0: missing
        bool made;
        mode_t after;
    };
    // Each case gives the item's kind, its mode before (0 leaves it uncreated), the expected
    // result and the mode after; 0550 becomes 0500 because group bits go and owner write is not
    // added.
    const Case cases[] = {
        {"new folder", true, 0, true, 0700},
        {"folder made 0755 earlier", true, 0755, true, 0700},
        {"folder 0777", true, 0777, true, 0700},
        {"folder 0700 already", true, 0700, true, 0700},
        {"folder 0500 stays read-only", true, 0550, true, 0500},
        {"file 0644", false, 0644, true, 0600},
        {"file 0444 stays read-only", false, 0444, true, 0400},
        {"file 0600 already", false, 0600, true, 0600},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("item" + std::to_string(n++));
        if (c.before != 0)
        {
            if (c.folder)
                ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
            else
                WriteFileBytes(path, "secret");
            ASSERT_EQ(chmod(path.c_str(), c.before), 0);
        }
        const wxString name = wxString::FromUTF8(path);
        EXPECT_EQ(c.folder ? MakePrivateFolder(name) : RestrictToOwner(name), c.made);
        struct stat st
        {
        };
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        // Opened again after each case so the scratch folder can remove the read-only items.
        chmod(path.c_str(), 0700);
    }
    // A file where the folder should be is no folder; a missing file is not restricted.
    WriteFileBytes(dir.File("Backup"), "a file");
    EXPECT_FALSE(MakePrivateFolder(wxString::FromUTF8(dir.File("Backup"))));
    EXPECT_FALSE(RestrictToOwner(wxString::FromUTF8(dir.File("missing"))));
    EXPECT_FALSE(MakePrivateFolder(wxString::FromUTF8(dir.File("missing/Pending"))));
    // Restores the umask set at the start, since it applies to the whole process.
    umask(previousMask);
}
