/**
 * @file infocomponentprice.h
 * @brief One row of COMPONENTI STRUTTURA.
 */
#pragma once

#include <cstdint>

#include "costdata/fixedtext.h"

/**
 * @brief One row of COMPONENTI STRUTTURA in memory: plain value, fields named after the columns.
 *        Copies every field whole.
 */
class InfoComponentPrice
{
public:
    CFixedText<31> CODICE;      ///< column CODICE
    CFixedText<31> CODARTICOLO; ///< column CODARTICOLO
    std::int32_t TIPOCOMP = 0;  ///< column TIPOCOMP
    /// column PREZZO, in ten-thousandths; default -1.0001 (units -1 and ten-thousandths -1)
    std::int64_t PREZZO = -10001;
    double PrezzoExcel = -1.0; ///< price read from an imported workbook
    double PESO = -1.0;        ///< column PESO
};
