/**
 * @file infoeurovent.h
 * @brief One row of CARATTERISTICHE_STRUTTURALI, and the table's column list.
 */
#pragma once

#include "costdata/costcolumns.h"

/// The columns of CARATTERISTICHE_STRUTTURALI in the order of its query: COLUMN(Name, Kind, SQL name, workbook
/// column, list column), as costcolumns.h describes.
/// The description is kept to 100 characters.
#define VH_EUROVENT_COLUMNS(COLUMN)                                                                                    \
    COLUMN(IDCARATTSTRUT, Int, "IDCARATTSTRUT", 0, 0)                                                                  \
    COLUMN(SERIEMAC, Int, "SERIEMAC", 1, 1)                                                                            \
    COLUMN(ISOLANTE, Int, "ISOLANTE", 2, 2)                                                                            \
    COLUMN(TIPOPROF, Int, "TIPOPROF", 3, 3)                                                                            \
    COLUMN(TIPOPANN, Int, "TIPOPANN", 4, 4)                                                                            \
    COLUMN(MATINT, Int, "MATINT", 5, 5)                                                                                \
    COLUMN(MATEST, Int, "MATEST", 6, 6)                                                                                \
    COLUMN(LAMINT, Dbl, "LAMINT", 7, 7)                                                                                \
    COLUMN(LAMEST, Dbl, "LAMEST", 8, 8)                                                                                \
    COLUMN(MODELBOX, Text(30), "MODELBOX", 9, 9)                                                                       \
    COLUMN(RESISTENZAMECCANICA, Text(10), "RESISTENZAMECCANICA", 10, -1)                                               \
    COLUMN(TRAFILAMENTO400_MB, Text(10), "TRAFILAMENTO400_MB", 11, -1)                                                 \
    COLUMN(TRAFILAMENTO700_MB, Text(10), "TRAFILAMENTO700_MB", 12, -1)                                                 \
    COLUMN(FATTOREBYPASSFILTRI, Text(10), "FATTOREBYPASSFILTRI", 13, -1)                                               \
    COLUMN(TRASMITTANZATERMICA, Text(10), "TRASMITTANZATERMICA", 14, -1)                                               \
    COLUMN(TAGLIOTERMICO, Text(10), "TAGLIOTERMICO", 15, -1)                                                           \
    COLUMN(TRAFILAMENTO400_RU, Text(10), "TRAFILAMENTO400_RU", 16, -1)                                                 \
    COLUMN(TRAFILAMENTO700_RU, Text(10), "TRAFILAMENTO700_RU", 17, -1)                                                 \
    COLUMN(DESCR_RIGA, Text(255, 100), "DESCR_RIGA", 18, 10)

/**
 * @brief One row of CARATTERISTICHE_STRUTTURALI in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoEurovent
{
public:
    /// @brief Back to the defaults: numbers 0, texts empty.
    void Clear() { *this = InfoEurovent(); }

    VH_RECORD_COLUMNS(InfoEurovent, VH_EUROVENT_COLUMNS)
};
