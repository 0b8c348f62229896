/**
 * @file infolamierati.h
 * @brief One row of LAMIERATI, and the table's column list.
 */
#pragma once

#include "costdata/costcolumns.h"

/// The columns of LAMIERATI in the order of its query: COLUMN(Name, Kind, SQL name, workbook
/// column, list column), as costcolumns.h describes.
/// The workbook has an order of its own.
#define VH_LAMIERATI_COLUMNS(COLUMN)                                                                                   \
    COLUMN(EXTRA, Dbl, "EXTRA", 16, -1)                                                                                \
    COLUMN(REGOLAZIONE, Int, "REGOLAZIONE", 17, -1)                                                                    \
    COLUMN(IDLAMIERA, Int, "IDLAMIERA", 0, 0)                                                                          \
    COLUMN(IDSEZIONE, Int, "IDSEZIONE", 1, 1)                                                                          \
    COLUMN(TIPO, Int, "TIPO", 3, -1)                                                                                   \
    COLUMN(IDMACCHINA, Int, "IDMACCHINA", 2, -1)                                                                       \
    COLUMN(CODICE, Text(100), "CODICE", 5, 2)                                                                          \
    COLUMN(ORDER, Int, "[ORDER]", 15, -1)                                                                              \
    COLUMN(L, Text(100), "L", 24, -1)                                                                                  \
    COLUMN(H, Text(100), "H", 25, -1)                                                                                  \
    COLUMN(P1, Text(100), "P1", 26, -1)                                                                                \
    COLUMN(P2, Text(100), "P2", 27, -1)                                                                                \
    COLUMN(P3, Text(100), "P3", 28, -1)                                                                                \
    COLUMN(P4, Text(100), "P4", 29, -1)                                                                                \
    COLUMN(H1, Text(100), "H1", 30, -1)                                                                                \
    COLUMN(H2, Text(100), "H2", 31, -1)                                                                                \
    COLUMN(H3, Text(100), "H3", 32, -1)                                                                                \
    COLUMN(H4, Text(100), "H4", 33, -1)                                                                                \
    COLUMN(H5, Text(100), "H5", 34, -1)                                                                                \
    COLUMN(SC1, Text(100), "SC1", 35, -1)                                                                              \
    COLUMN(SC2, Text(100), "SC2", 36, -1)                                                                              \
    COLUMN(SC3, Text(100), "SC3", 37, -1)                                                                              \
    COLUMN(SC4, Text(100), "SC4", 38, -1)                                                                              \
    COLUMN(SC5, Text(100), "SC5", 39, -1)                                                                              \
    COLUMN(SC6, Text(100), "SC6", 40, -1)                                                                              \
    COLUMN(SC7, Text(100), "SC7", 41, -1)                                                                              \
    COLUMN(SC8, Text(100), "SC8", 42, -1)                                                                              \
    COLUMN(QTA, Text(100), "QTA", 6, 5)                                                                                \
    COLUMN(MATER, Text(100), "MATER", 7, -1)                                                                           \
    COLUMN(SPESSORE, Text(50), "SPESSORE", 8, -1)                                                                      \
    COLUMN(CODPREZZO, Text(100), "CODPREZZO", 9, 3)                                                                    \
    COLUMN(IDDESCRDB, Int, "IDDESCRDB", 11, -1)                                                                        \
    COLUMN(UM, Text(10), "UM", 12, -1)                                                                                 \
    COLUMN(COND, Text(200), "COND", 13, 6)                                                                             \
    COLUMN(CODICEQUOTE, Text(100), "CODICEQUOTE", 19, -1)                                                              \
    COLUMN(NOMELAMSALVATO, Text(100), "NOMELAMSALVATO", 20, -1)                                                        \
    COLUMN(NOMEDWG, Text(100), "NOMEDWG", 21, -1)                                                                      \
    COLUMN(NOMEBLOCCO, Text(100), "NOMEBLOCCO", 22, -1)                                                                \
    COLUMN(VAL1, Text(100), "VAL1", 43, -1)                                                                            \
    COLUMN(VAL2, Text(100), "VAL2", 44, -1)                                                                            \
    COLUMN(VAL3, Text(100), "VAL3", 45, -1)                                                                            \
    COLUMN(VAL4, Text(100), "VAL4", 46, -1)                                                                            \
    COLUMN(VAL411, Text(255), "VAL411", 47, -1)                                                                        \
    COLUMN(DESCR, Text(255), "DESCR", 10, 4)                                                                           \
    COLUMN(RICARICO, Text(100), "RICARICO", 18, -1)                                                                    \
    COLUMN(TIPOLAMIERA, Text(100), "TIPOLAMIERA", 4, -1)                                                               \
    COLUMN(LP, Text(255), "LP", 23, -1)                                                                                \
    COLUMN(COND1, Text(200), "COND1", 14, 7)

/**
 * @brief One row of LAMIERATI in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoLamierati
{
public:
    /// @brief Back to the defaults: numbers 0, texts empty.
    void Clear() { *this = InfoLamierati(); }

    // Fields follow the query order, which starts with EXTRA and REGOLAZIONE. The workbook order
    // is different: IDLAMIERA, the third field, is workbook column 0. The 48 columns map one to
    // one onto workbook columns 0 to 47. Only eight columns have a list position: IDLAMIERA 0,
    // IDSEZIONE 1, CODICE 2, CODPREZZO 3, DESCR 4, QTA 5, COND 6 and COND1 7. The accessor's
    // members follow this same list, so moving an entry changes both the record and the query.
    // ORDER is written bracketed because it is an SQL keyword.
    VH_RECORD_COLUMNS(InfoLamierati, VH_LAMIERATI_COLUMNS)
};
