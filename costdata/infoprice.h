/**
 * @file infoprice.h
 * @brief One row of PREZZI.
 */
#pragma once

#include <cstdint>

#include "core/coledatetime.h"
#include "costdata/fixedtext.h"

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

    std::int32_t IdPrezzo;     ///< column IdPrezzo
    std::int64_t Prezzo;       ///< column Prezzo, in ten-thousandths (OLE currency)
    CFixedText<50> CodInterno; ///< column CodInterno
    CFixedText<256> DESCR;     ///< column DESCR
    CFixedText<51> CODART;     ///< column CODART
    double PrezzoExcel;        ///< price read from an imported workbook; the PREZZI update writes it
    COleDateTime Data;         ///< column Data
};
