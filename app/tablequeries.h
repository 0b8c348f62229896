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
/// Columns of PREZZI CAMERA DI MISCELA in front of its prices.
constexpr int kMixtureLeadingColumns = 4;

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

/// @name Row copies
/// Each empties its array, then appends one record per row from the first row to the end of the
/// rowset. A text longer than its record field's limit is cut. A failed move (a read error) empties
/// the array and throws std::runtime_error: part of a table never passes for the whole.
/// @{
void CopyPriceRows(CCommand<CAccessor<CPriceAccessor>>& command, CPriceArray& records);
void CopyComponentPriceRows(CCommand<CAccessor<CComponentPriceAccessor>>& command, CComponentPriceArray& records);
/// @return the number of price columns: the rowset's column count minus 4, rows or not
int CopyMixtureChambersPriceRows(CCommand<CDynamicAccessor>& command, CMixtureChambersPriceArray& records);
void CopyLamieratiRows(CCommand<CAccessor<CLamieratiAccessor>>& command, CLamieratiArray& records);
void CopyForiRows(CCommand<CAccessor<CForiAccessor>>& command, CForiArray& records);
void CopyLenSezioniRows(CCommand<CAccessor<CLenSezioniAccessor>>& command, CLenSezioniArray& records);
void CopyPressureDropRows(CCommand<CAccessor<CPCaricoAccessor>>& command, CPCaricoArray& records);
void CopyAttenuationRows(CCommand<CAccessor<CAttAccessor>>& command, CAttArray& records);
void CopyEuroventRows(CCommand<CAccessor<CEuroventAccessor>>& command, CEuroventArray& records);
/// @}
