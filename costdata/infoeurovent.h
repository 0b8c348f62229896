/**
 * @file infoeurovent.h
 * @brief One row of CARATTERISTICHE_STRUTTURALI.
 */
#pragma once

#include <cstdint>

#include "costdata/fixedtext.h"

/**
 * @brief One row of CARATTERISTICHE_STRUTTURALI in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoEurovent
{
public:
    /// @brief Back to the defaults: numbers 0, texts empty.
    void Clear() { *this = InfoEurovent(); }

    std::int32_t IDCARATTSTRUT = 0;     ///< column IDCARATTSTRUT
    std::int32_t SERIEMAC = 0;          ///< column SERIEMAC
    std::int32_t ISOLANTE = 0;          ///< column ISOLANTE
    std::int32_t TIPOPROF = 0;          ///< column TIPOPROF
    std::int32_t TIPOPANN = 0;          ///< column TIPOPANN
    std::int32_t MATINT = 0;            ///< column MATINT
    std::int32_t MATEST = 0;            ///< column MATEST
    double LAMINT = 0.0;                ///< column LAMINT
    double LAMEST = 0.0;                ///< column LAMEST
    CFixedText<30> MODELBOX;            ///< column MODELBOX
    CFixedText<10> RESISTENZAMECCANICA; ///< column RESISTENZAMECCANICA
    CFixedText<10> TRAFILAMENTO400_MB;  ///< column TRAFILAMENTO400_MB
    CFixedText<10> TRAFILAMENTO700_MB;  ///< column TRAFILAMENTO700_MB
    CFixedText<10> FATTOREBYPASSFILTRI; ///< column FATTOREBYPASSFILTRI
    CFixedText<10> TRASMITTANZATERMICA; ///< column TRASMITTANZATERMICA
    CFixedText<10> TAGLIOTERMICO;       ///< column TAGLIOTERMICO
    CFixedText<10> TRAFILAMENTO400_RU;  ///< column TRAFILAMENTO400_RU
    CFixedText<10> TRAFILAMENTO700_RU;  ///< column TRAFILAMENTO700_RU
    CFixedText<255> DESCR_RIGA;         ///< column DESCR_RIGA
};
