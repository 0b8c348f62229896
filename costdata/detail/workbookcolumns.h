/**
 * @file workbookcolumns.h
 * @brief The workbook column maps of the six machine tables, written once and walked by both
 *        the writer and the reader.
 *
 * Each Visit function calls, for every column of its table in column order, one of
 *   v.Int(column, int32 field), v.Dbl(column, double field), v.Text(column, text field).
 * The record is const for the writer and mutable for the reader.
 */
#pragma once

namespace vh::costdata::detail
{

/// LAMIERATI: 48 columns in an order of their own, not the record's.
template <class R, class V>
void VisitLamieratiColumns(R& r, V& v)
{
    v.Int(0, r.IDLAMIERA);
    v.Int(1, r.IDSEZIONE);
    v.Int(2, r.IDMACCHINA);
    v.Int(3, r.TIPO);
    v.Text(4, r.TIPOLAMIERA);
    v.Text(5, r.CODICE);
    v.Text(6, r.QTA);
    v.Text(7, r.MATER);
    v.Text(8, r.SPESSORE);
    v.Text(9, r.CODPREZZO);
    v.Text(10, r.DESCR);
    v.Int(11, r.IDDESCRDB);
    v.Text(12, r.UM);
    v.Text(13, r.COND);
    v.Text(14, r.COND1);
    v.Int(15, r.ORDER);
    v.Dbl(16, r.EXTRA);
    v.Int(17, r.REGOLAZIONE);
    v.Text(18, r.RICARICO);
    v.Text(19, r.CODICEQUOTE);
    v.Text(20, r.NOMELAMSALVATO);
    v.Text(21, r.NOMEDWG);
    v.Text(22, r.NOMEBLOCCO);
    v.Text(23, r.LP);
    v.Text(24, r.L);
    v.Text(25, r.H);
    v.Text(26, r.P1);
    v.Text(27, r.P2);
    v.Text(28, r.P3);
    v.Text(29, r.P4);
    v.Text(30, r.H1);
    v.Text(31, r.H2);
    v.Text(32, r.H3);
    v.Text(33, r.H4);
    v.Text(34, r.H5);
    v.Text(35, r.SC1);
    v.Text(36, r.SC2);
    v.Text(37, r.SC3);
    v.Text(38, r.SC4);
    v.Text(39, r.SC5);
    v.Text(40, r.SC6);
    v.Text(41, r.SC7);
    v.Text(42, r.SC8);
    v.Text(43, r.VAL1);
    v.Text(44, r.VAL2);
    v.Text(45, r.VAL3);
    v.Text(46, r.VAL4);
    v.Text(47, r.VAL411);
}

/// FORI PER LAMIERE: the 17 fields in their declared order.
template <class R, class V>
void VisitForiColumns(R& r, V& v)
{
    v.Int(0, r.IDFORO);
    v.Text(1, r.CODICELAM);
    v.Text(2, r.XFOROINIZ);
    v.Text(3, r.YFOROINIZ);
    v.Text(4, r.PASSO);
    v.Text(5, r.DIAMETRO);
    v.Int(6, r.DIREZIONE);
    v.Text(7, r.NUMERO);
    v.Text(8, r.XFOROFINE);
    v.Text(9, r.YFOROFINE);
    v.Int(10, r.TIPO);
    v.Text(11, r.DIAMETRO1);
    v.Text(12, r.COND);
    v.Int(13, r.RIFX);
    v.Int(14, r.RIFY);
    v.Text(15, r.DESCRIZIONE);
    v.Text(16, r.LENSMUSSO);
}

/// INFO LEN SEZIONI: 7 columns.
template <class R, class V>
void VisitLenSezioniColumns(R& r, V& v)
{
    v.Int(0, r.idLEN);
    v.Int(1, r.IDSEZIONE);
    v.Int(2, r.IDMACCHINA);
    v.Text(3, r.VAL);
    v.Text(4, r.COND);
    v.Int(5, r.order);
    v.Int(6, r.INCREMENTO);
}

/// PERDITE DI CARICO VAR: 17 columns.
template <class R, class V>
void VisitPressureDropColumns(R& r, V& v)
{
    v.Int(0, r.IDSEZIONE);
    v.Int(1, r.C15);
    v.Int(2, r.C20);
    v.Int(3, r.C25);
    v.Int(4, r.C30);
    v.Int(5, r.C35);
    v.Int(6, r.C40);
    v.Int(7, r.C45);
    v.Int(8, r.C50);
    v.Int(9, r.C55);
    v.Int(10, r.C60);
    v.Int(11, r.C70);
    v.Int(12, r.C80);
    v.Int(13, r.C90);
    v.Int(14, r.C100);
    v.Text(15, r.DESCR);
    v.Int(16, r.IDSERIE);
}

/// ATTENUAZIONI_SEZ: 11 columns; IDSEZIONE is a double here.
template <class R, class V>
void VisitAttenuationColumns(R& r, V& v)
{
    v.Int(0, r.IDATT);
    v.Dbl(1, r.IDSEZIONE);
    v.Dbl(2, r.db63);
    v.Dbl(3, r.db125);
    v.Dbl(4, r.db250);
    v.Dbl(5, r.db500);
    v.Dbl(6, r.db1000);
    v.Dbl(7, r.db2000);
    v.Dbl(8, r.db4000);
    v.Dbl(9, r.db8000);
    v.Text(10, r.DESCR);
}

/// CARATTERISTICHE_STRUTTURALI: the 19 fields in their declared order.
template <class R, class V>
void VisitEuroventColumns(R& r, V& v)
{
    v.Int(0, r.IDCARATTSTRUT);
    v.Int(1, r.SERIEMAC);
    v.Int(2, r.ISOLANTE);
    v.Int(3, r.TIPOPROF);
    v.Int(4, r.TIPOPANN);
    v.Int(5, r.MATINT);
    v.Int(6, r.MATEST);
    v.Dbl(7, r.LAMINT);
    v.Dbl(8, r.LAMEST);
    v.Text(9, r.MODELBOX);
    v.Text(10, r.RESISTENZAMECCANICA);
    v.Text(11, r.TRAFILAMENTO400_MB);
    v.Text(12, r.TRAFILAMENTO700_MB);
    v.Text(13, r.FATTOREBYPASSFILTRI);
    v.Text(14, r.TRASMITTANZATERMICA);
    v.Text(15, r.TAGLIOTERMICO);
    v.Text(16, r.TRAFILAMENTO400_RU);
    v.Text(17, r.TRAFILAMENTO700_RU);
    v.Text(18, r.DESCR_RIGA);
}

} // namespace vh::costdata::detail
