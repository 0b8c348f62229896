// The export, checked by reading the saved workbook back with openpyxl.

#include "costdata/costworkbook.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "costdata/detail/workbookcells.h"
#include "support/messageboxscript.h"
#include "workbooktesting.h"
#include "xlsx/book.h"
#include "support/costarrayset.h"

using namespace wbtest;

namespace
{

/// The nine arrays an export takes; a test fills the one it needs.
using Arrays = CCostArraySet;

/// Exports one table into a fresh copy of its template (or appends) and saves quietly.
void Export(int type, Arrays& a, const wxString& version, bool copy = true)
{
    CCostWorkbook workbook;
    ASSERT_TRUE(workbook.PrepareFile(copy, type));
    // ASSERT_TRUE inside this void helper returns only from Export, not from the calling test. If
    // preparation fails, the caller still goes on to dump whatever file exists, and its row checks
    // are what then fail.
    workbook.LoadOutput();
    // The order matters: the file is prepared first, then loaded into the book, then written,
    // saved and released. ExportTable takes all nine arrays every time, but only the one matching
    // the type is expected to reach the sheet; the others stay empty in these tests.
    workbook.ExportTable(version, type, a.prices, a.components, a.mixtures, a.lamierati, a.fori, a.len, a.pc, a.att,
                         a.eurovent);
    workbook.Save(true);
    workbook.ReleaseBook();
}

std::string Today()
{
    // The expected date comes from the same formatter the export uses for its stamp, so the stamp
    // check matches without a fixed date in the test.
    return vh::costdata::detail::FormatStampDate(COleDateTime::GetCurrentTime()).utf8_string();
}

/// The stamp row as an export leaves it: the template's labels and the three stamp cells.
std::map<int, CellValue> StampRow(const std::string& version, const std::string& table)
{
    // Even columns hold the template's labels and odd columns hold the stamp values: today's date,
    // the version passed to the export, and the table name in capitals as the export writes it.
    return {{0, T("Exported on")}, {1, T(Today())}, {2, T("DB version")},
            {3, T(version)},       {4, T("Table")}, {5, T(table)}};
}

} // namespace

TEST(CostWorkbookExport, PricesLandBelowHeaderWithTheirConversions)
{
    CWorkbookDir dir;
    // The script records every message box raised while it lives. An empty list after the export
    // means the export and save showed nothing to the user.
    CMessageBoxScript boxes;
    Arrays a;
    InfoPrice first;
    first.IdPrezzo = 17;
    // Prices are stored as integers scaled by 10000: 123456 / 10000 gives 12.3456 in the cell. The
    // component test uses the same factor: 125000 becomes 12.5.
    first.Prezzo = 123456;                                               // 12.3456
    first.CodInterno = wxString("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"); // 36 characters
    first.CODART = wxString("ART-1");
    first.DESCR = wxString::FromUTF8("Filter panel, \"G4\", Zürich \xF0\x9F\x98\x80");
    first.Data = COleDateTime(2024, 3, 5, 10, 0, 0);
    a.prices.Add(first);
    InfoPrice second; // defaults: price -1.0001, empty texts
    second.IdPrezzo = 18;
    // An invalid date is not left blank. It is written as the text "-1/-1/-1", while a valid date
    // is written day/month/year, so 5 March 2024 gives "05/03/2024".
    second.Data.SetStatus(COleDateTime::invalid);
    a.prices.Add(second);

    Export(ctPrezzi, a, "2.7.11");
    EXPECT_TRUE(boxes.Boxes().empty());

    const SheetDump dump = Dump(dir.File("AHU_Costs.xlsx"));
    // The dump's rows are zero-based. Row 0 is the stamp, row 1 is the template's header, and
    // records start at row 2 in array order.
    EXPECT_EQ(Row(dump, 0), StampRow("2.7.11", "PREZZI"));
    EXPECT_EQ(Row(dump, 1).at(0), T("IDTable"));
    EXPECT_EQ(Row(dump, 2), (std::map<int, CellValue>{{0, N(17)},
                                                      {1, T("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")},
                                                      {2, T("05/03/2024")},
                                                      {3, N(12.3456)},
                                                      {4, T("ART-1")},
                                                      {5, T("Filter panel, \"G4\", Zürich \xF0\x9F\x98\x80")}}));
    EXPECT_EQ(Row(dump, 3), (std::map<int, CellValue>{
                                {0, N(18)}, {1, T("")}, {2, T("-1/-1/-1")}, {3, N(-1.0001)}, {4, T("")}, {5, T("")}}));
    // The second record's empty internal code must still be written as a string cell rather than
    // skipped, so every record row keeps all six columns.
    EXPECT_EQ(dump.kinds.at({3, 1}), "s") << "an empty text is still a text cell";
    // maxRow counts used rows: stamp, header and two records make 4.
    EXPECT_EQ(dump.maxRow, 4);
}

TEST(CostWorkbookExport, ComponentRow)
{
    CWorkbookDir dir;
    Arrays a;
    InfoComponentPrice r;
    // The padded code comes back with its spaces, so the export writes component texts as they
    // are, without trimming.
    r.CODICE = wxString("  C-01  ");
    r.CODARTICOLO = wxString("A-77");
    r.TIPOCOMP = 3;
    r.PREZZO = 125000;
    r.PESO = 3.5;
    a.components.Add(r);
    Export(ctComponentiStruttura, a, "1.0");
    const SheetDump dump = Dump(dir.File("AHU_Costs.xlsx"));
    EXPECT_EQ(Row(dump, 0), StampRow("1.0", "COMPONENTI STRUTTURA"));
    // TIPOCOMP and PESO are written as plain numbers, while PREZZO is divided by 10000 like the
    // price table's price.
    EXPECT_EQ(Row(dump, 2),
              (std::map<int, CellValue>{{0, T("  C-01  ")}, {1, T("A-77")}, {2, N(3)}, {3, N(12.5)}, {4, N(3.5)}}));
}

TEST(CostWorkbookExport, EmptyArrayWritesStampOnly)
{
    CWorkbookDir dir;
    Arrays a;
    // An empty array still rewrites the stamp and leaves the template header in place. maxRow
    // stays at 2 because no record row is added.
    Export(ctInfoLenSezioni, a, "3.2");
    const SheetDump dump = Dump(dir.File("AHU_Costs.xlsx"));
    EXPECT_EQ(Row(dump, 0), StampRow("3.2", "INFO LEN SEZIONI"));
    EXPECT_EQ(Row(dump, 1).at(0), T("ID LEN"));
    EXPECT_EQ(dump.maxRow, 2);
}

TEST(CostWorkbookExport, UnknownTypeWritesNothing)
{
    CWorkbookDir dir;
    Arrays a;
    a.prices.Add(InfoPrice());
    CCostWorkbook workbook;
    // kCostTableCount is passed where a table type is expected. PrepareFile still succeeds with
    // it, but the export matches no table.
    ASSERT_TRUE(workbook.PrepareFile(true, kCostTableCount));
    workbook.LoadOutput();
    workbook.ExportTable("9.9", kCostTableCount, a.prices, a.components, a.mixtures, a.lamierati, a.fori, a.len, a.pc,
                         a.att, a.eurovent);
    workbook.Save(true);
    workbook.ReleaseBook();
    const SheetDump written = Dump(dir.File("AHU_Costs.xlsx"));
    const SheetDump original = Dump(dir.File("Excel/AHU_Costs_Template.xlsx"));
    // The saved copy's cells equal the template's own cells, so for this type not even the stamp
    // row is written.
    EXPECT_EQ(written.cells, original.cells);
}

TEST(CostWorkbookExport, AppendStacksRowsAndRestamps)
{
    CWorkbookDir dir;
    Arrays a;
    InfoLenSezioni r;
    r.idLEN = 1;
    a.len.Add(r);
    r.idLEN = 2;
    a.len.Add(r);
    // The first export writes ids 1 and 2 into a fresh copy, at rows 2 and 3.
    Export(ctInfoLenSezioni, a, "1.1");
    a.len.RemoveAll();
    r.idLEN = 3;
    a.len.Add(r);
    // Passing false appends to the existing file instead of recopying the template. The new record
    // lands at row 4, below the earlier rows, and the stamp is overwritten with the new version
    // 1.2.
    Export(ctInfoLenSezioni, a, "1.2", false);
    const SheetDump dump = Dump(dir.File("AHU_Costs.xlsx"));
    EXPECT_EQ(Row(dump, 0), StampRow("1.2", "INFO LEN SEZIONI"));
    EXPECT_EQ(Row(dump, 2).at(0), N(1));
    EXPECT_EQ(Row(dump, 3).at(0), N(2));
    EXPECT_EQ(Row(dump, 4).at(0), N(3));
    EXPECT_EQ(dump.maxRow, 5);
}

TEST(CostWorkbookExport, MixtureHeadersFollowFirstRecord)
{
    CWorkbookDir dir;
    Arrays a;
    InfoMixtureChambersPrice first;
    first.IdSerranda = 7;
    first.Height = 300;
    // The first record's ten prices decide the header. Column c (from 2 to 11) is headed c*100, so
    // column 2 reads "200" and column 11 reads "1100".
    for (int k = 0; k < 10; ++k)
        first.Prices.push_back(100.0 + k);
    a.mixtures.Add(first);
    InfoMixtureChambersPrice second = first;
    second.IdSerranda = 8;
    // The second record has twelve prices. Its extra two go to columns 12 and 13 in its own row,
    // but they get no header, because headers follow only the first record.
    second.Prices.push_back(110.5);
    second.Prices.push_back(111.5);
    a.mixtures.Add(second);
    Export(ctPrezziCameraDiMiscela, a, "4.0");

    const SheetDump dump = Dump(dir.File("AHU_Costs.xlsx"));
    std::map<int, CellValue> header{{0, T("ID Damper")}, {1, T("Height")}};
    for (int col = 2; col <= 11; ++col)
        header[col] = T(std::to_string(col * 100));
    EXPECT_EQ(Row(dump, 1), header);
    std::map<int, CellValue> row2{{0, N(7)}, {1, N(300)}};
    for (int k = 0; k < 10; ++k)
        row2[2 + k] = N(100.0 + k);
    EXPECT_EQ(Row(dump, 2), row2);
    const auto row3 = Row(dump, 3);
    // Row 3 has 2 id/height cells plus 12 prices, giving 14 cells. The header row has only 12.
    EXPECT_EQ(row3.size(), 14u);
    EXPECT_EQ(row3.at(12), N(110.5));
    EXPECT_EQ(row3.at(13), N(111.5));
}

TEST(CostWorkbookExport, LamieratiInTheirOwnColumnOrder)
{
    CWorkbookDir dir;
    Arrays a;
    InfoLamierati r;
    r.IDLAMIERA = 501;
    r.IDSEZIONE = 2;
    r.IDMACCHINA = 3;
    r.TIPO = 4;
    r.TIPOLAMIERA = wxString("TL");
    r.CODICE = wxString("COD");
    r.QTA = wxString("2");
    r.MATER = wxString("ZINC");
    r.SPESSORE = wxString("1.5");
    r.CODPREZZO = wxString("CP");
    r.DESCR = wxString("Side panel");
    r.IDDESCRDB = 11;
    r.UM = wxString("PZ");
    r.COND = wxString("L>100");
    r.COND1 = wxString("H>50");
    r.ORDER = 15;
    r.EXTRA = 16.25;
    r.REGOLAZIONE = 17;
    r.RICARICO = wxString("R");
    r.CODICEQUOTE = wxString("CQ");
    r.NOMELAMSALVATO = wxString("NS");
    r.NOMEDWG = wxString("DWG");
    r.NOMEBLOCCO = wxString("BLK");
    r.LP = wxString("LP");
    // Each dimension and SC field gets a distinct text, so a swapped or shifted column shows as a
    // mismatch. The pointer arrays let one loop fill fields that are separate members.
    const char* dims[] = {"L", "H", "P1", "P2", "P3", "P4", "H1", "H2", "H3", "H4", "H5"};
    CFixedText<100>* dimFields[] = {&r.L, &r.H, &r.P1, &r.P2, &r.P3, &r.P4, &r.H1, &r.H2, &r.H3, &r.H4, &r.H5};
    for (int i = 0; i < 11; ++i)
        *dimFields[i] = wxString("v") + dims[i];
    CFixedText<100>* sc[] = {&r.SC1, &r.SC2, &r.SC3, &r.SC4, &r.SC5, &r.SC6, &r.SC7, &r.SC8};
    for (int i = 0; i < 8; ++i)
        *sc[i] = wxString::Format("sc%d", i + 1);
    r.VAL1 = wxString("val1");
    r.VAL2 = wxString("val2");
    r.VAL3 = wxString("val3");
    r.VAL4 = wxString("val4");
    r.VAL411 = wxString("val411");
    a.lamierati.Add(r);
    Export(ctLamierati, a, "5.1");

    // Columns 0 to 23 hold the scalar fields in the record's own order, 24 to 34 the eleven
    // dimensions L to H5, 35 to 42 SC1 to SC8, and 43 to 47 the VAL fields.
    std::map<int, CellValue> expected{
        {0, N(501)},     {1, N(2)},        {2, N(3)},       {3, N(4)},       {4, T("TL")},          {5, T("COD")},
        {6, T("2")},     {7, T("ZINC")},   {8, T("1.5")},   {9, T("CP")},    {10, T("Side panel")}, {11, N(11)},
        {12, T("PZ")},   {13, T("L>100")}, {14, T("H>50")}, {15, N(15)},     {16, N(16.25)},        {17, N(17)},
        {18, T("R")},    {19, T("CQ")},    {20, T("NS")},   {21, T("DWG")},  {22, T("BLK")},        {23, T("LP")},
        {43, T("val1")}, {44, T("val2")},  {45, T("val3")}, {46, T("val4")}, {47, T("val411")}};
    for (int i = 0; i < 11; ++i)
        expected[24 + i] = T(std::string("v") + dims[i]);
    for (int i = 0; i < 8; ++i)
        expected[35 + i] = T("sc" + std::to_string(i + 1));
    const SheetDump dump = Dump(dir.File("AHU_Costs.xlsx"));
    EXPECT_EQ(Row(dump, 0), StampRow("5.1", "LAMIERATI"));
    EXPECT_EQ(Row(dump, 2), expected);
}

TEST(CostWorkbookExport, ForiLenPressureDropAttenuationEuroventRows)
{
    // One array per table is filled and exported in turn. Each export copies the template afresh,
    // so each dump's row 2 holds only that table's single record.
    CWorkbookDir dir;
    Arrays a;

    InfoFori f;
    f.IDFORO = 9;
    f.CODICELAM = wxString("CL");
    f.XFOROINIZ = wxString("x0");
    f.YFOROINIZ = wxString("y0");
    f.PASSO = wxString("p");
    f.DIAMETRO = wxString("d");
    f.DIREZIONE = 1;
    f.NUMERO = wxString("n");
    f.XFOROFINE = wxString("x1");
    f.YFOROFINE = wxString("y1");
    f.TIPO = 7;
    f.DIAMETRO1 = wxString("d1");
    f.COND = wxString("c");
    f.RIFX = 13;
    f.RIFY = 14;
    f.DESCRIZIONE = wxString("desc");
    f.LENSMUSSO = wxString("ls");
    a.fori.Add(f);
    // Integer fields such as DIREZIONE, TIPO, RIFX and RIFY come back as numbers, and the rest as
    // texts, in the record's field order.
    Export(ctForiPerLamiere, a, "v");
    EXPECT_EQ(Row(Dump(dir.File("AHU_Costs.xlsx")), 2), (std::map<int, CellValue>{{0, N(9)},
                                                                                  {1, T("CL")},
                                                                                  {2, T("x0")},
                                                                                  {3, T("y0")},
                                                                                  {4, T("p")},
                                                                                  {5, T("d")},
                                                                                  {6, N(1)},
                                                                                  {7, T("n")},
                                                                                  {8, T("x1")},
                                                                                  {9, T("y1")},
                                                                                  {10, N(7)},
                                                                                  {11, T("d1")},
                                                                                  {12, T("c")},
                                                                                  {13, N(13)},
                                                                                  {14, N(14)},
                                                                                  {15, T("desc")},
                                                                                  {16, T("ls")}}));

    InfoLenSezioni l;
    l.idLEN = 1;
    l.IDSEZIONE = 2;
    l.IDMACCHINA = 3;
    l.VAL = wxString("val");
    l.COND = wxString("cond");
    l.order = 3;
    l.INCREMENTO = 7;
    a.len.Add(l);
    Export(ctInfoLenSezioni, a, "v");
    EXPECT_EQ(Row(Dump(dir.File("AHU_Costs.xlsx")), 2),
              (std::map<int, CellValue>{
                  {0, N(1)}, {1, N(2)}, {2, N(3)}, {3, T("val")}, {4, T("cond")}, {5, N(3)}, {6, N(7)}}));

    InfoPCarico p;
    p.IDSEZIONE = 40;
    // The fourteen pressure-drop values fill columns 1 to 14 in the listed order, so C15 gets 100
    // and C100 gets 113. DESCR and IDSERIE follow at columns 15 and 16.
    std::int32_t* drops[] = {&p.C15, &p.C20, &p.C25, &p.C30, &p.C35, &p.C40, &p.C45,
                             &p.C50, &p.C55, &p.C60, &p.C70, &p.C80, &p.C90, &p.C100};
    for (int i = 0; i < 14; ++i)
        *drops[i] = 100 + i;
    p.DESCR = wxString("drops");
    p.IDSERIE = 5;
    a.pc.Add(p);
    Export(ctPerditeDiCaricoVar, a, "v");
    std::map<int, CellValue> pcRow{{0, N(40)}, {15, T("drops")}, {16, N(5)}};
    for (int i = 0; i < 14; ++i)
        pcRow[1 + i] = N(100 + i);
    EXPECT_EQ(Row(Dump(dir.File("AHU_Costs.xlsx")), 2), pcRow);

    InfoAtt t;
    t.IDATT = 4;
    // IDSEZIONE is given 2.5 and read back as 2.5, so this table's section id is written without
    // rounding to an integer.
    t.IDSEZIONE = 2.5;
    double* bands[] = {&t.db63, &t.db125, &t.db250, &t.db500, &t.db1000, &t.db2000, &t.db4000, &t.db8000};
    for (int i = 0; i < 8; ++i)
        *bands[i] = i + 0.5;
    t.DESCR = wxString("att");
    a.att.Add(t);
    Export(ctAttenuazioniSez, a, "v");
    std::map<int, CellValue> attRow{{0, N(4)}, {1, N(2.5)}, {10, T("att")}};
    for (int i = 0; i < 8; ++i)
        attRow[2 + i] = N(i + 0.5);
    EXPECT_EQ(Row(Dump(dir.File("AHU_Costs.xlsx")), 2), attRow);

    InfoEurovent e;
    e.IDCARATTSTRUT = 1;
    e.SERIEMAC = 2;
    e.ISOLANTE = 3;
    e.TIPOPROF = 4;
    e.TIPOPANN = 5;
    e.MATINT = 6;
    e.MATEST = 7;
    // LAMINT is 12.0 and is compared with N(12), so a whole-valued double is read back as the same
    // number.
    e.LAMINT = 12.0;
    e.LAMEST = 15.5;
    e.MODELBOX = wxString("MB");
    e.RESISTENZAMECCANICA = wxString("D1");
    e.TRAFILAMENTO400_MB = wxString("L1");
    e.TRAFILAMENTO700_MB = wxString("L2");
    e.FATTOREBYPASSFILTRI = wxString("F9");
    e.TRASMITTANZATERMICA = wxString("T2");
    e.TAGLIOTERMICO = wxString("TB1");
    e.TRAFILAMENTO400_RU = wxString("L3");
    e.TRAFILAMENTO700_RU = wxString("L4");
    e.DESCR_RIGA = wxString("row");
    a.eurovent.Add(e);
    Export(ctCaratteristicheStrutturali, a, "v");
    EXPECT_EQ(Row(Dump(dir.File("AHU_Costs.xlsx")), 2), (std::map<int, CellValue>{{0, N(1)},
                                                                                  {1, N(2)},
                                                                                  {2, N(3)},
                                                                                  {3, N(4)},
                                                                                  {4, N(5)},
                                                                                  {5, N(6)},
                                                                                  {6, N(7)},
                                                                                  {7, N(12)},
                                                                                  {8, N(15.5)},
                                                                                  {9, T("MB")},
                                                                                  {10, T("D1")},
                                                                                  {11, T("L1")},
                                                                                  {12, T("L2")},
                                                                                  {13, T("F9")},
                                                                                  {14, T("T2")},
                                                                                  {15, T("TB1")},
                                                                                  {16, T("L3")},
                                                                                  {17, T("L4")},
                                                                                  {18, T("row")}}));
}

// A book whose load failed has no sheet: the export writes nothing and the save tells the user.
TEST(CostWorkbookExport, FailedLoadWritesNothingAndSaveTellsIt)
{
    CWorkbookDir dir;
    CMessageBoxScript boxes;
    Arrays a;
    a.prices.Add(InfoPrice());
    CCostWorkbook workbook;
    // Passing false asks to append to an output file that no earlier export in this directory has
    // created. PrepareFile still reports success; the failure shows up at LoadOutput, which raises
    // the first box.
    ASSERT_TRUE(workbook.PrepareFile(false, ctPrezzi));
    workbook.LoadOutput();
    workbook.ExportTable("1.0", ctPrezzi, a.prices, a.components, a.mixtures, a.lamierati, a.fori, a.len, a.pc, a.att,
                         a.eurovent);
    // Save(false) is not quiet: with no book loaded it raises the second box, and no output file
    // is created.
    workbook.Save(false);
    workbook.ReleaseBook();
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "An error occured while opening the file AHU_Costs.xlsx, make sure the file is present.");
    EXPECT_EQ(boxes.Boxes()[1].text,
              "An error occured while saving the file \"AHU_Costs.xlsx\", make sure it is not open!");
    EXPECT_FALSE(std::filesystem::exists(dir.File("AHU_Costs.xlsx")));
}

// A worksheet holds kMaxRows rows: an export whose records would pass the last one is refused
// before anything is written, with the limit in its message; one that ends on the last row is
// written whole. The workbook appended to ends five rows above the limit.
TEST(CostWorkbookExport, RecordsBeyondTheLastRowOfTheSheetAreRefusedBeforeWriting)
{
    CWorkbookDir dir;
    const std::string output = dir.File("AHU_Costs.xlsx");
    {
        CCostWorkbook workbook;
        ASSERT_TRUE(workbook.PrepareFile(true, ctComponentiStruttura));
        ASSERT_TRUE(workbook.LoadOutput());
        // The test writes through the book member directly to place a row far below anything an
        // export would produce.
        ASSERT_TRUE(workbook.m_pBook->getSheet(0)->writeStr(kMaxRows - 6, 0, "last row of an earlier export"));
        ASSERT_TRUE(workbook.Save(true));
        workbook.ReleaseBook();
    }
    // Each call appends count component records coded C0, C1 and so on. It saves only when
    // ExportTable reports success, so a refused export never touches the file on disk.
    const auto exportRows = [&](std::ptrdiff_t count) {
        Arrays a;
        for (std::ptrdiff_t i = 0; i < count; ++i)
        {
            InfoComponentPrice record;
            record.CODICE = wxString::Format("C%d", static_cast<int>(i));
            a.components.Add(record);
        }
        CCostWorkbook workbook;
        EXPECT_TRUE(workbook.PrepareFile(false, ctComponentiStruttura));
        EXPECT_TRUE(workbook.LoadOutput());
        const bool exported = workbook.ExportTable("1.0", ctComponentiStruttura, a.prices, a.components, a.mixtures,
                                                   a.lamierati, a.fori, a.len, a.pc, a.att, a.eurovent);
        if (exported)
            workbook.Save(true);
        workbook.ReleaseBook();
        return exported;
    };
    // A byte snapshot taken before the refused export lets the test prove the file is left exactly
    // as it was.
    const std::string before = ReadFileBytes(output);

    CMessageBoxScript refused;
    // Six records need six rows but only five remain, so the export is refused. The single
    // exclamation box names the 1048576-row limit and the room left, 5 records.
    EXPECT_FALSE(exportRows(6));
    ASSERT_EQ(refused.Boxes().size(), 1u);
    EXPECT_EQ(refused.Boxes()[0].flags, MB_ICONEXCLAMATION);
    EXPECT_TRUE(refused.Texts()[0].StartsWith("The table was not exported: its 6 records do not fit in a worksheet, "
                                              "which holds at most 1048576 rows."))
        << refused.Texts()[0];
    EXPECT_TRUE(refused.Texts()[0].Contains("there is room for 5 records")) << refused.Texts()[0];
    EXPECT_EQ(ReadFileBytes(output), before);

    CMessageBoxScript fitted;
    // Five records end exactly on the sheet's last row and are accepted with no message.
    EXPECT_TRUE(exportRows(5));
    EXPECT_TRUE(fitted.Boxes().empty());
    // A separate book reloads the saved file to check the rows at the bottom of the sheet, since
    // the dump helper is not used here.
    Book* book = xlCreateXMLBookW();
    ASSERT_TRUE(book->load(wxString::FromUTF8(output)));
    // lastRow reports kMaxRows, so the final row of the sheet is now in use. C0 sits at kMaxRows -
    // 5 and C4 at kMaxRows - 1, directly below the earlier row.
    EXPECT_EQ(book->getSheet(0)->lastRow(), kMaxRows);
    EXPECT_EQ(book->getSheet(0)->readStr(kMaxRows - 5, 0).value_or(""), "C0");
    EXPECT_EQ(book->getSheet(0)->readStr(kMaxRows - 1, 0).value_or(""), "C4");
    book->release();
}
