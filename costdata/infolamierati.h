/**
 * @file infolamierati.h
 * @brief One row of LAMIERATI.
 */
#pragma once

#include <cstdint>

#include "costdata/fixedtext.h"

/**
 * @brief One row of LAMIERATI in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 */
class InfoLamierati
{
public:
    /// @brief Back to the defaults: numbers 0, texts empty.
    void Clear() { *this = InfoLamierati(); }

    double EXTRA = 0.0;             ///< column EXTRA
    std::int32_t REGOLAZIONE = 0;   ///< column REGOLAZIONE
    std::int32_t IDLAMIERA = 0;     ///< column IDLAMIERA
    std::int32_t IDSEZIONE = 0;     ///< column IDSEZIONE
    std::int32_t TIPO = 0;          ///< column TIPO
    std::int32_t IDMACCHINA = 0;    ///< column IDMACCHINA
    CFixedText<100> CODICE;         ///< column CODICE
    std::int32_t ORDER = 0;         ///< column ORDER
    CFixedText<100> L;              ///< column L
    CFixedText<100> H;              ///< column H
    CFixedText<100> P1;             ///< column P1
    CFixedText<100> P2;             ///< column P2
    CFixedText<100> P3;             ///< column P3
    CFixedText<100> P4;             ///< column P4
    CFixedText<100> H1;             ///< column H1
    CFixedText<100> H2;             ///< column H2
    CFixedText<100> H3;             ///< column H3
    CFixedText<100> H4;             ///< column H4
    CFixedText<100> H5;             ///< column H5
    CFixedText<100> SC1;            ///< column SC1
    CFixedText<100> SC2;            ///< column SC2
    CFixedText<100> SC3;            ///< column SC3
    CFixedText<100> SC4;            ///< column SC4
    CFixedText<100> SC5;            ///< column SC5
    CFixedText<100> SC6;            ///< column SC6
    CFixedText<100> SC7;            ///< column SC7
    CFixedText<100> SC8;            ///< column SC8
    CFixedText<100> QTA;            ///< column QTA
    CFixedText<100> MATER;          ///< column MATER
    CFixedText<50> SPESSORE;        ///< column SPESSORE
    CFixedText<100> CODPREZZO;      ///< column CODPREZZO
    std::int32_t IDDESCRDB = 0;     ///< column IDDESCRDB
    CFixedText<10> UM;              ///< column UM
    CFixedText<200> COND;           ///< column COND
    CFixedText<100> CODICEQUOTE;    ///< column CODICEQUOTE
    CFixedText<100> NOMELAMSALVATO; ///< column NOMELAMSALVATO
    CFixedText<100> NOMEDWG;        ///< column NOMEDWG
    CFixedText<100> NOMEBLOCCO;     ///< column NOMEBLOCCO
    CFixedText<100> VAL1;           ///< column VAL1
    CFixedText<100> VAL2;           ///< column VAL2
    CFixedText<100> VAL3;           ///< column VAL3
    CFixedText<100> VAL4;           ///< column VAL4
    CFixedText<255> VAL411;         ///< column VAL411
    CFixedText<255> DESCR;          ///< column DESCR
    CFixedText<100> RICARICO;       ///< column RICARICO
    CFixedText<100> TIPOLAMIERA;    ///< column TIPOLAMIERA
    CFixedText<255> LP;             ///< column LP
    CFixedText<200> COND1;          ///< column COND1
};
