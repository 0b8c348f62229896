// The record block copies against byte loops: sizes around the ones the compiler would inline
// as string instructions (the cost records are a few hundred bytes to some kilobytes), at every
// alignment, and nothing outside the block touched.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "core/blockcopy.h"

namespace
{
const std::size_t kSizes[] = {0, 1, 7, 8, 15, 16, 31, 32, 63, 64, 65, 127, 128, 255, 256, 257, 511, 512, 1000, 1024,
                              1096, 2048, 4095, 4096, 4097, 16384};
constexpr unsigned char kFence = 0xA5;
} // namespace

TEST(BlockCopy, CopyGivesTheByteLoopsBlockAndNothingElseChanges)
{
    for (std::size_t bytes : kSizes)
    {
        for (std::size_t offset = 0; offset < 16; offset += 3)
        {
            std::vector<unsigned char> from(bytes + 32), to(bytes + 32, kFence);
            for (std::size_t i = 0; i < from.size(); ++i)
                from[i] = static_cast<unsigned char>(i * 131 + bytes);
            std::vector<unsigned char> expected = to;
            for (std::size_t i = 0; i < bytes; ++i)
                expected[offset + i] = from[16 - offset + i];

            vh::core::CopyBlock(to.data() + offset, from.data() + 16 - offset, bytes);

            ASSERT_EQ(to, expected) << bytes << " bytes at offset " << offset;
        }
    }
}

TEST(BlockCopy, ClearZeroesTheBlockAndNothingElse)
{
    for (std::size_t bytes : kSizes)
    {
        for (std::size_t offset = 0; offset < 16; offset += 5)
        {
            std::vector<unsigned char> block(bytes + 32, kFence);
            std::vector<unsigned char> expected = block;
            for (std::size_t i = 0; i < bytes; ++i)
                expected[offset + i] = 0;

            vh::core::ClearBlock(block.data() + offset, bytes);

            ASSERT_EQ(block, expected) << bytes << " bytes at offset " << offset;
        }
    }
}
