/**
 * @file infofori.h
 * @brief One row of FORI PER LAMIERE.
 */
#pragma once

#include <cstdint>

#include "costdata/fixedtext.h"

/**
 * @brief One row of FORI PER LAMIERE in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoFori
{
public:
    /// @brief Back to the defaults: numbers 0, texts empty.
    void Clear() { *this = InfoFori(); }

    std::int32_t IDFORO = 0;     ///< column IDFORO
    CFixedText<100> CODICELAM;   ///< column CODICELAM
    CFixedText<100> XFOROINIZ;   ///< column XFOROINIZ
    CFixedText<100> YFOROINIZ;   ///< column YFOROINIZ
    CFixedText<100> PASSO;       ///< column PASSO
    CFixedText<50> DIAMETRO;     ///< column DIAMETRO
    std::int32_t DIREZIONE = 0;  ///< column DIREZIONE
    CFixedText<100> NUMERO;      ///< column NUMERO
    CFixedText<100> XFOROFINE;   ///< column XFOROFINE
    CFixedText<100> YFOROFINE;   ///< column YFOROFINE
    std::int32_t TIPO = 0;       ///< column TIPO
    CFixedText<100> DIAMETRO1;   ///< column DIAMETRO1
    CFixedText<150> COND;        ///< column COND
    std::int32_t RIFX = 0;       ///< column RIFX
    std::int32_t RIFY = 0;       ///< column RIFY
    CFixedText<250> DESCRIZIONE; ///< column DESCRIZIONE
    CFixedText<100> LENSMUSSO;   ///< column LENSMUSSO
};
