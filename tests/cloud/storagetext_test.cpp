/*
 * Tests the storage text and time helpers: UTF-16 to UTF-8 into a fixed buffer, reading a leading
 * integer, building a quoted, percent-encoded filter setting, and turning local time into a UTC
 * stamp. Utf8Of fills the buffer with a marker before each conversion. CTimeZone switches TZ for
 * as long as one object lives. LocalFields builds the broken-down local time that the conversion
 * tests feed in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cloud/storagetext.h"
#include "core/utf16.h"

namespace
{
std::string Utf8Of(std::u16string_view text)
{
    char out[kUtf8ValueBufferBytes];
    // The 'x' fill means a terminator written in the wrong place shows up as stray 'x' characters
    // in the result, not as whatever the stack held.
    std::memset(out, 'x', sizeof out);
    // A zero return is expected even when the text is cut to fit, and the overlong-text test
    // relies on that.
    EXPECT_EQ(Utf16ToUtf8(text, out), 0);
    return std::string(out);
}

/// Sets TZ for one test and restores the previous zone afterwards.
class CTimeZone
{
public:
    explicit CTimeZone(const char* zone)
    {
        // The old value is copied into a string because the pointer from getenv can be invalidated
        // by the setenv that follows.
        if (const char* old = std::getenv("TZ"))
            m_previous = old, m_hadPrevious = true;
        setenv("TZ", zone, 1);
        // tzset makes the C library reread TZ now, so the next local-time conversion already uses
        // the new zone; the destructor calls it again for the restored zone.
        tzset();
    }
    ~CTimeZone()
    {
        if (m_hadPrevious)
            setenv("TZ", m_previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_previous;
    bool m_hadPrevious = false;
};

std::tm LocalFields(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
}
} // namespace

TEST(Utf16ToUtf8, EncodesEachPlaneWithItsByteCount)
{
    struct Case
    {
        std::u16string text;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"Prezzi.mdb", "Prezzi.mdb"},
        {u"\u00E9", "\xC3\xA9"},             // two bytes
        {u"\u20AC", "\xE2\x82\xAC"},         // three bytes
        {u"\U0001F600", "\xF0\x9F\x98\x80"}, // surrogate pair: four bytes
        {u"a\u00E9\u20AC\U0001F600z", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
        {std::u16string(1, char16_t(0xD83D)) + u"x", "\xEF\xBF\xBDx"}, // lone high surrogate
        {std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD"},         // lone low surrogate
        {std::u16string(u"ab\0cd", 5), "ab"},                          // stops at the zero unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8Of(c.text), c.utf8);
}

TEST(Utf16ToUtf8, CutsAnOverlongTextAtAWholeCharacter)
{
    // 1022 ASCII bytes leave one byte free: a following two-byte character must not be split.
    std::u16string text(1022, u'a');
    text += u"\u00E9";
    const std::string out = Utf8Of(text);
    EXPECT_EQ(out, std::string(1022, 'a'));
    // The full encoding needs 1024 bytes, 1022 plus two for the accented character, so that
    // character is dropped whole rather than its first byte kept.
    EXPECT_EQ(Utf8LengthOfUtf16(text), 1024u);
}

TEST(LeadingInt, ReadsTheLeadingDecimalInteger)
{
    struct Case
    {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"", 0},    {"7", 7},    {"12abc", 12}, {"-1", -1}, {"-100", -100},
        {"abc", 0}, {" 42", 42}, {"+5", 5},     {"3.9", 3}, {"99999999999", 2147483647},
    };
    // Leading blanks are skipped, a plus or minus sign is taken, reading stops at the first
    // non-digit, and 99999999999 is clamped to 2147483647; no digits at all gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(LeadingInt(wxString::FromUTF8(c.text)), c.value) << c.text;
}

TEST(FilterSetting, WritesBlanksAsPercent20AndQuotesApostrophes)
{
    EXPECT_EQ(MakeFilterSetting(wxS("PartitionKey eq '00042' and Tabella eq 'Prezzi camera'")),
              wxS("QueryString=$filter=PartitionKey%20eq%20'00042'%20and%20Tabella%20eq%20'Prezzi%20camera'"));
    EXPECT_EQ(QuoteFilterValue(wxS("O'Brien")), wxS("'O''Brien'"));
    EXPECT_EQ(QuoteFilterValue(wxS("Prezzi.mdb")), wxS("'Prezzi.mdb'"));
    // A literal percent sign survives the decoding on the other side.
    EXPECT_EQ(MakeFilterSetting(wxS("a eq '5%'")), wxS("QueryString=$filter=a%20eq%20'5%25'"));
}

TEST(StorageTime, ConvertsLocalTimeWithTheZoneInForce)
{
    struct Case
    {
        const char* zone;
        int hour, minute, second;
        const char* utc;
    };
    // POSIX zones count west positive: "XXX-1" is one hour ahead of UTC.
    const Case cases[] = {
        {"XXX-1", 14, 5, 9, "2026-03-01T13:05:09Z"},
        {"XXX-2", 9, 30, 15, "2026-03-01T07:30:15Z"},
        {"UTC0", 0, 0, 0, "2026-03-01T00:00:00Z"},
        {"XXX+5", 22, 10, 0, "2026-03-02T03:10:00Z"}, // crosses midnight
    };
    for (const Case& c : cases)
    {
        CTimeZone zone(c.zone);
        std::tm utc{};
        ASSERT_TRUE(LocalTimeToUtc(LocalFields(2026, 3, 1, c.hour, c.minute, c.second), utc)) << c.zone;
        EXPECT_EQ(FormatStorageTime(utc), wxString::FromUTF8(c.utc)) << c.zone;
    }
}

TEST(StorageTime, CurrentLocalAndUtcDifferByTheZoneOffset)
{
    CTimeZone zone("XXX-2");
    std::tm local{};
    std::tm utc{};
    CurrentLocalAndUtc(local, utc);
    const std::time_t asUtc = timegm(&utc);
    std::tm localAsIfUtc = local;
    // timegm reads the local fields as if they were UTC, so their distance from the real UTC
    // instant is the zone offset: two hours for XXX-2.
    EXPECT_EQ(timegm(&localAsIfUtc) - asUtc, 2 * 3600);
    EXPECT_LE(std::llabs(static_cast<long long>(std::time(nullptr) - asUtc)), 5);
    // 'Z' is appended even to local fields, so FormatStorageTime does no conversion of its own.
    EXPECT_EQ(FormatStorageTime(local).Last(), 'Z');
}
