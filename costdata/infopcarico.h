/**
 * @file infopcarico.h
 * @brief One row of PERDITE DI CARICO VAR.
 */
#pragma once

#include <cstdint>

#include "costdata/fixedtext.h"

/**
 * @brief One row of PERDITE DI CARICO VAR in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoPCarico
{
public:
    /// @brief Back to the defaults: numbers 0, texts empty.
    void Clear() { *this = InfoPCarico(); }

    std::int32_t IDSEZIONE = 0; ///< column IDSEZIONE
    std::int32_t C15 = 0;       ///< column [15]
    std::int32_t C20 = 0;       ///< column [20]
    std::int32_t C25 = 0;       ///< column [25]
    std::int32_t C30 = 0;       ///< column [30]
    std::int32_t C35 = 0;       ///< column [35]
    std::int32_t C40 = 0;       ///< column [40]
    std::int32_t C45 = 0;       ///< column [45]
    std::int32_t C50 = 0;       ///< column [50]
    std::int32_t C55 = 0;       ///< column [55]
    std::int32_t C60 = 0;       ///< column [60]
    std::int32_t C70 = 0;       ///< column [70]
    std::int32_t C80 = 0;       ///< column [80]
    std::int32_t C90 = 0;       ///< column [90]
    std::int32_t C100 = 0;      ///< column [100]
    CFixedText<100> DESCR;      ///< column DESCR
    std::int32_t IDSERIE = 0;   ///< column IDSERIE
};
