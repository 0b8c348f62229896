/**
 * @file costarrays.h
 * @brief The record arrays, one per cost table, in the order the workbook functions take them.
 *
 * Each is the growable array over its record with a constant reference as argument type. The
 * main dialog owns one of each; loaders and the workbook reader fill them, the list view, the
 * workbook writer and the update statements read them.
 */
#pragma once

#include <type_traits>

#include "core/carray.h"
#include "costdata/infoatt.h"
#include "costdata/infocomponentprice.h"
#include "costdata/infoeurovent.h"
#include "costdata/infofori.h"
#include "costdata/infolamierati.h"
#include "costdata/infolensezioni.h"
#include "costdata/infomixturechambersprice.h"
#include "costdata/infopcarico.h"
#include "costdata/infoprice.h"

// The fixed-size records must move with their block as bytes, so that a large table grows
// without holding two copies of itself.
static_assert(std::is_trivially_copyable_v<InfoPrice> && std::is_nothrow_default_constructible_v<InfoPrice>);
static_assert(std::is_trivially_copyable_v<InfoLamierati> && std::is_nothrow_default_constructible_v<InfoLamierati>);

// An appended record is made as a copy of the argument: every field is copied, so the defaults
// that a default construction would write first (InfoPrice's reading the clock) are never seen.
template <>
struct CArrayAddCopies<InfoPrice> : std::true_type
{
};
template <>
struct CArrayAddCopies<InfoComponentPrice> : std::true_type
{
};
template <>
struct CArrayAddCopies<InfoLamierati> : std::true_type
{
};
template <>
struct CArrayAddCopies<InfoFori> : std::true_type
{
};
template <>
struct CArrayAddCopies<InfoLenSezioni> : std::true_type
{
};
template <>
struct CArrayAddCopies<InfoPCarico> : std::true_type
{
};
template <>
struct CArrayAddCopies<InfoAtt> : std::true_type
{
};
template <>
struct CArrayAddCopies<InfoEurovent> : std::true_type
{
};

/// Rows of PREZZI.
typedef CArray<InfoPrice, const InfoPrice&> CPriceArray;
/// Rows of COMPONENTI STRUTTURA.
typedef CArray<InfoComponentPrice, const InfoComponentPrice&> CComponentPriceArray;
/// Rows of PREZZI CAMERA DI MISCELA.
typedef CArray<InfoMixtureChambersPrice, const InfoMixtureChambersPrice&> CMixtureChambersPriceArray;
/// Rows of LAMIERATI.
typedef CArray<InfoLamierati, const InfoLamierati&> CLamieratiArray;
/// Rows of FORI PER LAMIERE.
typedef CArray<InfoFori, const InfoFori&> CForiArray;
/// Rows of INFO LEN SEZIONI.
typedef CArray<InfoLenSezioni, const InfoLenSezioni&> CLenSezioniArray;
/// Rows of PERDITE DI CARICO VAR.
typedef CArray<InfoPCarico, const InfoPCarico&> CPCaricoArray;
/// Rows of ATTENUAZIONI_SEZ.
typedef CArray<InfoAtt, const InfoAtt&> CAttArray;
/// Rows of CARATTERISTICHE_STRUTTURALI.
typedef CArray<InfoEurovent, const InfoEurovent&> CEuroventArray;
