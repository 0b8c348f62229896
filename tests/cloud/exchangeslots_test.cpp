// The names of the exchange on both workstations: the RowKey of a slot (which, with the version,
// also names its blob) and the local workbooks of the upload and of a pending download.
#include <gtest/gtest.h>

#include "cloud/exchangeslots.h"
#include "cloud/exchangeworkbooks.h"

TEST(ExchangeRowKey, IsTheCompanyInFiveDigitsAndTheSlotInThree)
{
    for (const wxString company : {wxS("00426"), wxS("426")})
        for (int slot = 1; slot <= 9; ++slot)
        {
            const wxString rowKey = wxString::Format(wxS("00426%03d"), slot);
            EXPECT_EQ(ExchangeRowKey(company, slot), rowKey);
            EXPECT_EQ(SlotOfExchangeRowKey(rowKey, company), slot) << rowKey;
        }
    EXPECT_EQ(ExchangeRowKey(wxS("12345"), 7), wxS("12345007"));
    EXPECT_EQ(ExchangeRowKey(wxString(), 4), wxS("00000004"));
}

TEST(ExchangeRowKey, AKeyOfAnotherFormOrCompanyNamesNoSlot)
{
    for (const char* rowKey : {"00427001", "0042601", "004260011", "00426abc", "00426000", "", "0001"})
        EXPECT_EQ(SlotOfExchangeRowKey(wxString::FromUTF8(rowKey), wxS("00426")), 0) << rowKey;
}

TEST(ExchangeWorkbooks, TheUploadAndAPendingDownloadKeepEachSlotInItsOwnFolder)
{
    EXPECT_EQ(UploadWorkbookPath(3), wxS("Download/AHU_Costs3.xlsx"));
    const CPendingDownload pending(wxS("00426"));
    EXPECT_EQ(pending.Folder(), wxS("Download/Pending/00426"));
    EXPECT_EQ(pending.Path(7), wxS("Download/Pending/00426/AHU_Costs7.xlsx"));
    EXPECT_EQ(CPendingDownload(wxString()).Path(1), wxS("Download/Pending/AHU_Costs1.xlsx"));
}
