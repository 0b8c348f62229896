// The huge-page blocks of the record arrays and the chunks of the cell pools: where each block
// comes from, that growth and a release keep what they must, and that the advice changes no byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <vector>

#include "core/hugepages.h"

namespace
{
using vh::core::kHugePageBytes;

bool Aligned(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % kHugePageBytes == 0;
}

void Fill(void* block, std::size_t bytes, unsigned seed)
{
    auto* p = static_cast<std::uint32_t*>(block);
    for (std::size_t i = 0; i < bytes / 4; ++i)
        p[i] = static_cast<std::uint32_t>(i * 2654435761u + seed);
}

bool Holds(const void* block, std::size_t bytes, unsigned seed)
{
    const auto* p = static_cast<const std::uint32_t*>(block);
    for (std::size_t i = 0; i < bytes / 4; ++i)
        if (p[i] != static_cast<std::uint32_t>(i * 2654435761u + seed))
            return false;
    return true;
}
} // namespace

TEST(HugePages, SmallBlocksComeFromMallocAndLargerOnesAreAlignedPowersOfTwo)
{
    using vh::core::kMappedBlockBytes;
    struct Case
    {
        std::size_t bytes, mapped;
    };
    const Case cases[] = {{1, 0},
                          {kMappedBlockBytes - 1, 0},
                          {kMappedBlockBytes, kHugePageBytes},
                          {kHugePageBytes - 1, kHugePageBytes},
                          {kHugePageBytes, kHugePageBytes},
                          {kHugePageBytes + 1, 2 * kHugePageBytes},
                          {5 * kHugePageBytes, 8 * kHugePageBytes}};
    // Whatever block an earlier test left kept is held aside, so that each case gets its own size.
    std::size_t heldMapped = 0;
    void* held = vh::core::AllocateArrayBlock(kHugePageBytes, heldMapped);
    ASSERT_NE(held, nullptr);
    for (const Case& c : cases)
    {
        std::size_t mapped = 12345;
        void* block = vh::core::AllocateArrayBlock(c.bytes, mapped);
        ASSERT_NE(block, nullptr) << c.bytes;
        EXPECT_EQ(mapped, c.mapped) << c.bytes;
        if (mapped != 0)
        {
            EXPECT_TRUE(Aligned(block)) << c.bytes;
        }
        Fill(block, c.bytes, 7);
        EXPECT_TRUE(Holds(block, c.bytes, 7)) << c.bytes;
        vh::core::ReleaseArrayBlock(block, mapped);
    }
    vh::core::ReleaseArrayBlock(held, heldMapped);
}

TEST(HugePages, GrowthKeepsTheUsedBytesFromMallocIntoAMappingAndOnToLargerOnes)
{
    std::size_t mapped = 0;
    std::size_t used = 64 * 1024;
    void* block = vh::core::AllocateArrayBlock(used, mapped);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(mapped, 0u);
    Fill(block, used, 1);
    // A second block that grows in turn, so that the first cannot always stay where it is.
    std::size_t otherMapped = 0;
    void* other = vh::core::AllocateArrayBlock(kHugePageBytes, otherMapped);
    ASSERT_NE(other, nullptr);
    for (std::size_t room : {vh::core::kMappedBlockBytes / 2, kHugePageBytes / 2, 3 * kHugePageBytes,
                             3 * kHugePageBytes + 4096, 9 * kHugePageBytes, 40 * kHugePageBytes})
    {
        block = vh::core::GrowArrayBlock(block, used, room, mapped);
        ASSERT_NE(block, nullptr) << room;
        ASSERT_TRUE(Holds(block, used, 1)) << "after growing to " << room;
        EXPECT_EQ(mapped == 0, room < vh::core::kMappedBlockBytes) << room;
        if (room >= vh::core::kMappedBlockBytes)
        {
            EXPECT_GE(mapped, room);
            EXPECT_EQ(mapped & (mapped - 1), 0u) << mapped;
            EXPECT_TRUE(Aligned(block)) << room;
        }
        Fill(block, room, 1);
        used = room;
        other = vh::core::GrowArrayBlock(other, otherMapped, otherMapped * 2, otherMapped);
        ASSERT_NE(other, nullptr);
        Fill(other, otherMapped, 2);
    }
    ASSERT_TRUE(Holds(block, used, 1));
    ASSERT_TRUE(Holds(other, otherMapped, 2));
    vh::core::ReleaseArrayBlock(other, otherMapped);
    vh::core::ReleaseArrayBlock(block, mapped);
}

TEST(HugePages, TheLargestReleasedMappingIsTakenByTheNextLoadThatFitsIt)
{
    // Whatever an earlier test left kept is held until the end, so nothing is kept at the start.
    std::size_t heldMapped = 0;
    void* held = vh::core::AllocateArrayBlock(kHugePageBytes, heldMapped);
    ASSERT_NE(held, nullptr);
    std::size_t bigMapped = 0, smallMapped = 0;
    void* big = vh::core::AllocateArrayBlock(6 * kHugePageBytes, bigMapped);
    void* small = vh::core::AllocateArrayBlock(kHugePageBytes, smallMapped);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    vh::core::ReleaseArrayBlock(big, bigMapped);
    vh::core::ReleaseArrayBlock(small, smallMapped); // smaller: not kept over the big one

    std::size_t againMapped = 0;
    void* again = vh::core::AllocateArrayBlock(5 * kHugePageBytes, againMapped);
    EXPECT_EQ(again, big);
    EXPECT_EQ(againMapped, bigMapped);
    // Taken: the next large block is a new one.
    std::size_t nextMapped = 0;
    void* next = vh::core::AllocateArrayBlock(5 * kHugePageBytes, nextMapped);
    EXPECT_NE(next, big);
    vh::core::ReleaseArrayBlock(next, nextMapped);
    vh::core::ReleaseArrayBlock(again, againMapped);
    vh::core::ReleaseArrayBlock(held, heldMapped);
}

TEST(HugePages, AdviceAndPrefaultChangeNoByteOfAnyBlock)
{
    std::vector<unsigned char> heap(3 * kHugePageBytes + 12345);
    for (std::size_t i = 0; i < heap.size(); ++i)
        heap[i] = static_cast<unsigned char>(i * 7);
    const std::vector<unsigned char> before = heap;
    // Unaligned starts and ends, ranges without a whole page, the empty range.
    vh::core::AdviseHugePages(heap.data() + 3, heap.size() - 7);
    vh::core::AdviseHugePages(heap.data() + 100, 1000);
    vh::core::AdviseHugePages(heap.data(), 0);
    vh::core::PrefaultForWriting(heap.data() + 5, heap.size() - 5);
    vh::core::PrefaultForWriting(heap.data() + 5, 100);
    EXPECT_EQ(heap, before);
}

TEST(HugePages, ChunksOfThePoolResourceAreAlignedAndUsableSmallOrLarge)
{
    std::pmr::memory_resource* chunks = vh::core::HugePageChunks();
    ASSERT_EQ(chunks, vh::core::HugePageChunks());
    EXPECT_TRUE(chunks->is_equal(*chunks));
    for (std::size_t bytes : {std::size_t{64}, std::size_t{4096}, 2 * kHugePageBytes, 5 * kHugePageBytes + 17})
    {
        for (std::size_t alignment : {std::size_t{8}, std::size_t{64}, std::size_t{4096}})
        {
            void* block = chunks->allocate(bytes, alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u) << bytes;
            Fill(block, bytes, 3);
            EXPECT_TRUE(Holds(block, bytes, 3)) << bytes;
            chunks->deallocate(block, bytes, alignment);
        }
    }
    // What a cell pool does: many small allocations over large chunks.
    std::pmr::monotonic_buffer_resource pool(chunks);
    std::pmr::vector<std::uint64_t> cells(&pool);
    for (std::uint64_t i = 0; i < 1'000'000; ++i)
        cells.push_back(i * 3);
    for (std::uint64_t i = 0; i < cells.size(); i += 9973)
        ASSERT_EQ(cells[i], i * 3);
}
