/**
 * @file infoatt.h
 * @brief One row of ATTENUAZIONI_SEZ.
 */
#pragma once

#include <cstdint>

#include "costdata/fixedtext.h"

/**
 * @brief One row of ATTENUAZIONI_SEZ in memory: plain fixed-size value, fields named after the columns
 *        in their declared order. Copies every field whole.
 *        IDSEZIONE is a double here, an integer in the other machine tables.
 */
class InfoAtt
{
public:
    std::int32_t IDATT = 0; ///< column IDATT
    double IDSEZIONE = 0.0; ///< column IDSEZIONE
    double db63 = 0.0;      ///< column db63
    double db125 = 0.0;     ///< column db125
    double db250 = 0.0;     ///< column db250
    double db500 = 0.0;     ///< column db500
    double db1000 = 0.0;    ///< column db1000
    double db2000 = 0.0;    ///< column db2000
    double db4000 = 0.0;    ///< column db4000
    double db8000 = 0.0;    ///< column db8000
    CFixedText<50> DESCR;   ///< column DESCR
};
