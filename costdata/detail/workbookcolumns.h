/**
 * @file workbookcolumns.h
 * @brief The workbook column maps of the six machine tables, written once and walked by the
 *        writer, the reader and the database update.
 *
 * VisitColumns, one overload per record type, calls, for every column of its workbook in column order, one of
 *   v.Int(column, name, int32 field), v.Dbl(column, name, double field),
 *   v.Text(column, name, text field),
 * where name is the field's column in the database table (as a statement names it). The record
 * is const for the writer and the database update, mutable for the reader.
 */
#pragma once

#include <concepts>
#include <type_traits>

#include "costdata/infoatt.h"
#include "costdata/infoeurovent.h"
#include "costdata/infofori.h"
#include "costdata/infolamierati.h"
#include "costdata/infolensezioni.h"
#include "costdata/infopcarico.h"

namespace vh::costdata::detail
{

/// LAMIERATI: 48 columns in an order of their own, not the record's.
template <class R, class V>
requires std::same_as<std::remove_const_t<R>, InfoLamierati>
void VisitColumns(R& r, V& v)
{
    v.Int(0, "IDLAMIERA", r.IDLAMIERA);
    v.Int(1, "IDSEZIONE", r.IDSEZIONE);
    v.Int(2, "IDMACCHINA", r.IDMACCHINA);
    v.Int(3, "TIPO", r.TIPO);
    v.Text(4, "TIPOLAMIERA", r.TIPOLAMIERA);
    v.Text(5, "CODICE", r.CODICE);
    v.Text(6, "QTA", r.QTA);
    v.Text(7, "MATER", r.MATER);
    v.Text(8, "SPESSORE", r.SPESSORE);
    v.Text(9, "CODPREZZO", r.CODPREZZO);
    v.Text(10, "DESCR", r.DESCR);
    v.Int(11, "IDDESCRDB", r.IDDESCRDB);
    v.Text(12, "UM", r.UM);
    v.Text(13, "COND", r.COND);
    v.Text(14, "COND1", r.COND1);
    v.Int(15, "[ORDER]", r.ORDER);
    v.Dbl(16, "EXTRA", r.EXTRA);
    v.Int(17, "REGOLAZIONE", r.REGOLAZIONE);
    v.Text(18, "RICARICO", r.RICARICO);
    v.Text(19, "CODICEQUOTE", r.CODICEQUOTE);
    v.Text(20, "NOMELAMSALVATO", r.NOMELAMSALVATO);
    v.Text(21, "NOMEDWG", r.NOMEDWG);
    v.Text(22, "NOMEBLOCCO", r.NOMEBLOCCO);
    v.Text(23, "LP", r.LP);
    v.Text(24, "L", r.L);
    v.Text(25, "H", r.H);
    v.Text(26, "P1", r.P1);
    v.Text(27, "P2", r.P2);
    v.Text(28, "P3", r.P3);
    v.Text(29, "P4", r.P4);
    v.Text(30, "H1", r.H1);
    v.Text(31, "H2", r.H2);
    v.Text(32, "H3", r.H3);
    v.Text(33, "H4", r.H4);
    v.Text(34, "H5", r.H5);
    v.Text(35, "SC1", r.SC1);
    v.Text(36, "SC2", r.SC2);
    v.Text(37, "SC3", r.SC3);
    v.Text(38, "SC4", r.SC4);
    v.Text(39, "SC5", r.SC5);
    v.Text(40, "SC6", r.SC6);
    v.Text(41, "SC7", r.SC7);
    v.Text(42, "SC8", r.SC8);
    v.Text(43, "VAL1", r.VAL1);
    v.Text(44, "VAL2", r.VAL2);
    v.Text(45, "VAL3", r.VAL3);
    v.Text(46, "VAL4", r.VAL4);
    v.Text(47, "VAL411", r.VAL411);
}

/// FORI PER LAMIERE: the 17 fields in their declared order.
template <class R, class V>
requires std::same_as<std::remove_const_t<R>, InfoFori>
void VisitColumns(R& r, V& v)
{
    v.Int(0, "IDFORO", r.IDFORO);
    v.Text(1, "CODICELAM", r.CODICELAM);
    v.Text(2, "XFOROINIZ", r.XFOROINIZ);
    v.Text(3, "YFOROINIZ", r.YFOROINIZ);
    v.Text(4, "PASSO", r.PASSO);
    v.Text(5, "DIAMETRO", r.DIAMETRO);
    v.Int(6, "DIREZIONE", r.DIREZIONE);
    v.Text(7, "NUMERO", r.NUMERO);
    v.Text(8, "XFOROFINE", r.XFOROFINE);
    v.Text(9, "YFOROFINE", r.YFOROFINE);
    v.Int(10, "TIPO", r.TIPO);
    v.Text(11, "DIAMETRO1", r.DIAMETRO1);
    v.Text(12, "COND", r.COND);
    v.Int(13, "RIFX", r.RIFX);
    v.Int(14, "RIFY", r.RIFY);
    v.Text(15, "DESCRIZIONE", r.DESCRIZIONE);
    v.Text(16, "LENSMUSSO", r.LENSMUSSO);
}

/// INFO LEN SEZIONI: 7 columns.
template <class R, class V>
requires std::same_as<std::remove_const_t<R>, InfoLenSezioni>
void VisitColumns(R& r, V& v)
{
    v.Int(0, "idLEN", r.idLEN);
    v.Int(1, "IDSEZIONE", r.IDSEZIONE);
    v.Int(2, "IDMACCHINA", r.IDMACCHINA);
    v.Text(3, "VAL", r.VAL);
    v.Text(4, "COND", r.COND);
    v.Int(5, "[order]", r.order);
    v.Int(6, "INCREMENTO", r.INCREMENTO);
}

/// PERDITE DI CARICO VAR: 17 columns; the fourteen pressure drops are the table columns named
/// after their air speed, [15] to [100], which the table's query reads them from.
template <class R, class V>
requires std::same_as<std::remove_const_t<R>, InfoPCarico>
void VisitColumns(R& r, V& v)
{
    v.Int(0, "IDSEZIONE", r.IDSEZIONE);
    v.Int(1, "[15]", r.C15);
    v.Int(2, "[20]", r.C20);
    v.Int(3, "[25]", r.C25);
    v.Int(4, "[30]", r.C30);
    v.Int(5, "[35]", r.C35);
    v.Int(6, "[40]", r.C40);
    v.Int(7, "[45]", r.C45);
    v.Int(8, "[50]", r.C50);
    v.Int(9, "[55]", r.C55);
    v.Int(10, "[60]", r.C60);
    v.Int(11, "[70]", r.C70);
    v.Int(12, "[80]", r.C80);
    v.Int(13, "[90]", r.C90);
    v.Int(14, "[100]", r.C100);
    v.Text(15, "DESCR", r.DESCR);
    v.Int(16, "IDSERIE", r.IDSERIE);
}

/// ATTENUAZIONI_SEZ: 11 columns; IDSEZIONE is a double here.
template <class R, class V>
requires std::same_as<std::remove_const_t<R>, InfoAtt>
void VisitColumns(R& r, V& v)
{
    v.Int(0, "IDATT", r.IDATT);
    v.Dbl(1, "IDSEZIONE", r.IDSEZIONE);
    v.Dbl(2, "db63", r.db63);
    v.Dbl(3, "db125", r.db125);
    v.Dbl(4, "db250", r.db250);
    v.Dbl(5, "db500", r.db500);
    v.Dbl(6, "db1000", r.db1000);
    v.Dbl(7, "db2000", r.db2000);
    v.Dbl(8, "db4000", r.db4000);
    v.Dbl(9, "db8000", r.db8000);
    v.Text(10, "DESCR", r.DESCR);
}

/// CARATTERISTICHE_STRUTTURALI: the 19 fields in their declared order.
template <class R, class V>
requires std::same_as<std::remove_const_t<R>, InfoEurovent>
void VisitColumns(R& r, V& v)
{
    v.Int(0, "IDCARATTSTRUT", r.IDCARATTSTRUT);
    v.Int(1, "SERIEMAC", r.SERIEMAC);
    v.Int(2, "ISOLANTE", r.ISOLANTE);
    v.Int(3, "TIPOPROF", r.TIPOPROF);
    v.Int(4, "TIPOPANN", r.TIPOPANN);
    v.Int(5, "MATINT", r.MATINT);
    v.Int(6, "MATEST", r.MATEST);
    v.Dbl(7, "LAMINT", r.LAMINT);
    v.Dbl(8, "LAMEST", r.LAMEST);
    v.Text(9, "MODELBOX", r.MODELBOX);
    v.Text(10, "RESISTENZAMECCANICA", r.RESISTENZAMECCANICA);
    v.Text(11, "TRAFILAMENTO400_MB", r.TRAFILAMENTO400_MB);
    v.Text(12, "TRAFILAMENTO700_MB", r.TRAFILAMENTO700_MB);
    v.Text(13, "FATTOREBYPASSFILTRI", r.FATTOREBYPASSFILTRI);
    v.Text(14, "TRASMITTANZATERMICA", r.TRASMITTANZATERMICA);
    v.Text(15, "TAGLIOTERMICO", r.TAGLIOTERMICO);
    v.Text(16, "TRAFILAMENTO400_RU", r.TRAFILAMENTO400_RU);
    v.Text(17, "TRAFILAMENTO700_RU", r.TRAFILAMENTO700_RU);
    v.Text(18, "DESCR_RIGA", r.DESCR_RIGA);
}

} // namespace vh::costdata::detail
