/*
 * Fills a structural-characteristics record, assigns it to a default one, and checks that the
 * texts and numbers come across, then that Clear empties a text and zeroes a number in the copy.
 */
#include <gtest/gtest.h>

#include "costdata/infoeurovent.h"

TEST(InfoEurovent, CopyKeepsEveryText)
{
    InfoEurovent src;
    src.IDCARATTSTRUT = 8;
    src.LAMINT = 12.0;
    src.LAMEST = 15.0;
    src.MODELBOX = wxString(wxS("D1 (EN 1886)"));
    src.TAGLIOTERMICO = wxString(wxS("TB2"));
    src.TRAFILAMENTO700_RU = wxString(wxS("L1"));
    src.DESCR_RIGA = wxString(wxS("Serie 50, pannello 50 mm"));
    InfoEurovent dst;
    // Assignment onto an existing default record is exercised here, not copy construction.
    dst = src;
    EXPECT_EQ(dst.MODELBOX.ToString(), wxS("D1 (EN 1886)"));
    EXPECT_EQ(dst.TAGLIOTERMICO.ToString(), wxS("TB2"));
    EXPECT_EQ(dst.TRAFILAMENTO700_RU.ToString(), wxS("L1"));
    EXPECT_EQ(dst.DESCR_RIGA.ToString(), wxS("Serie 50, pannello 50 mm"));
    EXPECT_EQ(dst.IDCARATTSTRUT, 8);
    EXPECT_EQ(dst.LAMEST, 15.0);
    dst.Clear();
    EXPECT_TRUE(dst.MODELBOX.IsEmpty());
    EXPECT_EQ(dst.LAMINT, 0.0);
}
