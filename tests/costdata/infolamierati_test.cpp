/*
 * Checks the sheet-metal record field by field. Texts and Integers flatten its 40 text fields and
 * 7 integer fields into lists, so one test can set every field, call Clear and compare all of them
 * at once. A second test pins the capacity of several text fields and shows how an over-long
 * assignment is cut.
 */
#include <gtest/gtest.h>

#include <vector>

#include "costdata/infolamierati.h"

namespace
{
// Every text of the record as (length, first code unit) so one list checks all 40.
std::vector<std::pair<size_t, char16_t>> Texts(const InfoLamierati& r)
{
    // Each pair holds the reported length and the stored first code unit, so after Clear both must
    // read (0, u'\0') for the field to count as empty.
    return {{r.CODICE.Length(), r.CODICE.c_str()[0]},
            {r.L.Length(), r.L.c_str()[0]},
            {r.H.Length(), r.H.c_str()[0]},
            {r.P1.Length(), r.P1.c_str()[0]},
            {r.P2.Length(), r.P2.c_str()[0]},
            {r.P3.Length(), r.P3.c_str()[0]},
            {r.P4.Length(), r.P4.c_str()[0]},
            {r.H1.Length(), r.H1.c_str()[0]},
            {r.H2.Length(), r.H2.c_str()[0]},
            {r.H3.Length(), r.H3.c_str()[0]},
            {r.H4.Length(), r.H4.c_str()[0]},
            {r.H5.Length(), r.H5.c_str()[0]},
            {r.SC1.Length(), r.SC1.c_str()[0]},
            {r.SC2.Length(), r.SC2.c_str()[0]},
            {r.SC3.Length(), r.SC3.c_str()[0]},
            {r.SC4.Length(), r.SC4.c_str()[0]},
            {r.SC5.Length(), r.SC5.c_str()[0]},
            {r.SC6.Length(), r.SC6.c_str()[0]},
            {r.SC7.Length(), r.SC7.c_str()[0]},
            {r.SC8.Length(), r.SC8.c_str()[0]},
            {r.QTA.Length(), r.QTA.c_str()[0]},
            {r.MATER.Length(), r.MATER.c_str()[0]},
            {r.SPESSORE.Length(), r.SPESSORE.c_str()[0]},
            {r.CODPREZZO.Length(), r.CODPREZZO.c_str()[0]},
            {r.UM.Length(), r.UM.c_str()[0]},
            {r.COND.Length(), r.COND.c_str()[0]},
            {r.CODICEQUOTE.Length(), r.CODICEQUOTE.c_str()[0]},
            {r.NOMELAMSALVATO.Length(), r.NOMELAMSALVATO.c_str()[0]},
            {r.NOMEDWG.Length(), r.NOMEDWG.c_str()[0]},
            {r.NOMEBLOCCO.Length(), r.NOMEBLOCCO.c_str()[0]},
            {r.VAL1.Length(), r.VAL1.c_str()[0]},
            {r.VAL2.Length(), r.VAL2.c_str()[0]},
            {r.VAL3.Length(), r.VAL3.c_str()[0]},
            {r.VAL4.Length(), r.VAL4.c_str()[0]},
            {r.VAL411.Length(), r.VAL411.c_str()[0]},
            {r.DESCR.Length(), r.DESCR.c_str()[0]},
            {r.RICARICO.Length(), r.RICARICO.c_str()[0]},
            {r.TIPOLAMIERA.Length(), r.TIPOLAMIERA.c_str()[0]},
            {r.LP.Length(), r.LP.c_str()[0]},
            {r.COND1.Length(), r.COND1.c_str()[0]}};
}

// The seven integer fields in a fixed order; after Clear each must be 0.
std::vector<std::int32_t> Integers(const InfoLamierati& r)
{
    return {r.REGOLAZIONE, r.IDLAMIERA, r.IDSEZIONE, r.TIPO, r.IDMACCHINA, r.ORDER, r.IDDESCRDB};
}
} // namespace

TEST(InfoLamierati, ClearEmptiesEveryField)
{
    // Every text gets one unit and every integer a distinct non-zero value, so any field that
    // Clear skipped shows up as a mismatch.
    InfoLamierati filled;
    filled.EXTRA = 2.5;
    filled.CODICE = u"x";
    filled.L = u"x";
    filled.H = u"x";
    filled.P1 = u"x";
    filled.P2 = u"x";
    filled.P3 = u"x";
    filled.P4 = u"x";
    filled.H1 = u"x";
    filled.H2 = u"x";
    filled.H3 = u"x";
    filled.H4 = u"x";
    filled.H5 = u"x";
    filled.SC1 = u"x";
    filled.SC2 = u"x";
    filled.SC3 = u"x";
    filled.SC4 = u"x";
    filled.SC5 = u"x";
    filled.SC6 = u"x";
    filled.SC7 = u"x";
    filled.SC8 = u"x";
    filled.QTA = u"x";
    filled.MATER = u"x";
    filled.SPESSORE = u"x";
    filled.CODPREZZO = u"x";
    filled.UM = u"x";
    filled.COND = u"x";
    filled.CODICEQUOTE = u"x";
    filled.NOMELAMSALVATO = u"x";
    filled.NOMEDWG = u"x";
    filled.NOMEBLOCCO = u"x";
    filled.VAL1 = u"x";
    filled.VAL2 = u"x";
    filled.VAL3 = u"x";
    filled.VAL4 = u"x";
    filled.VAL411 = u"x";
    filled.DESCR = u"x";
    filled.RICARICO = u"x";
    filled.TIPOLAMIERA = u"x";
    filled.LP = u"x";
    filled.COND1 = u"x";
    filled.REGOLAZIONE = 1;
    filled.IDLAMIERA = 2;
    filled.IDSEZIONE = 3;
    filled.TIPO = 4;
    filled.IDMACCHINA = 5;
    filled.ORDER = 6;
    filled.IDDESCRDB = 7;
    // Precondition: every assignment took, so a zero length afterwards can only come from Clear.
    for (const auto& t : Texts(filled))
        ASSERT_EQ(t.first, 1u);
    filled.Clear();
    EXPECT_EQ(filled.EXTRA, 0.0);
    const auto texts = Texts(filled);
    // The count guards the helper itself: Texts must list all 40 text fields, or a field left out
    // would go unchecked.
    ASSERT_EQ(texts.size(), 40u);
    for (const auto& t : texts)
        EXPECT_EQ(t, std::make_pair(size_t{0}, u'\0'));
    // Seven zeros, one for each field that Integers returns.
    EXPECT_EQ(Integers(filled), std::vector<std::int32_t>(7, 0));
}

TEST(InfoLamierati, TextCapacities)
{
    InfoLamierati r;
    // kCapacity counts the terminator too, so a capacity of 10 holds at most 9 code units.
    EXPECT_EQ(decltype(r.CODICE)::kCapacity, 100u);
    EXPECT_EQ(decltype(r.SPESSORE)::kCapacity, 50u);
    EXPECT_EQ(decltype(r.UM)::kCapacity, 10u);
    EXPECT_EQ(decltype(r.COND)::kCapacity, 200u);
    EXPECT_EQ(decltype(r.VAL411)::kCapacity, 255u);
    EXPECT_EQ(decltype(r.LP)::kCapacity, 255u);
    // UM has capacity 10, so of these 13 units only the first 9 are kept and the last slot holds
    // the terminator.
    r.UM = wxString(wxS("0123456789ABC"));
    EXPECT_EQ(r.UM.ToString(), wxS("012345678"));
}
