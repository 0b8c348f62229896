/*
 * Checks the record arrays of the cost tables. Appending by Add, by SetSize followed by
 * assignment, and by SetAtGrow at the end must give the same element and the same capacity.
 * Growing must move records with their texts and dates intact, and shrinking must free the heap
 * held by the price lists of removed mixing-box records. Heap use is read through HeapInUse, which
 * takes the sanitizer's counter under AddressSanitizer and glibc's malloc counter otherwise.
 */
#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header is not installed with GCC here).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cstring>

#include <string>
#include <vector>

#include "costdata/costarrays.h"

namespace
{
// Builds a code of n copies of one letter, so a test can set a text length exactly, such as 40 or
// 45 characters.
std::u16string Code(size_t n)
{
    return std::u16string(n, u'K');
}

// Reports the bytes now allocated on the heap. The two sources count differently, so tests compare
// only differences between readings taken before, during and after a block of work.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator replaces malloc's, whose counters then stay at zero.
    return __sanitizer_get_current_allocated_bytes();
#else
    // uordblks is glibc's total of bytes in allocated chunks; mallinfo2 reports it as size_t, so a
    // large heap does not wrap the count.
    return mallinfo2().uordblks;
#endif
}
} // namespace

TEST(CostArrays, TheThreeWaysOfAppendingAgree)
{
    InfoPrice rec;
    rec.IdPrezzo = 5;
    // The temporary string ends with this statement; the length check below shows that the record
    // still holds all 40 characters.
    rec.CodInterno = Code(40).c_str();
    rec.DESCR = u"description";
    rec.CODART = u"A-7";
    rec.Prezzo = 123456;
    rec.PrezzoExcel = 12.5;
    rec.Data = COleDateTime(2021, 3, 4, 5, 6, 7);

    CPriceArray byAdd, bySetSize, bySetAtGrow;
    byAdd.Add(rec);
    // Growing by one and then assigning through operator[] is the second way of appending. Its
    // element, bySetSize[0], is the reference that the other two are compared against.
    bySetSize.SetSize(bySetSize.GetSize() + 1);
    bySetSize[bySetSize.GetSize() - 1] = rec;
    bySetAtGrow.SetAtGrow(bySetAtGrow.GetSize(), rec);
    for (CPriceArray* ar : {&byAdd, &bySetSize, &bySetAtGrow})
    {
        ASSERT_EQ(ar->GetSize(), 1);
        // Each way grows an empty array to room for exactly one record, with no spare slot.
        EXPECT_EQ(ar->GetCapacity(), 1);
        EXPECT_EQ((*ar)[0].IdPrezzo, 5);
        EXPECT_EQ((*ar)[0].CodInterno.Length(), 40u); // the whole code
        // The same element whichever way it was made, texts byte for byte (zero after the terminator).
        const InfoPrice& a = (*ar)[0];
        const InfoPrice& b = bySetSize[0];
        EXPECT_EQ(a.Prezzo, b.Prezzo);
        EXPECT_EQ(a.PrezzoExcel, b.PrezzoExcel);
        EXPECT_EQ(a.Data, rec.Data);
        EXPECT_EQ(std::memcmp(&a.CodInterno, &b.CodInterno, sizeof a.CodInterno), 0);
        EXPECT_EQ(std::memcmp(&a.DESCR, &b.DESCR, sizeof a.DESCR), 0);
        EXPECT_EQ(std::memcmp(&a.CODART, &b.CODART, sizeof a.CODART), 0);
    }
}

TEST(CostArrays, AnAppendedMachineRecordIsTheArgumentByteForByte)
{
    InfoLamierati rec;
    rec.EXTRA = 1.5;
    rec.CODICE = u"L-1";
    rec.COND1 = u"X > 2";
    CLamieratiArray byAdd, bySetSize;
    for (int i = 0; i < 3; ++i)
    {
        rec.ORDER = i;
        byAdd.Add(rec);
        bySetSize.SetSize(bySetSize.GetSize() + 1);
        bySetSize[bySetSize.GetSize() - 1] = rec;
    }
    ASSERT_EQ(byAdd.GetSize(), 3);
    // Both ways of appending three records one at a time must reach the same capacity, not just
    // the same size.
    EXPECT_EQ(byAdd.GetCapacity(), bySetSize.GetCapacity());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(byAdd[i].ORDER, i);
        // memcmp over the whole record also compares padding and the unused tail of every text
        // field, so both ways must leave identical bytes.
        EXPECT_EQ(std::memcmp(&byAdd[i], &bySetSize[i], sizeof(InfoLamierati)), 0);
    }
}

TEST(CostArrays, GrowthMovesRecordsWithoutTheCopyRule)
{
    CPriceArray ar;
    ar.Add(InfoPrice());
    ar.ElementAt(0).CodInterno = Code(45).c_str(); // written in place: no copy cut
    ar[0].Data = COleDateTime(2020, 2, 2, 2, 2, 2);
    for (int i = 0; i < 200; ++i)
        ar.Add(InfoPrice());
    // One record plus 200 more makes 201, so the array ends with room for three more.
    EXPECT_EQ(ar.GetCapacity(), 204); // ... 162, 182, 204
    // After several reallocations, the first record's 45-character code and its date must still
    // read whole.
    EXPECT_EQ(ar[0].CodInterno.Length(), 45u);
    EXPECT_EQ(ar[0].Data, COleDateTime(2020, 2, 2, 2, 2, 2));
}

TEST(CostArrays, MixingBoxPriceListsSurviveGrowthAndAreReleasedOnShrink)
{
    constexpr int kRecords = 400;
    constexpr size_t kPrices = 2000; // 16 kB each, below the allocator's mmap threshold
    const size_t heapBefore = HeapInUse();
    {
        CMixtureChambersPriceArray ar;
        for (int i = 0; i < kRecords; ++i)
        {
            InfoMixtureChambersPrice rec;
            rec.IdSerranda = i;
            rec.Prices.assign(kPrices, i * 0.5);
            ar.SetSize(ar.GetSize() + 1);
            ar[ar.GetSize() - 1] = rec;
        }
        for (int i = 0; i < kRecords; ++i)
        {
            ASSERT_EQ(ar[i].IdSerranda, i);
            ASSERT_EQ(ar[i].Prices, std::vector<double>(kPrices, i * 0.5));
        }
        const size_t heapFull = HeapInUse();
        // 400 records × 2000 prices × 8 bytes gives 6,400,000 bytes of price lists.
        const size_t listBytes = kRecords * kPrices * sizeof(double);
        // The heap must have grown by at least the lists themselves, which shows that the counter
        // sees them.
        ASSERT_GE(heapFull - heapBefore, listBytes);

        // Cutting the array to 100 records must free the lists of the 300 records removed.
        ar.SetSize(kRecords / 4);
        const size_t released = heapFull - HeapInUse();
        // Three quarters of 6,400,000 is 4,800,000. One percent of the total, 64,000, is allowed
        // as slack, so at least 4,736,000 bytes must come back.
        EXPECT_GE(released, listBytes * 3 / 4 - listBytes / 100) << "price lists of removed records leaked";
        // The last record kept still has its full list.
        EXPECT_EQ(ar[kRecords / 4 - 1].Prices.size(), kPrices);

        ar.SetSize(0);
        // An empty array holds no buffer at all.
        EXPECT_EQ(ar.GetData(), nullptr);
    }
    // Once the array is gone, the heap must be back within 4096 bytes of where it started.
    EXPECT_LE(HeapInUse(), heapBefore + 4096);
}

TEST(CostArrays, ForiFilledBySetAtGrowAtTheSize)
{
    CForiArray ar;
    for (int i = 0; i < 82; ++i)
    {
        InfoFori f;
        f.IDFORO = i;
        f.DESCRIZIONE = wxString::Format(wxS("foro %d"), i);
        // SetAtGrow at an index equal to the size appends one record.
        ar.SetAtGrow(ar.GetSize(), f);
    }
    EXPECT_EQ(ar.GetSize(), 82);
    // 82 records sit in room for 91, so nine slots are spare.
    EXPECT_EQ(ar.GetCapacity(), 91); // ... 72, 81, 91
    EXPECT_EQ(ar[81].IDFORO, 81);
    EXPECT_EQ(ar[37].DESCRIZIONE.ToString(), wxS("foro 37"));
}
