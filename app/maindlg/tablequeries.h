/**
 * @file tablequeries.h
 * @brief The queries of the nine cost tables with their category filters, the conversion of the
 *        price database's category items into filter values, and the row copies that turn an
 *        open query into a record array.
 *
 * The main dialog's loaders call these with its category members and arrays. Filter values are
 * integers the program computed, formatted into the statement text; nothing typed by a user ever
 * reaches these queries.
 */
#pragma once

#include <wx/string.h>

#include "costdata/attaccessor.h"
#include "costdata/componentpriceaccessor.h"
#include "costdata/costarrays.h"
#include "costdata/euroventaccessor.h"
#include "costdata/foriaccessor.h"
#include "costdata/lamieratiaccessor.h"
#include "costdata/lensezioniaccessor.h"
#include "costdata/pcaricoaccessor.h"
#include "costdata/priceaccessor.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"

/// Category-1 item that stands for COMPONENTI STRUTTURA.
constexpr int kComponentCategory = 101;
/// Category-1 item that stands for PREZZI CAMERA DI MISCELA.
constexpr int kMixtureCategory = 102;

/**
 * @brief The table type that the price database's category items stand for, with the category-2
 *        and category-3 item data turned into that table's filter values.
 * @param[in] category1 item data of category 1
 * @param[in,out] category2 item data of category 2 (-1 none) → TIPOCOMP, IDLISTINO or CATEGORIA2
 * @param[in,out] category3 item data of category 3 (-1 none) → MAT or CATEGORIA3
 * @return 1 for COMPONENTI STRUTTURA, 2 for PREZZI CAMERA DI MISCELA, otherwise 0 (PREZZI)
 */
int ConvertPriceCategories(int category1, int& category2, int& category3);

/// @return the PREZZI query, filtered on the categories unless @p unfiltered
wxString BuildPricesQueryText(bool unfiltered, int category1, int category2, int category3);
/// @return the COMPONENTI STRUTTURA query, filtered on TIPOCOMP when not @p unfiltered and a
///         category-2 item is selected
wxString BuildComponentPricesQueryText(bool unfiltered, bool category2Selected, int tipoComp);
/// @return the PREZZI CAMERA DI MISCELA query, filtered on IDLISTINO (and then MAT) unless @p unfiltered
wxString BuildMixtureChambersPricesQueryText(bool unfiltered, int idListino, int mat);

namespace vh::app::detail
{
/// @return true while a move left the command on a row (a row with a column in error still counts)
inline bool OnRow(HRESULT hr)
{
    return SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET;
}
/// @throw std::runtime_error for rows that could not be read to the end
[[noreturn]] void ThrowReadFailed();
} // namespace vh::app::detail

/**
 * @brief The row copy of a table with a column list: empties the array, then appends one record
 *        per row from the first row to the end of the rowset. A text longer than its record
 *        field's limit is cut.
 *
 * Each element is appended as a copy of a record with its defaults and then filled in place from
 * the current row by the accessor's ReadRowInto (made from the table's column list, which sets
 * every column's field on every row), so the record is written once, where it stays. A failed
 * move (a read error) is not the end of the rows: part of a table must never pass for the whole
 * (it would be exported or uploaded short), so the array is emptied and std::runtime_error thrown
 * for the loader to report.
 */
template <class TAccessor, class TArray>
void CopyRows(CCommand<CAccessor<TAccessor>>& command, TArray& records)
{
    records.RemoveAll();
    const typename TAccessor::Record defaults{};
    // The rows go from the statement straight into their records, not through the members.
    CRowset& rowset = command.GetRowset();
    HRESULT hr = rowset.MoveFirst();
    for (; vh::app::detail::OnRow(hr); hr = rowset.MoveNext())
    {
        const std::ptrdiff_t index = records.Add(defaults);
        TAccessor::ReadRowInto(rowset, records.GetData()[index]);
    }
    if (FAILED(hr))
    {
        records.RemoveAll();
        vh::app::detail::ThrowReadFailed();
    }
}

/**
 * @brief The row copy of PREZZI CAMERA DI MISCELA, whose price columns are the table's own: as
 *        CopyRows, through the dynamic accessor.
 * @return the number of price columns: the rowset's column count minus kMixtureLeadingColumns,
 *         rows or not
 */
int CopyMixtureChambersPriceRows(CCommand<CDynamicAccessor>& command, CMixtureChambersPriceArray& records);
