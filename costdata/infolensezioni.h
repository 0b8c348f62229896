/**
 * @file infolensezioni.h
 * @brief One row of INFO LEN SEZIONI.
 */
#pragma once

#include <cstdint>

#include "costdata/fixedtext.h"

/**
 * @brief One row of INFO LEN SEZIONI in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoLenSezioni
{
public:
    /// @brief Back to the defaults: numbers 0, texts empty.
    void Clear() { *this = InfoLenSezioni(); }

    std::int32_t idLEN = 0;      ///< column idLEN
    std::int32_t IDSEZIONE = 0;  ///< column IDSEZIONE
    std::int32_t IDMACCHINA = 0; ///< column IDMACCHINA
    CFixedText<255> VAL;         ///< column VAL
    CFixedText<255> COND;        ///< column COND
    std::int32_t order = 0;      ///< column order
    std::int32_t INCREMENTO = 0; ///< column INCREMENTO
};
