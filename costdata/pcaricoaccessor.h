/**
 * @file pcaricoaccessor.h
 * @brief The rows of PERDITE DI CARICO VAR as its query reads them.
 */
#pragma once

#include "costdata/costtables.h"
#include "costdata/infopcarico.h"

/**
 * @brief Accessor of PERDITE DI CARICO VAR: one member and one status per column of VH_PCARICO_COLUMNS, in its
 *        order, and kQuery, which reads them.
 *
 * Used as CCommand<CAccessor<CPCaricoAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text), and CopyInto puts it into a record.
 */
class CPCaricoAccessor
{
    VH_COST_ACCESSOR(CPCaricoAccessor, InfoPCarico, VH_PCARICO_COLUMNS, kCostTables[ctPerditeDiCaricoVar].tableName)
};
