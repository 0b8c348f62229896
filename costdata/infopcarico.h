/**
 * @file infopcarico.h
 * @brief One row of PERDITE DI CARICO VAR, and the table's column list.
 */
#pragma once

#include "costdata/costcolumns.h"

/// The columns of PERDITE DI CARICO VAR in the order of its query: COLUMN(Name, Kind, SQL name, workbook
/// column, list column), as costcolumns.h describes.
/// The fourteen pressure drops are the columns named after their air speed, [15] to [100].
#define VH_PCARICO_COLUMNS(COLUMN)                                                                                     \
    COLUMN(IDSEZIONE, Int, "IDSEZIONE", 0, 0)                                                                          \
    COLUMN(C15, Int, "[15]", 1, 1)                                                                                     \
    COLUMN(C20, Int, "[20]", 2, 2)                                                                                     \
    COLUMN(C25, Int, "[25]", 3, 3)                                                                                     \
    COLUMN(C30, Int, "[30]", 4, 4)                                                                                     \
    COLUMN(C35, Int, "[35]", 5, 5)                                                                                     \
    COLUMN(C40, Int, "[40]", 6, 6)                                                                                     \
    COLUMN(C45, Int, "[45]", 7, 7)                                                                                     \
    COLUMN(C50, Int, "[50]", 8, 8)                                                                                     \
    COLUMN(C55, Int, "[55]", 9, 9)                                                                                     \
    COLUMN(C60, Int, "[60]", 10, 10)                                                                                   \
    COLUMN(C70, Int, "[70]", 11, 11)                                                                                   \
    COLUMN(C80, Int, "[80]", 12, 12)                                                                                   \
    COLUMN(C90, Int, "[90]", 13, 13)                                                                                   \
    COLUMN(C100, Int, "[100]", 14, 14)                                                                                 \
    COLUMN(DESCR, Text(100), "DESCR", 15, 15)                                                                          \
    COLUMN(IDSERIE, Int, "IDSERIE", 16, 16)

/**
 * @brief One row of PERDITE DI CARICO VAR in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoPCarico
{
public:
    /// @brief Back to the defaults: numbers 0, texts empty.
    void Clear() { *this = InfoPCarico(); }

    VH_RECORD_COLUMNS(InfoPCarico, VH_PCARICO_COLUMNS)
};
