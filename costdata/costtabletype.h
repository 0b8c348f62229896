/**
 * @file costtabletype.h
 * @brief The nine cost tables, numbered as loaders, list view, workbooks and cloud slots use them.
 */
#pragma once

/**
 * @brief A cost table. The first three live in "Prezzi.mdb", the other six in "Macchine.mdb".
 *        A table's cloud slot is its value plus one (1 to 9); what else the system knows of each
 *        type is the table kCostTables (costdata/costtables.h).
 */
enum CostTableType : int
{
    ctPrezzi = 0,                     ///< PREZZI
    ctComponentiStruttura = 1,        ///< COMPONENTI STRUTTURA
    ctPrezziCameraDiMiscela = 2,      ///< PREZZI CAMERA DI MISCELA
    ctLamierati = 3,                  ///< LAMIERATI
    ctForiPerLamiere = 4,             ///< FORI PER LAMIERE
    ctInfoLenSezioni = 5,             ///< INFO LEN SEZIONI
    ctPerditeDiCaricoVar = 6,         ///< PERDITE DI CARICO VAR
    ctAttenuazioniSez = 7,            ///< ATTENUAZIONI_SEZ
    ctCaratteristicheStrutturali = 8, ///< CARATTERISTICHE_STRUTTURALI
};

/// Number of cost tables.
constexpr int kCostTableCount = 9;
