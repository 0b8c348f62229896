/**
 * @file infofori.h
 * @brief One row of FORI PER LAMIERE, and the table's column list.
 */
#pragma once

#include "costdata/costcolumns.h"

/// The columns of FORI PER LAMIERE in the order of its query: COLUMN(Name, Kind, SQL name, workbook
/// column, list column), as costcolumns.h describes.
/// The number, the second diameter and the description are kept to 50 characters.
#define VH_FORI_COLUMNS(COLUMN)                                                                                        \
    COLUMN(IDFORO, Int, "IDFORO", 0, 0)                                                                                \
    COLUMN(CODICELAM, Text(100), "CODICELAM", 1, 1)                                                                    \
    COLUMN(XFOROINIZ, Text(100), "XFOROINIZ", 2, -1)                                                                   \
    COLUMN(YFOROINIZ, Text(100), "YFOROINIZ", 3, -1)                                                                   \
    COLUMN(PASSO, Text(100), "PASSO", 4, -1)                                                                           \
    COLUMN(DIAMETRO, Text(50), "DIAMETRO", 5, 4)                                                                       \
    COLUMN(DIREZIONE, Int, "DIREZIONE", 6, -1)                                                                         \
    COLUMN(NUMERO, Text(100, 50), "NUMERO", 7, 6)                                                                      \
    COLUMN(XFOROFINE, Text(100), "XFOROFINE", 8, -1)                                                                   \
    COLUMN(YFOROFINE, Text(100), "YFOROFINE", 9, -1)                                                                   \
    COLUMN(TIPO, Int, "TIPO", 10, -1)                                                                                  \
    COLUMN(DIAMETRO1, Text(100, 50), "DIAMETRO1", 11, 5)                                                               \
    COLUMN(COND, Text(150), "COND", 12, 3)                                                                             \
    COLUMN(RIFX, Int, "RIFX", 13, -1)                                                                                  \
    COLUMN(RIFY, Int, "RIFY", 14, -1)                                                                                  \
    COLUMN(DESCRIZIONE, Text(250, 50), "DESCRIZIONE", 15, 2)                                                           \
    COLUMN(LENSMUSSO, Text(100), "LENSMUSSO", 16, -1)

/**
 * @brief One row of FORI PER LAMIERE in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoFori
{
public:
    /// @brief Back to the defaults: numbers 0, texts empty.
    void Clear() { *this = InfoFori(); }

    VH_RECORD_COLUMNS(InfoFori, VH_FORI_COLUMNS)
};
