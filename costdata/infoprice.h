/**
 * @file infoprice.h
 * @brief One row of PREZZI, and the table's column list.
 */
#pragma once

#include "costdata/costcolumns.h"

/// The columns of PREZZI in the order of its query: COLUMN(Name, Kind, SQL name, workbook
/// column, list column), as costcolumns.h describes. CodInterno is read 256 wide although the
/// record keeps fewer characters; the description is kept to 254.
#define VH_PRICE_COLUMNS(COLUMN)                                                                                       \
    COLUMN(IdPrezzo, Int, "IdPrezzo", 0, 0)                                                                            \
    COLUMN(CodInterno, Text(50, 49, 256), "CodInterno", 1, 1)                                                          \
    COLUMN(Prezzo, Cy, "Prezzo", 3, 3)                                                                                 \
    COLUMN(Data, Date, "Data", 2, 2)                                                                                   \
    COLUMN(DESCR, Text(256, 254), "DESCR", 5, 5)                                                                       \
    COLUMN(CODART, Text(51), "CODART", 4, 4)

/**
 * @brief One row of PREZZI in memory: plain value, fields named after the columns.
 *
 * Copying keeps every field whole, CodInterno too: the price update finds its row by the internal
 * code, so a cut code would never reach the database again. The record is trivially copyable,
 * so an array appends and grows it as bytes.
 */
class InfoPrice
{
public:
    /// @brief Defaults: IdPrezzo -1, Prezzo -1.0001, PrezzoExcel 0.0, empty texts, Data now.
    InfoPrice() noexcept;

    /// @brief Back to the defaults; Data reads the clock again.
    void Clear() noexcept;

    VH_RECORD_COLUMNS(InfoPrice, VH_PRICE_COLUMNS)
    double PrezzoExcel = 0.0; ///< price read from an imported workbook; the PREZZI update writes it
};
