#include <gtest/gtest.h>

#include <cerrno>

#include "core/uniquefile.h"
#include "support/scratchdir.h"

TEST(UniqueFile, OpensReadsAndClosesWithItsOwner)
{
    CScratchDir dir;
    WriteFileBytes(dir.File("a.txt"), "abc");
    unique_FILE file = OpenFile(dir.File("a.txt").c_str(), "rb");
    ASSERT_TRUE(file);
    char bytes[4] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file.get()), 3u);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_TRUE(CloseFile(file));
    EXPECT_FALSE(file);
    EXPECT_TRUE(CloseFile(file)); // an empty owner has nothing left to close
}

TEST(UniqueFile, AMissingFileGivesAnEmptyOwnerAndErrno)
{
    errno = 0;
    const unique_FILE file = OpenFile("/nonexistent/varnholt/a.txt", "rb");
    EXPECT_FALSE(file);
    EXPECT_EQ(errno, ENOENT);
}

// A write that only fails when the stream's buffer is flushed is seen by CloseFile.
TEST(UniqueFile, CloseReportsTheErrorOfTheLastFlush)
{
    unique_FILE file = OpenFile("/dev/full", "wb");
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fwrite("price", 1, 5, file.get()), 5u); // buffered: nothing written yet
    errno = 0;
    EXPECT_FALSE(CloseFile(file));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(file);
}
