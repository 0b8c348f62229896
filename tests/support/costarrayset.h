/**
 * @file costarrayset.h
 * @brief One record array of each cost table, as the workbook functions take them.
 */
#pragma once

#include "costdata/costarrays.h"

/// The nine record arrays, named as the tests and benchmarks pass them; a fixture derives from it
/// or a test holds one and fills the array it needs.
struct CCostArraySet
{
    CPriceArray prices;
    CComponentPriceArray components;
    CMixtureChambersPriceArray mixtures;
    CLamieratiArray lamierati;
    CForiArray fori;
    CLenSezioniArray len;
    CPCaricoArray pc;
    CAttArray att;
    CEuroventArray eurovent;
};
