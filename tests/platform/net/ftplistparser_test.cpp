/*
 * Checks CFtpListParser on single lines and on whole listings, in the Unix-style and DOS-style
 * LIST formats and in the MLSD fact format. Each line either yields an entry with a name, a folder
 * flag and a size, or is rejected as not an entry. The whole-listing parsers split on CRLF or LF,
 * keep the server's order and drop rejected lines.
 */
#include <gtest/gtest.h>

#include "net/detail/ftplistparser.h"

using vh::net::detail::CFtpListParser;

namespace
{
// size is -1 where the line carries none, as for a DOS folder or an MLSD line without a size fact;
// name is written as UTF-8.
struct LineCase
{
    const char* line;
    bool isEntry;
    const char* name;
    bool isDirectory;
    long long size;
};

class ListLine : public testing::TestWithParam<LineCase>
{
};
class MlsdLine : public testing::TestWithParam<LineCase>
{
};

// Fields are compared only for a line that is expected to parse; the ASSERT stops the check at
// once when the accept or reject result itself is wrong.
void ExpectEntry(bool parsed, const CFtpDirEntry& entry, const LineCase& c)
{
    ASSERT_EQ(parsed, c.isEntry) << c.line;
    if (!c.isEntry)
        return;
    EXPECT_EQ(entry.name, wxString::FromUTF8(c.name)) << c.line;
    EXPECT_EQ(entry.isDirectory, c.isDirectory) << c.line;
    EXPECT_EQ(entry.size, c.size) << c.line;
}
} // namespace

TEST_P(ListLine, Parses)
{
    CFtpDirEntry entry;
    ExpectEntry(CFtpListParser::ParseListLine(GetParam().line, entry), entry, GetParam());
}

// Names keep inner double blanks and may contain a blank after the DOS date and time. A symbolic
// link is reported under its own name without the arrow and target, and is not a folder. A total
// line and a line cut off before the date are not entries.
INSTANTIATE_TEST_SUITE_P(
    CFtpListParser, ListLine,
    testing::Values(
        LineCase{"-rw-r--r--   1 owner    group        1234 Dec 13 13:59 AHU_MAT_SAPTOBRENVIK_1.csv", true,
                 "AHU_MAT_SAPTOBRENVIK_1.csv", false, 1234},
        LineCase{"drwxr-xr-x   2 owner    group        4096 Jan  2  2025 AHU_MAT_folder", true, "AHU_MAT_folder", true,
                 4096},
        LineCase{"-rw-r--r--   1 ftp ftp 7 Dec 13 13:59 name with  two blanks.csv", true, "name with  two blanks.csv",
                 false, 7},
        LineCase{"lrwxrwxrwx   1 ftp ftp 9 Dec 13 13:59 link.csv -> target.csv", true, "link.csv", false, 9},
        LineCase{"-rw-r--r--   1 ftp ftp 5 Dec 13 13:59 prezzi \xC3\xA8.csv", true, "prezzi \xC3\xA8.csv", false, 5},
        LineCase{"12-13-26  01:02PM       <DIR>          Processed", true, "Processed", true, -1},
        LineCase{"12-13-26  01:02PM                 1234 AHU_MAT_SAPTOBRENVIK 2.csv", true,
                 "AHU_MAT_SAPTOBRENVIK 2.csv", false, 1234},
        LineCase{"total 12", false, "", false, -1}, LineCase{"-rw-r--r-- 1 owner group", false, "", false, -1}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

TEST_P(MlsdLine, Parses)
{
    CFtpDirEntry entry;
    ExpectEntry(CFtpListParser::ParseMlsdLine(GetParam().line, entry), entry, GetParam());
}

// Fact names and values match regardless of case, and cdir counts as a folder. The OS.unix slink
// type is reported as a file with its size. A line that has facts but no name after the blank is
// rejected.
INSTANTIATE_TEST_SUITE_P(
    CFtpListParser, MlsdLine,
    testing::Values(LineCase{"modify=20261213135937;perm=radfw;size=2;type=file;unique=fe00; b.txt", true, "b.txt",
                             false, 2},
                    LineCase{"type=dir;modify=20261213135937; AHU_MAT_dir", true, "AHU_MAT_dir", true, -1},
                    LineCase{"Type=DIR;Size=0; Upper case facts", true, "Upper case facts", true, 0},
                    LineCase{"type=cdir; .", true, ".", true, -1},
                    LineCase{"type=OS.unix=slink:/x;size=3; link", true, "link", false, 3},
                    LineCase{"type=file;size=1;", false, "", false, -1}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

// The total line is skipped, and the remaining entries stay in listing order rather than sorted;
// the MLSD text mixes CRLF and a bare LF.
TEST(CFtpListParser, KeepsServerOrderAndSkipsNonEntries)
{
    const auto list = CFtpListParser::ParseList("total 2\r\n"
                                                "-rw-r--r--   1 o g 1 Dec 13 13:59 b\r\n"
                                                "drwxr-xr-x   2 o g 0 Dec 13 13:59 a\r\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "b");
    EXPECT_EQ(list[1].name, "a");
    EXPECT_TRUE(list[1].isDirectory);

    const auto mlsd = CFtpListParser::ParseMlsd("type=file;size=1; z\r\ntype=file;size=1; y\n");
    ASSERT_EQ(mlsd.size(), 2u);
    EXPECT_EQ(mlsd[0].name, "z");
    EXPECT_EQ(mlsd[1].name, "y");
}

// A name in a Windows code page is shown decoded but kept as its bytes, which is what must go
// back to the server to name the same file.
TEST(CFtpListParser, KeepsTheBytesOfEachName)
{
    // The name is not valid UTF-8, so rawName must keep these exact bytes while name holds the
    // decoded form given below.
    const std::string name = "caf\xE9\x80.csv";
    // Checked once with a Unix-style line and once with a DOS-style line.
    for (const std::string& line : {"-rw-r--r--   1 o g 1 Dec 13 13:59 " + name, "12-13-26  01:02PM  12 " + name})
    {
        CFtpDirEntry entry;
        ASSERT_TRUE(CFtpListParser::ParseListLine(line, entry)) << line;
        EXPECT_EQ(entry.rawName, name);
        EXPECT_EQ(entry.name, wxString::FromUTF8("caf\u00E9\u20AC.csv"));
    }
    CFtpDirEntry entry;
    ASSERT_TRUE(CFtpListParser::ParseMlsdLine("type=file;size=1; " + name, entry));
    EXPECT_EQ(entry.rawName, name);
    EXPECT_EQ(entry.name, wxString::FromUTF8("caf\u00E9\u20AC.csv"));
}
