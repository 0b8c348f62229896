/**
 * @file infoatt.h
 * @brief One row of ATTENUAZIONI_SEZ, and the table's column list.
 */
#pragma once

#include "costdata/costcolumns.h"

/// The columns of ATTENUAZIONI_SEZ in the order of its query: COLUMN(Name, Kind, SQL name, workbook
/// column, list column), as costcolumns.h describes.
/// IDSEZIONE is a double here.
#define VH_ATT_COLUMNS(COLUMN)                                                                                         \
    COLUMN(IDATT, Int, "IDATT", 0, 0)                                                                                  \
    COLUMN(IDSEZIONE, Dbl, "IDSEZIONE", 1, 1)                                                                          \
    COLUMN(db63, Dbl, "db63", 2, 2)                                                                                    \
    COLUMN(db125, Dbl, "db125", 3, 3)                                                                                  \
    COLUMN(db250, Dbl, "db250", 4, 4)                                                                                  \
    COLUMN(db500, Dbl, "db500", 5, 5)                                                                                  \
    COLUMN(db1000, Dbl, "db1000", 6, 6)                                                                                \
    COLUMN(db2000, Dbl, "db2000", 7, 7)                                                                                \
    COLUMN(db4000, Dbl, "db4000", 8, 8)                                                                                \
    COLUMN(db8000, Dbl, "db8000", 9, 9)                                                                                \
    COLUMN(DESCR, Text(50), "DESCR", 10, 10)

/**
 * @brief One row of ATTENUAZIONI_SEZ in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoAtt
{
public:
    VH_RECORD_COLUMNS(InfoAtt, VH_ATT_COLUMNS)
};
