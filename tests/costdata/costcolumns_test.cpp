/*
 * Checks the column descriptions of each cost accessor by walking a default record's columns with
 * a visitor. The visitor records each column's SQL name, workbook column and list column in the
 * order it meets them. The typed test runs the same checks on eight accessors: workbook columns
 * numbered in walk order, list columns unique, and a binding map whose ordinals and names match
 * the SELECT that opens the accessor's query. Two further checks pin exact column lists for the
 * sheet and price records.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "costdata/attaccessor.h"
#include "costdata/componentpriceaccessor.h"
#include "costdata/costcolumns.h"
#include "costdata/euroventaccessor.h"
#include "costdata/foriaccessor.h"
#include "costdata/lamieratiaccessor.h"
#include "costdata/lensezioniaccessor.h"
#include "costdata/pcaricoaccessor.h"
#include "costdata/priceaccessor.h"

namespace
{
// What a walk of a record's columns met, in order.
struct CColumnsMet
{
    std::vector<std::string> sql;
    std::vector<int> workbook;
    std::vector<int> list;

    // Templated on the field type so that one visitor serves fields of every type; only the column
    // description is kept.
    template <class Field>
    void operator()(const CCostColumn& c, const Field&)
    {
        sql.push_back(c.sql);
        workbook.push_back(c.workbookColumn);
        list.push_back(c.listColumn);
    }
};

template <class TAccessor>
class CostColumns : public testing::Test
{
};

using Accessors = testing::Types<CPriceAccessor, CComponentPriceAccessor, CLamieratiAccessor, CForiAccessor,
                                 CLenSezioniAccessor, CPCaricoAccessor, CAttAccessor, CEuroventAccessor>;
TYPED_TEST_SUITE(CostColumns, Accessors);

// A column list read back as the writer, the reader and the UPDATE walk it: every workbook column
// from 0 on exactly once, in order; no list column twice; the query binds every column in its order.
TYPED_TEST(CostColumns, WorkbookColumnsFollowEachOtherAndTheQueryBindsEveryColumn)
{
    // A value-initialized record is enough, because the walks read the layout and not the data.
    const typename TypeParam::Record record{};
    CColumnsMet inWorkbookOrder;
    VisitWorkbookColumns(record, inWorkbookOrder);
    // Walk position i must be workbook column i. The SQL name is printed so that a failure shows
    // which column broke the run.
    for (std::size_t i = 0; i < inWorkbookOrder.workbook.size(); ++i)
        EXPECT_EQ(inWorkbookOrder.workbook[i], static_cast<int>(i)) << inWorkbookOrder.sql[i];

    CColumnsMet inQueryOrder;
    VisitColumns(record, inQueryOrder);
    // Both walks must meet the same number of columns, so neither order drops one.
    EXPECT_EQ(inQueryOrder.sql.size(), inWorkbookOrder.sql.size());
    std::set<int> listed;
    for (int column : inQueryOrder.list)
    {
        // Negative list columns are skipped; only the non-negative ones must be unique.
        if (column >= 0)
        {
            EXPECT_TRUE(listed.insert(column).second) << "list column " << column << " twice";
        }
    }

    const auto bindings = TypeParam::GetColumnMap();
    ASSERT_EQ(bindings.size(), inQueryOrder.sql.size());
    std::string select = "SELECT ";
    for (std::size_t i = 0; i < bindings.size(); ++i)
    {
        // Ordinals count from 1, one for each column in query-walk order.
        EXPECT_EQ(bindings[i].ordinal, i + 1);
        // Every binding must carry a status slot.
        EXPECT_NE(bindings[i].statusOffset, DBBinding::kNoStatus);
        select += (i > 0 ? ", " : "") + inQueryOrder.sql[i];
    }
    // rfind with start 0 tests whether the query begins with the SELECT list built from the walk,
    // followed by FROM and a bracketed table, so the bindings and the query text must follow one
    // order.
    EXPECT_EQ(wxString(TypeParam::kQuery).ToStdString().rfind(select + " FROM [", 0), 0u)
        << wxString(TypeParam::kQuery);
}

// The two orders that differ from the query's: the sheet workbook's own and the price list's.
TEST(CostColumnsOrder, SheetsAndPricesKeepTheirWorkbookLayout)
{
    CColumnsMet sheets;
    const InfoLamierati sheet{};
    VisitWorkbookColumns(sheet, sheets);
    const std::vector<std::string> sheetColumns = {
        "IDLAMIERA", "IDSEZIONE",  "IDMACCHINA", "TIPO",        "TIPOLAMIERA", "CODICE",      "QTA",
        "MATER",     "SPESSORE",   "CODPREZZO",  "DESCR",       "IDDESCRDB",   "UM",          "COND",
        "COND1",     "[ORDER]",    "EXTRA",      "REGOLAZIONE", "RICARICO",    "CODICEQUOTE", "NOMELAMSALVATO",
        "NOMEDWG",   "NOMEBLOCCO", "LP",         "L",           "H",           "P1",          "P2",
        "P3",        "P4",         "H1",         "H2",          "H3",          "H4",          "H5",
        "SC1",       "SC2",        "SC3",        "SC4",         "SC5",         "SC6",         "SC7",
        "SC8",       "VAL1",       "VAL2",       "VAL3",        "VAL4",        "VAL411"};
    EXPECT_EQ(sheets.sql, sheetColumns);

    CColumnsMet prices;
    const InfoPrice price;
    VisitWorkbookColumns(price, prices);
    // The price workbook puts Data before Prezzo and CODART before DESCR, while the query has
    // Prezzo, Data, DESCR, CODART.
    EXPECT_EQ(prices.sql, (std::vector<std::string>{"IdPrezzo", "CodInterno", "Data", "Prezzo", "CODART", "DESCR"}));
    EXPECT_EQ(wxString(CPriceAccessor::kQuery),
              "SELECT IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART FROM [PREZZI]");
}
} // namespace
