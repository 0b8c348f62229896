/**
 * @file infolensezioni.h
 * @brief One row of INFO LEN SEZIONI, and the table's column list.
 */
#pragma once

#include "costdata/costcolumns.h"

/// The columns of INFO LEN SEZIONI in the order of its query: COLUMN(Name, Kind, SQL name, workbook
/// column, list column), as costcolumns.h describes.
/// The value and the condition are kept to 100 characters.
#define VH_LENSEZIONI_COLUMNS(COLUMN)                                                                                  \
    COLUMN(idLEN, Int, "idLEN", 0, 0)                                                                                  \
    COLUMN(IDSEZIONE, Int, "IDSEZIONE", 1, 1)                                                                          \
    COLUMN(IDMACCHINA, Int, "IDMACCHINA", 2, 2)                                                                        \
    COLUMN(VAL, Text(255, 100), "VAL", 3, 3)                                                                           \
    COLUMN(COND, Text(255, 100), "COND", 4, 4)                                                                         \
    COLUMN(order, Int, "[order]", 5, 5)                                                                                \
    COLUMN(INCREMENTO, Int, "INCREMENTO", 6, 6)

/**
 * @brief One row of INFO LEN SEZIONI in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoLenSezioni
{
public:
    /// @brief Back to the defaults: numbers 0, texts empty.
    void Clear() { *this = InfoLenSezioni(); }

    VH_RECORD_COLUMNS(InfoLenSezioni, VH_LENSEZIONI_COLUMNS)
};
