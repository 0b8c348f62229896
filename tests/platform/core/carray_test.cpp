#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/carray.h"

namespace
{
// Counts live instances, so a leaked or doubly destroyed element shows as a wrong count.
struct Counted
{
    static inline int live = 0;
    static inline int throwOnConstruct = -1; // the construction that throws; -1 never

    Counted()
    {
        if (throwOnConstruct == 0)
        {
            throwOnConstruct = -1;
            throw std::runtime_error("construction refused");
        }
        if (throwOnConstruct > 0)
            --throwOnConstruct;
        ++live;
    }
    Counted(const Counted& o) : value(o.value), payload(o.payload) { ++live; }
    Counted(Counted&& o) noexcept : value(o.value), payload(std::move(o.payload)) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }

    int value = 0;
    std::vector<int> payload;
};

struct CountedGuard
{
    CountedGuard()
    {
        Counted::live = 0;
        Counted::throwOnConstruct = -1;
    }
    ~CountedGuard() { Counted::throwOnConstruct = -1; }
};

// Appends until the size is n and returns the capacity after each append.
std::vector<std::ptrdiff_t> CapacitiesWhileAdding(CArray<int>& ar, int n)
{
    std::vector<std::ptrdiff_t> caps;
    for (int i = 0; i < n; ++i)
    {
        ar.Add(i);
        caps.push_back(ar.GetCapacity());
    }
    return caps;
}
} // namespace

TEST(CArray, AddGrowsByTheHeuristicStep)
{
    CArray<int> ar;
    EXPECT_EQ(ar.GetData(), nullptr);
    EXPECT_EQ(ar.Add(7), 0);
    EXPECT_EQ(ar.GetSize(), 1);
    EXPECT_EQ(ar.GetCapacity(), 1);
    EXPECT_EQ(ar.Add(8), 1);
    EXPECT_EQ(ar.GetCapacity(), 5);

    CArray<int> grown;
    const auto caps = CapacitiesWhileAdding(grown, 100);
    // Distinct capacities in order: 1, then +4 while size < 40, then size / 8.
    std::vector<std::ptrdiff_t> distinct;
    for (auto c : caps)
        if (distinct.empty() || distinct.back() != c)
            distinct.push_back(c);
    const std::vector<std::ptrdiff_t> expected = {1,  5,  9,  13, 17, 21, 25, 29, 33, 37,
                                                  41, 46, 51, 57, 64, 72, 81, 91, 102};
    EXPECT_EQ(distinct, expected);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(grown[i], i);
}

TEST(CArray, GrowthPastAFullBlock)
{
    struct Case
    {
        std::ptrdiff_t full;     // size and capacity before the append
        std::ptrdiff_t expected; // capacity after it
    };
    const Case cases[] = {
        {1, 5}, {39, 43}, {40, 45}, {80, 90}, {8191, 8191 + 1023}, {8192, 8192 + 1024}, {16000, 16000 + 1024},
    };
    for (const auto& c : cases)
    {
        CArray<int> ar;
        ar.SetSize(c.full); // an empty array gets exactly the size asked for
        ASSERT_EQ(ar.GetCapacity(), c.full);
        ar[c.full - 1] = 42;
        EXPECT_EQ(ar.Add(1), c.full);
        EXPECT_EQ(ar.GetCapacity(), c.expected) << "from " << c.full;
        EXPECT_EQ(ar[c.full - 1], 42);
        EXPECT_EQ(ar[c.full], 1);
    }
}

TEST(CArray, SetSizeAboveTheStepTakesTheSizeExactly)
{
    CArray<int> ar;
    ar.SetSize(10);
    ar.SetSize(100); // 10 + 4 is not enough: no slack
    EXPECT_EQ(ar.GetCapacity(), 100);
    ar.SetSize(101);
    EXPECT_EQ(ar.GetCapacity(), 112); // 100 + 100 / 8
}

TEST(CArray, NewElementsAreZeroAndExistingOnesSurviveShrinkAndRegrow)
{
    CArray<int> ar;
    ar.SetSize(3);
    EXPECT_EQ(ar[0], 0);
    ar[0] = 5;
    ar[2] = 9;
    ar.SetSize(2); // shrink keeps the block
    EXPECT_EQ(ar.GetCapacity(), 3);
    ar.SetSize(3); // the element comes back default-constructed, not with its old value
    EXPECT_EQ(ar[0], 5);
    EXPECT_EQ(ar[2], 0);
}

TEST(CArray, SetSizeZeroReleasesTheBlock)
{
    CountedGuard guard;
    {
        CArray<Counted> ar;
        for (int i = 0; i < 20; ++i)
        {
            Counted c;
            c.payload.assign(3, i);
            ar.Add(c);
        }
        EXPECT_EQ(Counted::live, 20);
        ar.SetSize(0);
        EXPECT_EQ(ar.GetSize(), 0);
        EXPECT_EQ(ar.GetCapacity(), 0);
        EXPECT_EQ(ar.GetData(), nullptr);
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(ar.Add(Counted()), 0);
        EXPECT_EQ(ar.GetCapacity(), 1);
        ar.RemoveAll();
        EXPECT_EQ(ar.GetData(), nullptr);
        ar.Add(Counted());
        ar.Add(Counted());
    }
    EXPECT_EQ(Counted::live, 0); // the destructor released the rest
}

TEST(CArray, GrowthMovesOwnedMemoryAlongAndShrinkReleasesIt)
{
    CountedGuard guard;
    CArray<Counted> ar;
    for (int i = 0; i < 50; ++i)
    {
        Counted c;
        c.value = i;
        c.payload.assign(static_cast<size_t>(i % 7), i);
        ar.Add(c);
    }
    EXPECT_EQ(Counted::live, 50);
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_EQ(ar[i].value, i);
        ASSERT_EQ(ar[i].payload, std::vector<int>(static_cast<size_t>(i % 7), i));
    }
    ar.SetSize(10);
    EXPECT_EQ(Counted::live, 10);
    EXPECT_EQ(ar[9].payload, std::vector<int>(2, 9));
}

TEST(CArray, SetAtGrowAppendsOrOverwrites)
{
    CArray<int> ar;
    ar.SetAtGrow(0, 10);
    ar.SetAtGrow(1, 11);
    EXPECT_EQ(ar.GetSize(), 2);
    ar.SetAtGrow(0, 20); // below the size: overwrite, size kept
    EXPECT_EQ(ar.GetSize(), 2);
    EXPECT_EQ(ar[0], 20);
    ar.SetAtGrow(5, 15); // past the size: the gap is default-constructed
    EXPECT_EQ(ar.GetSize(), 6);
    EXPECT_EQ(ar[3], 0);
    EXPECT_EQ(ar[5], 15);
}

TEST(CArray, AddingAnOwnElementSurvivesTheGrowthItCauses)
{
    CountedGuard guard;
    CArray<Counted> ar;
    Counted c;
    c.payload.assign(100, 3);
    ar.Add(c);
    ASSERT_EQ(ar.GetSize(), ar.GetCapacity()); // the next Add must move the block
    ar.Add(ar[0]);
    EXPECT_EQ(ar[1].payload, std::vector<int>(100, 3));
    EXPECT_EQ(ar[0].payload, std::vector<int>(100, 3));
}

TEST(CArray, BadArgumentsRaiseAndLeaveTheArrayAsItWas)
{
    CArray<int> ar;
    for (int i = 0; i < 6; ++i)
        ar.Add(i);
    const int* block = ar.GetData();

    auto unchanged = [&] {
        EXPECT_EQ(ar.GetData(), block);
        EXPECT_EQ(ar.GetSize(), 6);
        EXPECT_EQ(ar.GetCapacity(), 9);
        EXPECT_EQ(ar[5], 5);
    };
    EXPECT_THROW(ar.SetSize(-1), CInvalidArgException);
    unchanged();
    EXPECT_THROW(ar.SetAtGrow(-1, 3), CInvalidArgException);
    unchanged();
    EXPECT_THROW(ar.GetAt(6), CInvalidArgException);
    EXPECT_THROW(ar.ElementAt(-1), CInvalidArgException);
    EXPECT_THROW(ar[6] = 1, CInvalidArgException);
    unchanged();
    // A block whose byte size cannot exist.
    EXPECT_THROW(ar.SetSize(std::numeric_limits<std::ptrdiff_t>::max() / 2), CMemoryException);
    unchanged();
    EXPECT_THROW(ar.SetAtGrow(std::numeric_limits<std::ptrdiff_t>::max(), 1), CMemoryException);
    unchanged();
    // Both derive from the common base.
    EXPECT_THROW(ar.SetSize(-5), CException);
}

TEST(CArray, ThrowingElementConstructorLeavesTheArrayAsItWas)
{
    CountedGuard guard;
    CArray<Counted> ar;
    for (int i = 0; i < 5; ++i)
    {
        Counted c;
        c.value = i;
        ar.Add(c);
    }
    const Counted* block = ar.GetData();
    const int liveBefore = Counted::live;

    Counted::throwOnConstruct = 2; // the third new element fails, during a reallocation
    EXPECT_THROW(ar.SetSize(12), std::runtime_error);
    EXPECT_EQ(ar.GetData(), block);
    EXPECT_EQ(ar.GetSize(), 5);
    EXPECT_EQ(ar.GetCapacity(), 5);
    EXPECT_EQ(Counted::live, liveBefore);

    ar.SetSize(2);
    Counted::throwOnConstruct = 1; // inside the block this time
    EXPECT_THROW(ar.SetSize(5), std::runtime_error);
    EXPECT_EQ(ar.GetSize(), 2);
    EXPECT_EQ(Counted::live, 2);
    EXPECT_EQ(ar[1].value, 1);
}

namespace
{
// A record of 4 KiB like the cost records: trivially relocatable, so large blocks live in
// mappings of their own that grow by remapping.
struct Page
{
    std::uint32_t index;
    unsigned char fill[4092];
};
static_assert(sizeof(Page) == 4096);

constexpr std::uintptr_t kHugePage = 2u << 20;

// The capacity that MFC's rule gives after appending one element to a full array of `size`.
std::ptrdiff_t NextCapacity(std::ptrdiff_t size)
{
    const std::ptrdiff_t step = size / 8 < 4 ? 4 : (size / 8 > 1024 ? 1024 : size / 8);
    return size + step;
}

void Stamp(Page& page, std::uint32_t index)
{
    page.index = index;
    std::memset(page.fill, static_cast<int>(index & 0xFF), sizeof page.fill);
}

bool Intact(const Page& page, std::uint32_t index)
{
    if (page.index != index)
        return false;
    for (unsigned char byte : page.fill)
        if (byte != static_cast<unsigned char>(index & 0xFF))
            return false;
    return true;
}
} // namespace

TEST(CArray, LargeBlocksKeepTheGrowthRuleAndTheirContent)
{
    // Two arrays growing in turn, so neither block can always extend where it is and both move.
    CArray<Page> first, second;
    Page page{};
    std::ptrdiff_t expectedCapacity = 0;
    for (std::uint32_t i = 0; i < 6000; ++i)
    {
        Stamp(page, i);
        const std::ptrdiff_t before = first.GetCapacity();
        ASSERT_EQ(first.Add(page), static_cast<std::ptrdiff_t>(i));
        second.Add(page);
        if (before == static_cast<std::ptrdiff_t>(i))
            expectedCapacity = before == 0 ? 1 : NextCapacity(before);
        ASSERT_EQ(first.GetCapacity(), expectedCapacity) << "after " << i + 1 << " appends";
        ASSERT_EQ(second.GetCapacity(), expectedCapacity);
        if (first.GetCapacity() * static_cast<std::ptrdiff_t>(sizeof(Page)) >= static_cast<std::ptrdiff_t>(kHugePage))
        {
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(first.GetData()) % kHugePage, 0u) << "after " << i + 1;
        }
    }
    for (std::uint32_t i = 0; i < 6000; ++i)
    {
        ASSERT_TRUE(Intact(first[i], i)) << i;
        ASSERT_TRUE(Intact(second[i], i)) << i;
    }
}

TEST(CArray, ALargeBlockTakenAgainAfterAReleaseStartsZeroed)
{
    // A released large block may be kept and handed to the next fill: nothing of the old
    // records may show through in new elements.
    struct Raw
    {
        unsigned char bytes[4096]; // no initialisers: only the zero-fill clears it
    };
    {
        CArray<Raw> old;
        old.SetSize(3000);
        for (std::ptrdiff_t i = 0; i < old.GetSize(); ++i)
            std::memset(old[i].bytes, 0xAB, sizeof old[i].bytes);
        old.SetSize(0);
        EXPECT_EQ(old.GetData(), nullptr);

        CArray<Raw> next;
        next.SetSize(2500); // straight to a large block
        next.SetSize(3500); // and growing it
        for (std::ptrdiff_t i = 0; i < next.GetSize(); ++i)
            for (unsigned char byte : next[i].bytes)
                ASSERT_EQ(byte, 0) << "element " << i;
    }
    // A refill of the same array after its block was released, through appends.
    CArray<Page> again;
    Page page{};
    for (int round = 0; round < 2; ++round)
    {
        for (std::uint32_t i = 0; i < 1500; ++i)
        {
            Stamp(page, i + static_cast<std::uint32_t>(round));
            again.Add(page);
        }
        for (std::uint32_t i = 0; i < 1500; ++i)
            ASSERT_TRUE(Intact(again[i], i + static_cast<std::uint32_t>(round))) << round << " " << i;
        EXPECT_EQ(again.GetCapacity(), 1671); // 1,486 + 1,486 / 8 from the rule, both rounds
        again.RemoveAll();
    }
}
