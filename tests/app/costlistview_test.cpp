/*
 * Tests the cost list view against a real list control, running every parameterised test twice: on
 * a virtual list and on a plain one. The fixture creates a frame and a report-mode list, sets
 * LC_TIME to "C" so date cells are predictable, and hands the list to CCostListView. The tests
 * cover column sets (titles, widths, DPI scaling, mixing-box columns), the deletion helpers, the
 * cell text each filler writes for its record type, and row order. The date formatting is checked
 * under "C" and under locales compiled with localedef.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "app/controls/costlistview.h"
#include "app/controls/listctrl.h"
#include "app/startup/guiplatform.h"
#include "core/coledatetime.h"
#include "support/scratchdir.h"

namespace
{
using Titles = std::vector<wxString>;
using Row = std::vector<wxString>;

/// Runs every case on a virtual list (rows on demand) and on a plain one (rows inserted).
class CostListViewTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The date cells follow LC_TIME; the expectations are the C locale's.
        m_savedLocale = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
        // The frame is the list's parent, so destroying it in TearDown destroys the list too.
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("list"), wxPoint(0, 0), wxSize(800, 400));
        m_list = new CListCtrl;
        // A true parameter adds wxLC_VIRTUAL, so the control asks for rows on demand instead of
        // storing them.
        m_list->Create(m_frame, 1021, wxDefaultPosition, wxSize(780, 380),
                       wxLC_REPORT | wxBORDER_SUNKEN | (GetParam() ? wxLC_VIRTUAL : 0));
        m_frame->Show();
        m_view.list = m_list;
    }

    void TearDown() override
    {
        m_frame->Destroy();
        std::setlocale(LC_TIME, m_savedLocale.c_str());
    }

    Titles ColumnTitles() const
    {
        Titles titles;
        for (int i = 0; i < m_list->GetColumnCount(); ++i)
        {
            wxListItem item;
            // wxLIST_MASK_TEXT asks GetColumn to fill the title text.
            item.SetMask(wxLIST_MASK_TEXT);
            m_list->GetColumn(i, item);
            titles.push_back(item.GetText());
        }
        return titles;
    }

    std::vector<int> ColumnWidths() const
    {
        std::vector<int> widths;
        for (int i = 0; i < m_list->GetColumnCount(); ++i)
            widths.push_back(m_list->GetColumnWidth(i));
        return widths;
    }

    Row Cells(long row) const
    {
        Row cells;
        for (int column = 0; column < m_list->GetColumnCount(); ++column)
            cells.push_back(m_list->GetItemText(row, column));
        return cells;
    }

    std::string m_savedLocale;
    wxFrame* m_frame = nullptr;
    CListCtrl* m_list = nullptr;
    CCostListView m_view;
};

/// 18 titles: the named ones, then empty ones.
Titles Padded(Titles named)
{
    // Named titles are padded with empty ones up to kFixedColumns.
    named.resize(CCostListView::kFixedColumns);
    return named;
}

struct ColumnSetCase
{
    const char* name;
    // A pointer to the column setter, so one loop can run every set; widthsAt96 are the widths at
    // the view's default scale.
    void (CCostListView::*set)();
    Titles titles;
    std::vector<int> widthsAt96;
};

std::vector<int> Widths(std::vector<int> named, int blank)
{
    // Columns past the named widths get the blank width: Widths({120, 250}, 150) gives 120, 250
    // and sixteen 150s.
    named.resize(CCostListView::kFixedColumns, blank);
    return named;
}

const std::vector<ColumnSetCase>& ColumnSets()
{
    // Built once on first call. The pressure-drop set fills all eighteen titles itself, with "Id
    // S" twice.
    static const std::vector<ColumnSetCase> cases = {
        {"prices", &CCostListView::SetPriceColumns,
         Padded({"ID Table", "Internal Code", "Date", "Price", "Part Number", "Description"}),
         Widths({80, 220, 100, 120, 250, 300}, 50)},
        {"prices at sign-in", &CCostListView::InsertPriceColumns,
         Padded({"ID Table", "Internal Code", "Date", "Price", "Part Number", "Description"}),
         Widths({80, 220, 100, 120, 250, 300}, 50)},
        {"component prices", &CCostListView::SetComponentPriceColumns,
         Padded({"Code", "Article Code", "Type", "Price", "Weight"}), Widths({120, 250, 50, 150, 150}, 50)},
        {"lamierati", &CCostListView::SetLamieratiColumns,
         Padded({"IdLam", "ID section", "Code", "Price", "Desc.", "Qty", "Cond", "Cond1"}), Widths({120, 250}, 150)},
        {"fori", &CCostListView::SetForiColumns, Padded({"IdLam", "Code", "Descr", "Price", "Diam.", "Diam1.", "Qty"}),
         Widths({120, 250}, 150)},
        {"len sezioni", &CCostListView::SetLenSezioniColumns,
         Padded({"Id Len", "Section ID", "Mac. ID", "Value", "Cond.", "Order", "Increm."}), Widths({120, 250}, 150)},
        {"pressure drops",
         &CCostListView::SetPressureDropColumns,
         {"Section id", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60", "70", "80", "90", "100", "Descr",
          "Id S", "Id S"},
         Widths({}, 120)},
        {"attenuations", &CCostListView::SetAttenuationColumns,
         Padded({"ID", "Section", "63 db", "125 db", "250 db", "500 db", "1000 db", "2000 db", "4000 db", "8000 db",
                 "DESCR"}),
         Widths({120}, 150)},
        {"eurovent", &CCostListView::SetEuroventColumns,
         Padded({"ID", "Serie", "Iso.", "Prof.", "Pann.", "Mat Int", "Mat Est", "Lam Int", "Lam Est", "ModelBox",
                 "DESCR"}),
         Widths({120}, 150)},
    };
    return cases;
}

TEST_P(CostListViewTest, EachColumnSetHasItsEighteenTitlesAndNominalWidthsAt96Dpi)
{
    for (const ColumnSetCase& c : ColumnSets())
    {
        SCOPED_TRACE(c.name);
        // Starting each set from the 47-column mixing-box layout shows that the setter removes
        // columns beyond its own rather than only renaming them.
        m_view.InsertMixtureChambersColumns(45); // whatever came before is replaced
        (m_view.*c.set)();
        EXPECT_EQ(ColumnTitles(), c.titles);
        EXPECT_EQ(ColumnWidths(), c.widthsAt96);
    }
}

TEST_P(CostListViewTest, WidthsAt120DpiAreScaledAndTruncated)
{
    // Widths are scaled by 1.25 and truncated: 220 gives 275, 250 gives 312 (312.5), 50 gives 62
    // (62.5) and 150 gives 187 (187.5).
    m_view.scale = 120.0f / 96.0f;
    m_view.SetPriceColumns();
    EXPECT_EQ(ColumnWidths(), Widths({100, 275, 125, 150, 312, 375}, 62));
    m_view.SetLamieratiColumns();
    EXPECT_EQ(ColumnWidths(), Widths({150, 312}, 187));
}

struct MixtureCase
{
    int priceColumns;
    int columns;
    const char* lastTitle;
};

TEST_P(CostListViewTest, MixingBoxColumnsFollowThePriceCountAndFitAFourDigitPrice)
{
    m_view.scale = 1.25f;
    // Each count n above 0 gives n + 2 columns: 45 gives 47, titled up to "4600". A count of 0 or
    // below leaves only the two fixed columns, with "Height" last.
    for (const MixtureCase& c : {MixtureCase{45, 47, "4600"}, MixtureCase{1, 3, "200"}, MixtureCase{0, 2, "Height"},
                                 MixtureCase{-3, 2, "Height"}})
    {
        SCOPED_TRACE(c.priceColumns);
        m_view.InsertMixtureChambersColumns(c.priceColumns);
        const Titles titles = ColumnTitles();
        ASSERT_EQ(static_cast<int>(titles.size()), c.columns);
        EXPECT_EQ(titles[0], wxS("ID Damper"));
        EXPECT_EQ(titles[1], wxS("Height"));
        EXPECT_EQ(titles.back(), wxString(c.lastTitle));
        const std::vector<int> widths = ColumnWidths();
        EXPECT_EQ(widths[0], 100);
        EXPECT_EQ(widths[1], 100);
        // Not scaled; 80 pixels, or wider where a four-digit price with its decimals needs it.
        const int fits = m_list->GetTextExtent(wxS("9999.999999")).x + 8;
        for (int i = 2; i < c.columns; ++i)
        {
            // Column i is titled i × 100: column 2 is "200" and column 46 is "4600".
            EXPECT_EQ(titles[i], wxString::Format(wxS("%d"), i * 100));
            EXPECT_GE(widths[i], 80);
            EXPECT_GE(widths[i], fits);
            EXPECT_EQ(widths[i], widths[2]);
        }
    }
}

TEST_P(CostListViewTest, SwitchingFromMixingBoxToPricesLeavesExactlyThePriceColumns)
{
    m_view.InsertMixtureChambersColumns(45);
    ASSERT_EQ(m_list->GetColumnCount(), 47);
    // Going from 47 columns to prices removes the 29 extra columns and retitles the rest.
    m_view.SetPriceColumns();
    EXPECT_EQ(ColumnTitles(), ColumnSets()[0].titles);
}

TEST_P(CostListViewTest, DeletionsLeaveTheColumnsTheySay)
{
    m_view.InsertMixtureChambersColumns(45);
    // Removes 40 columns from index 1 ("Height" to "4000"), leaving "ID Damper" and "4100" to
    // "4600". On the 18 price columns it removes all but the first.
    m_view.DeleteExtraColumns();
    EXPECT_EQ(ColumnTitles(), (Titles{"ID Damper", "4100", "4200", "4300", "4400", "4500", "4600"}));
    m_view.SetPriceColumns();
    m_view.DeleteExtraColumns();
    EXPECT_EQ(ColumnTitles(), (Titles{"ID Table"})) << "the last column stays";

    CPriceArray prices;
    prices.SetSize(3);
    m_view.InsertMixtureChambersColumns(54); // 56 columns, the most Clear is sure to delete but one
    m_view.FillPrices(prices);
    ASSERT_EQ(m_list->GetItemCount(), 3);
    // Clear removes the rows as well as the columns.
    m_view.Clear();
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_list->GetColumnCount(), 0);
}

TEST_P(CostListViewTest, PricesShowTheirCellForms)
{
    m_view.SetPriceColumns();
    CPriceArray prices;
    InfoPrice p;
    p.IdPrezzo = -3;
    p.CodInterno = wxS("INT-1");
    p.Data.ParseIsoText(wxS("2024-03-05"));
    // Prezzo is kept in ten-thousandths: 125000 shows as "12.500000", and -5 below as "-0.000500".
    p.Prezzo = 125000;
    p.CODART = wxS("ART\u00e8");
    p.DESCR = wxS("Pannello 50 mm");
    prices.Add(p);
    p.IdPrezzo = 12;
    // A null date gives an empty cell and an invalid one the text "Invalid DateTime".
    p.Data.SetStatus(COleDateTime::null);
    p.Prezzo = -5;
    prices.Add(p);
    p.Data.SetStatus(COleDateTime::invalid);
    prices.Add(p);
    m_view.FillPrices(prices);

    ASSERT_EQ(m_list->GetItemCount(), 3);
    // currentRow ends on the index of the last filled row: 2 for three rows.
    EXPECT_EQ(m_view.currentRow, 2);
    Row first = {"-3", "INT-1", "05/03/2024", "12.500000", wxS("ART\u00e8"), "Pannello 50 mm"};
    first.resize(18);
    EXPECT_EQ(Cells(0), first);
    EXPECT_EQ(Cells(1)[2], wxS("")) << "a null date";
    EXPECT_EQ(Cells(1)[3], wxS("-0.000500"));
    EXPECT_EQ(Cells(2)[2], wxS("Invalid DateTime"));
}

TEST_P(CostListViewTest, ComponentPricesShowTheirCellForms)
{
    m_view.SetComponentPriceColumns();
    CComponentPriceArray components;
    InfoComponentPrice c;
    c.CODICE = wxS("C-01");
    c.CODARTICOLO = wxS("ART-01");
    c.TIPOCOMP = 6;
    // PREZZO is in ten-thousandths too: 123456 shows as "12.345600".
    c.PREZZO = 123456;
    c.PESO = 3.5;
    components.Add(c);
    // Large amounts show their ten-thousandths, not the binary digits of their double.
    for (const std::int64_t amount : {std::int64_t{9223372036854775}, std::numeric_limits<std::int64_t>::min()})
    {
        c.PREZZO = amount;
        components.Add(c);
    }
    m_view.FillComponentPrices(components);
    Row expected = {"C-01", "ART-01", "6", "12.345600", "3.500000"};
    expected.resize(18);
    EXPECT_EQ(Cells(0), expected);
    // 9223372036854775 / 10000 gives 922337203685.4775, and the int64 minimum gives
    // -922337203685477.5808, every digit kept.
    EXPECT_EQ(Cells(1)[3], wxS("922337203685.477500"));
    EXPECT_EQ(Cells(2)[3], wxS("-922337203685477.580800"));
}

TEST_P(CostListViewTest, MixingBoxRowsFillOnlyThePriceColumnsTheyHave)
{
    m_view.InsertMixtureChambersColumns(2);
    CMixtureChambersPriceArray boxes;
    InfoMixtureChambersPrice b;
    b.IdSerranda = 4;
    b.Height = 600;
    b.Prices = {1.5, 2.25, 99.0}; // one more price than columns
    boxes.Add(b);
    b.Prices = {7.0}; // one fewer
    boxes.Add(b);
    m_view.FillMixtureChambersPrices(boxes);
    // A price beyond the columns is dropped, and a missing price leaves its cell empty.
    EXPECT_EQ(Cells(0), (Row{"4", "600", "1.500000", "2.250000"}));
    EXPECT_EQ(Cells(1), (Row{"4", "600", "7.000000", ""}));
}

TEST_P(CostListViewTest, MachineTablesShowTheirFields)
{
    CLamieratiArray lamierati;
    InfoLamierati l;
    l.IDLAMIERA = 1;
    l.IDSEZIONE = -2;
    l.CODICE = wxS("L1");
    l.CODPREZZO = wxS("P1");
    l.DESCR = wxS("Lamiera");
    l.QTA = wxS("2");
    l.COND = wxS("c>1");
    l.COND1 = wxS("c<9");
    lamierati.Add(l);
    m_view.SetLamieratiColumns();
    m_view.FillLamierati(lamierati);
    Row row = {"1", "-2", "L1", "P1", "Lamiera", "2", "c>1", "c<9"};
    row.resize(18);
    EXPECT_EQ(Cells(0), row);

    // Clear between tables empties rows and columns, so each setter starts from none.
    m_view.Clear();
    CForiArray fori;
    InfoFori f;
    f.IDFORO = 3;
    f.CODICELAM = wxS("CL");
    f.DESCRIZIONE = wxS("Foro");
    f.COND = wxS("k");
    f.DIAMETRO = wxS("10");
    f.DIAMETRO1 = wxS("12");
    f.NUMERO = wxS("4");
    fori.Add(f);
    m_view.SetForiColumns();
    m_view.FillFori(fori);
    row = {"3", "CL", "Foro", "k", "10", "12", "4"};
    row.resize(18);
    EXPECT_EQ(Cells(0), row);

    m_view.Clear();
    CLenSezioniArray lens;
    InfoLenSezioni s;
    s.idLEN = 5;
    s.IDSEZIONE = 6;
    s.IDMACCHINA = 7;
    s.VAL = wxS("L+10");
    s.COND = wxS("x");
    s.order = 3;
    s.INCREMENTO = -7;
    lens.Add(s);
    m_view.SetLenSezioniColumns();
    m_view.FillLenSezioni(lens);
    row = {"5", "6", "7", "L+10", "x", "3", "-7"};
    row.resize(18);
    EXPECT_EQ(Cells(0), row);

    m_view.Clear();
    CPCaricoArray drops;
    InfoPCarico d;
    d.IDSEZIONE = 8;
    d.C15 = 15;
    d.C20 = 20;
    d.C25 = 25;
    d.C30 = 30;
    d.C35 = 35;
    d.C40 = 40;
    d.C45 = 45;
    d.C50 = 50;
    d.C55 = 55;
    d.C60 = 60;
    d.C70 = 70;
    d.C80 = 80;
    d.C90 = 90;
    d.C100 = 100;
    d.DESCR = wxS("Filtro");
    d.IDSERIE = 9;
    drops.Add(d);
    m_view.SetPressureDropColumns();
    m_view.FillPressureDrops(drops);
    EXPECT_EQ(Cells(0), (Row{"8", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60", "70", "80", "90", "100",
                             "Filtro", "9", ""}))
        << "only the first \"Id S\" column is filled";

    m_view.Clear();
    CAttArray att;
    InfoAtt a;
    a.IDATT = 1;
    // IDSEZIONE holds a fraction and prints with six decimals like the dB values, while IDATT
    // prints as an integer.
    a.IDSEZIONE = 2.5;
    a.db63 = 63;
    a.db125 = 125;
    a.db250 = 250;
    a.db500 = 500;
    a.db1000 = 1000;
    a.db2000 = 2000;
    a.db4000 = 4000;
    a.db8000 = -8000.125;
    a.DESCR = wxS("Silenziatore");
    att.Add(a);
    m_view.SetAttenuationColumns();
    m_view.FillAttenuations(att);
    row = {"1",           "2.500000",    "63.000000",   "125.000000",   "250.000000",  "500.000000",
           "1000.000000", "2000.000000", "4000.000000", "-8000.125000", "Silenziatore"};
    row.resize(18);
    EXPECT_EQ(Cells(0), row);

    m_view.Clear();
    CEuroventArray eurovent;
    InfoEurovent e;
    e.IDCARATTSTRUT = 1;
    e.SERIEMAC = 2;
    e.ISOLANTE = 3;
    e.TIPOPROF = 4;
    e.TIPOPANN = 5;
    e.MATINT = 6;
    e.MATEST = 7;
    // LAMINT and LAMEST print with six decimals; the other numeric fields print as integers.
    e.LAMINT = 12;
    e.LAMEST = 15;
    e.MODELBOX = wxS("MB");
    e.DESCR_RIGA = wxS("Riga");
    eurovent.Add(e);
    m_view.SetEuroventColumns();
    m_view.FillEurovent(eurovent);
    row = {"1", "2", "3", "4", "5", "6", "7", "12.000000", "15.000000", "MB", "Riga"};
    row.resize(18);
    EXPECT_EQ(Cells(0), row);
}

TEST_P(CostListViewTest, FillersAppendInArrayOrderAndNeverDeleteRows)
{
    m_view.SetPriceColumns();
    CPriceArray empty;
    // An empty array adds no rows and leaves the eighteen columns in place.
    m_view.FillPrices(empty);
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_list->GetColumnCount(), 18) << "an empty array leaves the columns";

    CPriceArray prices;
    for (int id : {30, 10, 20})
    {
        InfoPrice p;
        p.IdPrezzo = id;
        prices.Add(p);
    }
    m_view.FillPrices(prices);
    // A second fill appends: rows 0 to 5 repeat 30, 10, 20, and currentRow ends at 5.
    m_view.FillPrices(prices);
    ASSERT_EQ(m_list->GetItemCount(), 6);
    EXPECT_EQ(m_view.currentRow, 5);
    const wxString ids[] = {"30", "10", "20"};
    for (long row = 0; row < 6; ++row)
        EXPECT_EQ(m_list->GetItemText(row, 0), ids[row % 3]);

    // A column change keeps the rows; deleting them all lets the next filling start at row 0.
    m_view.SetComponentPriceColumns();
    EXPECT_EQ(m_list->GetItemCount(), 6);
    m_list->DeleteAllItems();
    CPriceArray one;
    one.Add(prices[2]);
    m_view.SetPriceColumns();
    // After DeleteAllItems the filling starts again at row 0, so the single row is row 0 and
    // currentRow is 0.
    m_view.FillPrices(one);
    ASSERT_EQ(m_list->GetItemCount(), 1);
    EXPECT_EQ(m_list->GetItemText(0, 0), wxS("20"));
    EXPECT_EQ(m_view.currentRow, 0);
}

// Each TEST_P above runs as .../Virtual and .../Plain.
INSTANTIATE_TEST_SUITE_P(Lists, CostListViewTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Virtual" : "Plain"; });

struct DateCase
{
    const char* iso;
    const char* text;
};

TEST(CostListViewDate, WithoutALocaleOfTheUserDatesAreWrittenAsTheWorkbookWritesThem)
{
    const std::string saved = std::setlocale(LC_TIME, nullptr);
    std::setlocale(LC_TIME, "C");
    // Under "C" a date is day/month/four-digit year, and the time follows when it is not midnight.
    // The OLE zero day, 1899-12-30, shows only the time, midnight as "00:00:00"; earlier dates
    // such as 1850 format in full.
    for (const DateCase& c : {DateCase{"2024-03-05", "05/03/2024"}, DateCase{"2024-03-05 14:30:15", "05/03/2024 14:30:15"},
                              DateCase{"1899-12-30 06:00:00", "06:00:00"}, DateCase{"1899-12-30", "00:00:00"},
                              DateCase{"1850-01-02 00:00:01", "02/01/1850 00:00:01"}})
    {
        COleDateTime date;
        ASSERT_TRUE(date.ParseIsoText(wxString::FromUTF8(c.iso)));
        EXPECT_EQ(CCostListView::FormatDate(date), wxString::FromUTF8(c.text)) << c.iso;
    }
    COleDateTime date;
    date.SetStatus(COleDateTime::null);
    EXPECT_EQ(CCostListView::FormatDate(date), wxS(""));
    date.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(CCostListView::FormatDate(date), wxS("Invalid DateTime"));
    std::setlocale(LC_TIME, saved.c_str());
}

// The user's locale orders and separates the date; the year has four digits as in the workbook.
// The locales are compiled for the test, as a workstation may have none but its own.
TEST(CostListViewDate, FollowsTheUsersLocaleWithTheWorkbooksYear)
{
    CScratchDir locales;
    const std::string saved = std::setlocale(LC_TIME, nullptr);
    const char* savedPath = std::getenv("LOCPATH");
    const std::string savedLocPath = savedPath ? savedPath : "";
    // glibc looks for locales under LOCPATH, which here is the scratch folder where localedef
    // writes them.
    setenv("LOCPATH", locales.Path().c_str(), 1);
    const struct
    {
        const char* source;
        const char* date;
        const char* dateTime;
    } cases[] = {
        {"it_IT", "05/03/2024", "05/03/2024 14:30:15"},
        {"de_DE", "05.03.2024", "05.03.2024 14:30:15"},
        {"en_US", "03/05/2024", "03/05/2024 02:30:15 PM"},
        {"en_GB", "05/03/2024", "05/03/2024 14:30:15"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        const std::string name = std::string(c.source) + ".UTF-8";
        // Compiles the locale source as UTF-8 into the scratch folder. If that fails or the result
        // cannot be loaded, the rest of the test is skipped rather than failed.
        const std::string command =
            "localedef -i " + std::string(c.source) + " -f UTF-8 '" + locales.File(name) + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || std::setlocale(LC_TIME, name.c_str()) == nullptr)
            GTEST_SKIP() << "localedef cannot make " << name;
        COleDateTime date;
        ASSERT_TRUE(date.ParseIsoText(wxS("2024-03-05")));
        EXPECT_EQ(CCostListView::FormatDate(date), wxString::FromUTF8(c.date));
        ASSERT_TRUE(date.ParseIsoText(wxS("2024-03-05 14:30:15")));
        EXPECT_EQ(CCostListView::FormatDate(date), wxString::FromUTF8(c.dateTime));

        // The program takes the locale from the environment at start.
        std::setlocale(LC_TIME, "C");
        setenv("LC_TIME", name.c_str(), 1);
        AdoptUserTimeLocale();
        EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), name.c_str());
        unsetenv("LC_TIME");
    }
    std::setlocale(LC_TIME, saved.c_str());
    // Restores LOCPATH, or removes it if it was unset before the test.
    if (savedPath)
        setenv("LOCPATH", savedLocPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
}
} // namespace
