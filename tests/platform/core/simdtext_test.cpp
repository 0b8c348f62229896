// The vector loops of the text code against the plain loops they replace, over awkward texts
// laid right before a page that cannot be read or written, so that a load or store past a text
// ends the test.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/simdtext.h"
#include "core/utf16.h"

namespace
{
/// Room that ends where an inaccessible page starts.
class CGuardedRoom
{
public:
    CGuardedRoom()
    {
        m_page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* p = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        m_base = static_cast<unsigned char*>(p);
        mprotect(m_base + m_page, m_page, PROT_NONE);
    }
    ~CGuardedRoom() { munmap(m_base, 2 * m_page); }
    CGuardedRoom(const CGuardedRoom&) = delete;
    CGuardedRoom& operator=(const CGuardedRoom&) = delete;

    /// @return room for @p count elements of T that ends at the guard page
    template <class T>
    T* Last(std::size_t count)
    {
        return reinterpret_cast<T*>(m_base + m_page - count * sizeof(T));
    }

private:
    std::size_t m_page = 0;
    unsigned char* m_base = nullptr;
};

/// Texts that the loops find hard: every length around a vector's width, the non-ASCII byte at
/// every place, accented Latin-1 in UTF-8 and as raw Windows-1252 bytes, 2-, 3- and 4-byte
/// sequences, cut and invalid sequences, a zero byte at every place.
std::vector<std::string> AwkwardTexts()
{
    std::vector<std::string> texts = {
        "",
        "Perch\xC3\xA9 pi\xC3\xB9 cos\xC3\xAC \xC3\xA0\xC3\xA8\xC3\xA9\xC3\xAC\xC3\xB2\xC3\xB9", // àèéìòù
        "caf\xE9 cr\xE8me br\xFBl\xE9" "e, r\xE9sum\xE9 na\xEFve",                                  // Windows-1252
        "portata 12.500 m\xC2\xB3/h, 850 Pa, \xC2\xB1 5 \xC2\xB0" "C",
        "\xE2\x82\xAC 1.250,00 \xE2\x80\x93 \xE2\x80\x9Cprezzo\xE2\x80\x9D",
        "\xF0\x9F\x98\x80 smile \xF0\x9F\x98\x80\xF0\x9F\x98\x80 at the end \xF0\x9F\x98\x80",
        "cut \xC3",
        "cut three \xE2\x82",
        "cut four \xF0\x9F\x98",
        "bad continuation \xC3\x28 and \xE2\x28\xA1",
        "overlong \xC0\xAF \xE0\x80\xAF surrogate \xED\xA0\x80 beyond \xF4\x90\x80\x80",
        "\xFF\xFE lone bytes \x80\xBF\xF8\x88\x80\x80\x80",
    };
    for (std::size_t n = 0; n <= 66; ++n)
    {
        std::string ascii;
        for (std::size_t i = 0; i < n; ++i)
            ascii += static_cast<char>('!' + (i * 7) % 94);
        texts.push_back(ascii);
        for (std::size_t at = 0; at < n; ++at)
        {
            std::string one = ascii;
            one[at] = '\xE9';
            texts.push_back(one);
        }
    }
    // 2-, 3- and 4-byte sequences at every place of a text of two vectors' width.
    for (const char* sequence : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"})
    {
        for (std::size_t at = 0; at <= 32; ++at)
            texts.push_back(std::string(at, 'x') + sequence + std::string(32 - at, 'y'));
    }
    // A zero byte (which ends the text) at every place.
    for (std::size_t at = 0; at <= 33; ++at)
        texts.push_back(std::string(at, 'z') + std::string(1, '\0') + std::string(33 - at, 'w') + "\xC3\xA9");
    return texts;
}

/// The plain loop: the run of ASCII bytes other than zero at the start, widened.
std::size_t PlainAsciiPrefix(const char* in, std::size_t n, char16_t* out)
{
    std::size_t i = 0;
    for (; i < n && in[i] != 0 && static_cast<unsigned char>(in[i]) < 0x80; ++i)
        out[i] = static_cast<unsigned char>(in[i]);
    return i;
}

constexpr char16_t kUntouched = 0xBEEF;
} // namespace

TEST(SimdText, AsciiPrefixIsThePlainLoopsAndNothingOutsideTheTextIsReadOrWritten)
{
    CGuardedRoom textRoom, outRoom;
    for (const std::string& text : AwkwardTexts())
    {
        for (std::size_t n = 0; n <= text.size(); ++n)
        {
            char* in = textRoom.Last<char>(n);
            std::memcpy(in, text.data(), n);
            char16_t* out = outRoom.Last<char16_t>(n);
            std::fill(out, out + n, kUntouched);
            std::vector<char16_t> expected(n, kUntouched);
            const std::size_t run = PlainAsciiPrefix(in, n, expected.data());

            // Units after the run may be overwritten; none past the room (the guard page).
            ASSERT_EQ(vh::core::WidenAsciiPrefix(in, n, out), run) << n << " bytes of \"" << text << '"';
            ASSERT_TRUE(std::equal(out, out + run, expected.begin())) << n << " bytes of \"" << text << '"';
        }
    }
}

TEST(SimdText, ShortAsciiIsWidenedWholeOrNotAtAll)
{
    CGuardedRoom textRoom, outRoom;
    for (const std::string& text : AwkwardTexts())
    {
        for (std::size_t n = 4; n <= std::min<std::size_t>(32, text.size()); ++n)
        {
            char* in = textRoom.Last<char>(n);
            std::memcpy(in, text.data(), n);
            char16_t* out = outRoom.Last<char16_t>(n);
            std::fill(out, out + n, kUntouched);
            std::vector<char16_t> widened(n, kUntouched);
            const bool ascii = PlainAsciiPrefix(in, n, widened.data()) == n;

            ASSERT_EQ(vh::core::WidenShortAscii(in, n, out), ascii) << n << " bytes of \"" << text << '"';
            if (ascii)
            {
                ASSERT_TRUE(std::equal(out, out + n, widened.begin())) << n << " bytes of \"" << text << '"';
            }
            else
            {
                ASSERT_TRUE(std::all_of(out, out + n, [](char16_t u) { return u == kUntouched; })) << text;
            }
        }
    }
}

TEST(SimdText, ConversionIntoAFixedBufferIsTheStringConversionCutAtAWholeCodePoint)
{
    CGuardedRoom outRoom;
    for (const std::string& text : AwkwardTexts())
    {
        std::u16string whole;
        Utf8ToUtf16(text, whole); // the word-wide loop, no vectors
        whole = whole.substr(0, whole.find(u'\0')); // the text ends at a zero byte
        for (std::size_t capacity = 0; capacity <= whole.size() + 2; ++capacity)
        {
            std::size_t keep = std::min(whole.size(), capacity == 0 ? 0 : capacity - 1);
            if (keep < whole.size() && keep > 0 && IsHighSurrogate(whole[keep - 1]) &&
                IsLowSurrogate(whole[keep]))
                --keep;
            char16_t* buffer = outRoom.Last<char16_t>(capacity);
            std::fill(buffer, buffer + capacity, kUntouched);

            const bool complete = Utf8ToUtf16(text, buffer, capacity);

            ASSERT_EQ(complete, keep == whole.size() && (capacity > 0 || text.empty()))
                << capacity << " units for \"" << text << '"';
            if (capacity == 0)
                continue;
            ASSERT_EQ(std::u16string(buffer, keep), whole.substr(0, keep)) << capacity << " units for \"" << text << '"';
            ASSERT_EQ(buffer[keep], 0) << capacity << " units for \"" << text << '"';
            // After the terminator a unit is as it was or zero, so an empty field stays zero.
            ASSERT_TRUE(std::all_of(buffer + keep + 1, buffer + capacity,
                                    [](char16_t u) { return u == kUntouched || u == 0; }))
                << capacity << " units for \"" << text << '"';
        }
    }
}

TEST(SimdText, ZeroUnitIsFoundAsThePlainLoopFindsIt)
{
    CGuardedRoom room;
    for (std::size_t capacity = 0; capacity <= 40; ++capacity)
    {
        for (std::size_t zeroAt = 0; zeroAt <= capacity; ++zeroAt) // capacity: no zero at all
        {
            char16_t* units = room.Last<char16_t>(capacity);
            for (std::size_t i = 0; i < capacity; ++i)
                units[i] = i % 3 == 0 ? u'a' : i % 3 == 1 ? char16_t(0xFF00) : char16_t(0xD83D);
            if (zeroAt < capacity)
                units[zeroAt] = 0;
            std::size_t plain = 0;
            while (plain < capacity && units[plain] != 0)
                ++plain;

            ASSERT_EQ(vh::core::FindZeroUnit(units, capacity), plain) << zeroAt << " in " << capacity;
        }
    }
}

TEST(SimdText, FieldTailIsClearedAndNothingElse)
{
    CGuardedRoom room;
    for (std::size_t total : {1, 2, 7, 8, 9, 15, 16, 17, 21, 50, 51, 256})
    {
        for (std::size_t from = 0; from <= total; ++from)
        {
            // One unit before the field, which must stay.
            char16_t* before = room.Last<char16_t>(total + 1);
            std::fill(before, before + total + 1, char16_t(0xFFFF));
            char16_t* units = before + 1;

            vh::core::ClearUnitsFrom(units, from, total);

            ASSERT_EQ(*before, 0xFFFF) << from << " of " << total;
            for (std::size_t i = 0; i < total; ++i)
                ASSERT_EQ(units[i], i < from ? 0xFFFF : 0) << i << ", cleared from " << from << " of " << total;
        }
    }
}
