/**
 * @file attaccessor.h
 * @brief The rows of ATTENUAZIONI_SEZ as its query reads them.
 */
#pragma once

#include "costdata/costtables.h"
#include "costdata/infoatt.h"

/**
 * @brief Accessor of ATTENUAZIONI_SEZ: one member and one status per column of VH_ATT_COLUMNS, in its
 *        order, and kQuery, which reads them.
 *
 * Used as CCommand<CAccessor<CAttAccessor>>; after each move the members hold the row (a NULL column
 * reads as 0 or the empty text), and CopyInto puts it into a record.
 */
class CAttAccessor
{
    VH_COST_ACCESSOR(CAttAccessor, InfoAtt, VH_ATT_COLUMNS, kCostTables[ctAttenuazioniSez].tableName)
};
