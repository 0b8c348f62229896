/**
 * @file infocomponentprice.h
 * @brief One row of COMPONENTI STRUTTURA, and the table's column list.
 */
#pragma once

#include "costdata/costcolumns.h"

/// The columns of COMPONENTI STRUTTURA in the order of its query: COLUMN(Name, Kind, SQL name,
/// workbook column, list column), as costcolumns.h describes.
#define VH_COMPONENT_PRICE_COLUMNS(COLUMN)                                                                             \
    COLUMN(CODICE, Text(31), "CODICE", 0, 0)                                                                           \
    COLUMN(CODARTICOLO, Text(31), "CODARTICOLO", 1, 1)                                                                 \
    COLUMN(TIPOCOMP, Int, "TIPOCOMP", 2, 2)                                                                            \
    COLUMN(PREZZO, Cy, "PREZZO", 3, 3)                                                                                 \
    COLUMN(PESO, Dbl, "PESO", 4, 4)

/**
 * @brief One row of COMPONENTI STRUTTURA in memory: plain value, fields named after the columns.
 *        Copies every field whole.
 */
class InfoComponentPrice
{
public:
    /// @brief Defaults: PREZZO -1.0001 (units -1 and ten-thousandths -1), PESO -1.0, empty texts.
    InfoComponentPrice() noexcept
    {
        PREZZO = -10001;
        PESO = -1.0;
    }

    VH_RECORD_COLUMNS(InfoComponentPrice, VH_COMPONENT_PRICE_COLUMNS)
    double PrezzoExcel = -1.0; ///< price read from an imported workbook
};
