/**
 * @file costtables.h
 * @brief The table of the nine cost table types: what the system knows of each, in one place.
 *
 * Two faces:
 * - kCostTables: the fixed facts of each type (table name, template, id header, cloud slot and
 *   label, database file), indexed by CostTableType; CostTableOf() looks a type up, and
 *   CostDatabaseOf(), CostTablesOfDatabase() and IsPriceDatabasePath() answer which database
 *   holds which tables.
 * - VisitCostTable(): turns a type known only at run time into its compile-time traits
 *   (CostTableTraits: record class, array class, the array among CCostArrays), so that a per-type
 *   operation is one generic lambda instead of a switch. It holds the only switch on table types.
 *
 * A new per-type dispatch (a loader, a list column set, a label) is either a member of the facts
 * table or of the traits, or a generic lambda handed to VisitCostTable; never a new switch.
 */
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include <wx/string.h>

#include "costdata/costarrays.h"
#include "costdata/costtabletype.h"

/// The nine record arrays by reference, in the order the workbook operations take them.
struct CCostArrays
{
    CPriceArray& prices;
    CComponentPriceArray& componentPrices;
    CMixtureChambersPriceArray& mixtureChambersPrices;
    CLamieratiArray& lamierati;
    CForiArray& fori;
    CLenSezioniArray& lenSezioni;
    CPCaricoArray& pressureDrops;
    CAttArray& attenuations;
    CEuroventArray& eurovent;
};

/// The fixed facts of one table type.
struct CostTableInfo
{
    CostTableType type;
    const char* tableName;    ///< the table in SQL, and the stamp row's name (row 0, column 5)
    const char* templatePath; ///< the workbook template, relative to the current directory
    const char* idHeader;     ///< the header of row 1, column 0
    int cloudSlot;            ///< 1 to 9: the exchange slot and the upload workbook's number
    const char* cloudLabel;   ///< the exchange entity's `Tabella`
    const char* databaseFile; ///< the database that holds the table (`NomeDB`)
};

/// The file of the price database, which holds the first three types.
inline constexpr const char* kPriceDatabaseFile = "Prezzi.mdb";
/// The file of the machine database, which holds the other six.
inline constexpr const char* kMachineDatabaseFile = "Macchine.mdb";

/// The nine table types, indexed by CostTableType.
inline constexpr std::array<CostTableInfo, kCostTableCount> kCostTables = {{
    {ctPrezzi, "PREZZI", "./Excel/AHU_Costs_Template.xlsx", "IDTable", 1, "Prezzi", kPriceDatabaseFile},
    {ctComponentiStruttura, "COMPONENTI STRUTTURA", "./Excel/AHU_Component_Costs_Template.xlsx", "Code", 2,
     "Componenti Struttura", kPriceDatabaseFile},
    {ctPrezziCameraDiMiscela, "PREZZI CAMERA DI MISCELA", "./Excel/AHU_Mixture_Chambers_Costs_Template.xlsx",
     "ID Damper", 3, "Camere di miscela", kPriceDatabaseFile},
    {ctLamierati, "LAMIERATI", "./Excel/AHU_Lam_Template.xlsx", "ID LAMIERA", 4, "Metal sheet", kMachineDatabaseFile},
    {ctForiPerLamiere, "FORI PER LAMIERE", "./Excel/AHU_Fori_Template.xlsx", "ID FORO", 5, "Additional cutout",
     kMachineDatabaseFile},
    {ctInfoLenSezioni, "INFO LEN SEZIONI", "./Excel/AHU_Len_Template.xlsx", "ID LEN", 6, "Section length",
     kMachineDatabaseFile},
    {ctPerditeDiCaricoVar, "PERDITE DI CARICO VAR", "./Excel/AHU_Pc_Template.xlsx", "ID SEZIONE", 7, "Pressure drops",
     kMachineDatabaseFile},
    {ctAttenuazioniSez, "ATTENUAZIONI_SEZ", "./Excel/AHU_Att_Template.xlsx", "ID ATT", 8, "Attenuations",
     kMachineDatabaseFile},
    {ctCaratteristicheStrutturali, "CARATTERISTICHE_STRUTTURALI", "./Excel/AHU_MbEu_Template.xlsx", "IDCARATTSTRUT", 9,
     "Model box Eurovent", kMachineDatabaseFile},
}};

static_assert(
    [] {
        for (int i = 0; i < kCostTableCount; ++i)
            if (kCostTables[i].type != i || kCostTables[i].cloudSlot != i + 1)
                return false;
        return true;
    }(),
    "kCostTables is indexed by CostTableType; the cloud slot is the type plus one");

/// @return whether a number names one of the nine types
constexpr bool IsCostTableType(int type)
{
    return type >= 0 && type < kCostTableCount;
}

/// @return the facts of a type, or nullptr outside 0 to 8
constexpr const CostTableInfo* CostTableOf(int type)
{
    return IsCostTableType(type) ? &kCostTables[static_cast<std::size_t>(type)] : nullptr;
}

/**
 * @brief The database file that holds a table type.
 * @return kPriceDatabaseFile for 0 to 2, kMachineDatabaseFile for any other number (the
 *         commands take an unknown type for the machine database)
 */
constexpr const char* CostDatabaseOf(int type)
{
    return IsCostTableType(type) ? CostTableOf(type)->databaseFile : kMachineDatabaseFile;
}

/// @return whether a table type lives in the price database (0 to 2)
constexpr bool IsPriceTable(int type)
{
    return std::string_view(CostDatabaseOf(type)) == kPriceDatabaseFile;
}

/**
 * @brief The tables of a database, in type (and slot) order.
 * @param[in] databaseFile kPriceDatabaseFile; any other name stands for the machine database
 */
constexpr std::span<const CostTableInfo> CostTablesOfDatabase(std::string_view databaseFile)
{
    const std::string_view file = databaseFile == kPriceDatabaseFile ? kPriceDatabaseFile : kMachineDatabaseFile;
    std::size_t first = 0;
    while (first < kCostTables.size() && kCostTables[first].databaseFile != file)
        ++first;
    std::size_t end = first;
    while (end < kCostTables.size() && kCostTables[end].databaseFile == file)
        ++end;
    return {kCostTables.data() + first, end - first};
}

static_assert(CostTablesOfDatabase(kPriceDatabaseFile).size() == 3 &&
                  CostTablesOfDatabase(kMachineDatabaseFile).size() == 6,
              "each database's tables stand together in kCostTables");

/// @return whether a database path is signed in to as the price database: it holds "Prezzi"
///         (case-sensitive, anywhere); any other path is the machine database
inline bool IsPriceDatabasePath(const wxString& path)
{
    return path.Contains(wxS("Prezzi"));
}

/**
 * Compile-time facts of a type: its record and array classes, where its array sits among
 * CCostArrays, and its workbook operations: the workbook's template member and its writer and
 * reader, named here and taken from the workbook class W where they are used
 * (`(workbook.*Traits::template write<CCostWorkbook>)(...)`).
 */
template <CostTableType T>
struct CostTableTraits;

#define VH_COST_TABLE_TRAITS(TYPE, RECORD, ARRAY, MEMBER, TEMPLATE, OPERATIONS)                                        \
    template <>                                                                                                        \
    struct CostTableTraits<TYPE>                                                                                       \
    {                                                                                                                  \
        static constexpr CostTableType type = TYPE;                                                                    \
        using Record = RECORD;                                                                                         \
        using Array = ARRAY;                                                                                           \
        static Array& ArrayOf(const CCostArrays& arrays) { return arrays.MEMBER; }                                     \
        static constexpr const CostTableInfo& Info() { return kCostTables[TYPE]; }                                     \
        template <class W>                                                                                             \
        static constexpr auto templatePath = &W::m_str##TEMPLATE##Template;                                            \
        template <class W>                                                                                             \
        static constexpr auto write = &W::Write##OPERATIONS;                                                           \
        template <class W>                                                                                             \
        static constexpr auto read = &W::Read##OPERATIONS;                                                             \
    };

VH_COST_TABLE_TRAITS(ctPrezzi, InfoPrice, CPriceArray, prices, Price, Prices)
VH_COST_TABLE_TRAITS(ctComponentiStruttura, InfoComponentPrice, CComponentPriceArray, componentPrices, Component,
                     ComponentPrices)
VH_COST_TABLE_TRAITS(ctPrezziCameraDiMiscela, InfoMixtureChambersPrice, CMixtureChambersPriceArray,
                     mixtureChambersPrices, Mixture, MixtureChambersPrices)
VH_COST_TABLE_TRAITS(ctLamierati, InfoLamierati, CLamieratiArray, lamierati, Lamierati, Lamierati)
VH_COST_TABLE_TRAITS(ctForiPerLamiere, InfoFori, CForiArray, fori, Fori, Fori)
VH_COST_TABLE_TRAITS(ctInfoLenSezioni, InfoLenSezioni, CLenSezioniArray, lenSezioni, LenSezioni, LenSezioni)
VH_COST_TABLE_TRAITS(ctPerditeDiCaricoVar, InfoPCarico, CPCaricoArray, pressureDrops, PCarico, PressureDrops)
VH_COST_TABLE_TRAITS(ctAttenuazioniSez, InfoAtt, CAttArray, attenuations, Att, Attenuations)
VH_COST_TABLE_TRAITS(ctCaratteristicheStrutturali, InfoEurovent, CEuroventArray, eurovent, Eurovent, Eurovent)
#undef VH_COST_TABLE_TRAITS

/**
 * @brief Calls @p visit with the traits of a type: visit(CostTableTraits<T>{}).
 * @param[in] type the type; outside 0 to 8 @p outside is called instead
 * @return what @p visit (or @p outside) returns; both must return the same type
 */
template <class Visit, class Outside>
decltype(auto) VisitCostTable(int type, Visit&& visit, Outside&& outside)
{
    switch (type)
    {
    case ctPrezzi:
        return visit(CostTableTraits<ctPrezzi>{});
    case ctComponentiStruttura:
        return visit(CostTableTraits<ctComponentiStruttura>{});
    case ctPrezziCameraDiMiscela:
        return visit(CostTableTraits<ctPrezziCameraDiMiscela>{});
    case ctLamierati:
        return visit(CostTableTraits<ctLamierati>{});
    case ctForiPerLamiere:
        return visit(CostTableTraits<ctForiPerLamiere>{});
    case ctInfoLenSezioni:
        return visit(CostTableTraits<ctInfoLenSezioni>{});
    case ctPerditeDiCaricoVar:
        return visit(CostTableTraits<ctPerditeDiCaricoVar>{});
    case ctAttenuazioniSez:
        return visit(CostTableTraits<ctAttenuazioniSez>{});
    case ctCaratteristicheStrutturali:
        return visit(CostTableTraits<ctCaratteristicheStrutturali>{});
    default:
        return outside();
    }
}

/// @brief Calls @p visit with the traits of each of the nine types, in type order.
template <class Visit>
void ForEachCostTable(Visit&& visit)
{
    for (int type = 0; type < kCostTableCount; ++type)
        VisitCostTable(type, visit, [] {});
}

/// @return how many records the array of a type holds; 0 for a number outside 0 to 8
inline std::ptrdiff_t CostTableSize(int type, const CCostArrays& arrays)
{
    return VisitCostTable(
        type, [&](auto table) -> std::ptrdiff_t { return decltype(table)::ArrayOf(arrays).GetSize(); },
        []() -> std::ptrdiff_t { return 0; });
}
