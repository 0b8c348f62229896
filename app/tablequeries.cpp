/*
 * Builds the SQL text of the price queries and copies the rows of OLE DB commands into the
 * program's record arrays. The Build functions start from an accessor's query, or a fixed SELECT
 * on the mixture-chamber price table, and append a WHERE condition for each filter that is not -1.
 * ConvertPriceCategories rebases category numbers according to the first category. Most Copy
 * functions go through CopyRows with a lambda that fills one record per row from the accessor's
 * bound fields. The mixture-chamber prices instead use a dynamic accessor and read columns by
 * ordinal. Each copy empties its array first, and when a move fails before the end it throws with
 * the array empty.
 */
#include "app/tablequeries.h"

#include <cstdint>
#include <stdexcept>

namespace
{
/// True while a move left the command on a row (a row with a column in error still counts).
bool OnRow(HRESULT hr)
{
    // DB_S_ENDOFROWSET is a success code, so it is excluded by hand; any other success, warnings
    // included, keeps the loop on the row.
    return SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET;
}

/**
 * A move that failed is not the end of the rows: a table read in part must never pass for the
 * whole table (it would be exported or uploaded short), so the array is emptied and the loader's
 * exception path reports it.
 */
template <class TArray>
void ThrowIfReadFailed(HRESULT hr, TArray& records)
{
    if (SUCCEEDED(hr))
        return;
    records.RemoveAll();
    throw std::runtime_error("the rows of the table could not be read to the end");
}

/**
 * The common loop of the row copies: empty, first row, one record per row. Each element is
 * appended as a copy of a record with its defaults and then filled in place: every copy below
 * sets the same fields on every row, unconditionally, and applies what the record's copy does
 * (the copy of a fresh record, or a Clear(), once filled, is the one Add of the filled record
 * gives), so the record is written once, where it stays.
 */
template <class TRecord, class TCommand, class TArray, class TCopy>
void CopyRows(TCommand& command, TArray& records, TCopy copyRow)
{
    records.RemoveAll();
    // Made once; each Add appends a copy of it, so every element starts from the same defaults.
    const TRecord defaults{};
    HRESULT hr = command.MoveFirst();
    for (; OnRow(hr); hr = command.MoveNext())
    {
        const std::ptrdiff_t index = records.Add(defaults);
        // The element is reached through its index right after its Add and is filled before the
        // next Add.
        copyRow(records.GetData()[index]);
    }
    // An empty table ends with MoveFirst returning DB_S_ENDOFROWSET: no row, no throw, and an
    // empty array.
    ThrowIfReadFailed(hr, records);
}

/// Copies a text that the accessor read into its buffer into a field of a new element, empty
/// as in the record's defaults.
template <std::size_t N, std::size_t M>
void CopyText(CFixedText<N>& field, const char16_t (&buffer)[M], std::size_t maxLength = N - 1)
{
    // maxLength is N - 1 unless a caller passes a shorter cap, as the price description's 254
    // does.
    field.FillEmpty(buffer, maxLength);
}

/// A column of the dynamic accessor as a 4-byte integer, whatever type the file declared.
std::int32_t ReadInt32(const CDynamicAccessor& accessor, DBORDINAL ordinal)
{
    DBTYPE type = DBTYPE_I4;
    accessor.GetColumnType(ordinal, &type);
    if (type == DBTYPE_R8)
    {
        double value = 0;
        accessor.GetValue(ordinal, &value);
        // A double is cut toward zero: 12.9 gives 12 and -12.9 gives -12.
        return static_cast<std::int32_t>(value);
    }
    if (type == DBTYPE_I2)
    {
        std::int16_t value = 0;
        accessor.GetValue(ordinal, &value);
        // Widened with its sign, so -5 stays -5.
        return value;
    }
    // Any declared type other than R8 and I2 is read as a 4-byte integer.
    std::int32_t value = 0;
    accessor.GetValue(ordinal, &value);
    return value;
}

/// A column of the dynamic accessor as a double, whatever type the file declared.
double ReadDouble(const CDynamicAccessor& accessor, DBORDINAL ordinal)
{
    DBTYPE type = DBTYPE_R8;
    accessor.GetColumnType(ordinal, &type);
    if (type == DBTYPE_I4 || type == DBTYPE_I2)
        return ReadInt32(accessor, ordinal);
    if (type == DBTYPE_CY)
    {
        std::int64_t value = 0;
        accessor.GetValue(ordinal, &value);
        // DBTYPE_CY is a 64-bit integer counting ten-thousandths, so 123456 gives 12.3456.
        return static_cast<double>(value) / 10000.0;
    }
    double value = 0;
    accessor.GetValue(ordinal, &value);
    return value;
}
} // namespace

// Returns 1 for the component category, 2 for the mixture category and 0 otherwise, rebasing
// category2 and category3 in place. For any other category both are left as they are.
int ConvertPriceCategories(int category1, int& category2, int& category3)
{
    if (category1 == kComponentCategory)
    {
        // Example: category2 1005 becomes 5.
        category2 -= 1000;
        return 1;
    }
    if (category1 == kMixtureCategory)
    {
        // Only a set category2 from 2000 to 2999 is rebased, so 2003 becomes 3; any other value
        // stays.
        if (category2 != -1 && category2 >= 2000 && category2 <= 2999)
            category2 -= 2000;
        // Uses category2 after its rebasing, so the order counts: with category2 2003, now 3,
        // category3 4005 becomes 4005 - 3000 - 999 = 6. A category3 from 0 to 999 is kept.
        if (category3 != -1 && (category3 >= 1000 || category3 < 0))
            category3 = category3 - category2 * 1000 - 999;
        return 2;
    }
    return 0;
}

wxString BuildPricesQueryText(bool unfiltered, int category1, int category2, int category3)
{
    wxString query(CPriceAccessor::kQuery);
    if (unfiltered)
        return query;
    query += wxString::Format(wxS(" WHERE CATEGORIA1 = %d"), category1);
    // category3 filters only under a set category2, and -1 means no filter. Example: 5, 7, -1
    // gives WHERE CATEGORIA1 = 5 AND CATEGORIA2 = 7.
    if (category2 != -1)
    {
        query += wxString::Format(wxS(" AND CATEGORIA2 = %d"), category2);
        if (category3 != -1)
            query += wxString::Format(wxS(" AND CATEGORIA3 = %d"), category3);
    }
    return query;
}

wxString BuildComponentPricesQueryText(bool unfiltered, bool category2Selected, int tipoComp)
{
    wxString query(CComponentPriceAccessor::kQuery);
    // TIPOCOMP filters only when the query is filtered and a second category is selected;
    // otherwise every component price comes back.
    if (!unfiltered && category2Selected)
        query += wxString::Format(wxS(" WHERE TIPOCOMP = %d"), tipoComp);
    return query;
}

wxString BuildMixtureChambersPricesQueryText(bool unfiltered, int idListino, int mat)
{
    wxString query(wxS("SELECT * FROM [PREZZI CAMERA DI MISCELA]"));
    // Without a price list (-1) the whole table comes back, even if mat is set; mat narrows only a
    // chosen list.
    if (unfiltered || idListino == -1)
        return query;
    query += wxString::Format(wxS(" WHERE ([PREZZI CAMERA DI MISCELA].[IDLISTINO] = %d)"), idListino);
    if (mat != -1)
        query += wxString::Format(wxS(" AND ([PREZZI CAMERA DI MISCELA].[MAT] = %d)"), mat);
    return query;
}

void CopyPriceRows(CCommand<CAccessor<CPriceAccessor>>& command, CPriceArray& records)
{
    CopyRows<InfoPrice>(command, records, [&](InfoPrice& record) {
        record.IdPrezzo = command.m_IdPrezzo;
        // The codes are kept whole (all their fields hold): the import finds a price row by its
        // internal code, and an export of a shortened article code would write it back shortened.
        CopyText(record.CodInterno, command.m_CodInterno);
        record.Prezzo = command.m_Prezzo;
        record.Data = COleDateTime(command.m_Data);
        // The description is capped at 254 characters rather than at the field's default.
        CopyText(record.DESCR, command.m_DESCR, 254);
        CopyText(record.CODART, command.m_CODART);
    });
}

void CopyComponentPriceRows(CCommand<CAccessor<CComponentPriceAccessor>>& command, CComponentPriceArray& records)
{
    CopyRows<InfoComponentPrice>(command, records, [&](InfoComponentPrice& record) {
        // The two codes use Assign with no cap, unlike the capped Assign calls of the other
        // copies.
        record.CODICE.Assign(command.m_CODICE);
        record.CODARTICOLO.Assign(command.m_CODARTICOLO);
        record.TIPOCOMP = command.m_TIPOCOMP;
        record.PREZZO = command.m_PREZZO;
        record.PESO = command.m_PESO;
    });
}

int CopyMixtureChambersPriceRows(CCommand<CDynamicAccessor>& command, CMixtureChambersPriceArray& records)
{
    records.RemoveAll();
    HRESULT hr = command.MoveFirst();
    const DBORDINAL columns = command.GetColumnCount();
    // Taken after MoveFirst. A table with no more columns than the leading ones gives a count of
    // zero or below, and its rows then get empty price lists.
    const int priceColumns = static_cast<int>(columns) - kMixtureLeadingColumns;
    for (; OnRow(hr); hr = command.MoveNext())
    {
        // Unlike CopyRows, each record is built locally and then added as a copy.
        InfoMixtureChambersPrice record;
        record.Prices.assign(priceColumns > 0 ? priceColumns : 0, -1.0);
        if (columns >= 1)
            record.IdSerranda = ReadInt32(command, 1);
        if (columns >= 4)
            record.Height = ReadInt32(command, 4);
        for (int i = 0; i < priceColumns; ++i)
            record.Prices[i] = ReadDouble(command, static_cast<DBORDINAL>(i) + 5);
        records.Add(record);
    }
    ThrowIfReadFailed(hr, records);
    return priceColumns;
}

void CopyLamieratiRows(CCommand<CAccessor<CLamieratiAccessor>>& command, CLamieratiArray& records)
{
    CopyRows<InfoLamierati>(command, records, [&](InfoLamierati& record) {
        // Numbers are copied as they are, and every text goes through CopyText with its field's
        // default cap.
        record.EXTRA = command.m_EXTRA;
        record.REGOLAZIONE = command.m_REGOLAZIONE;
        record.IDLAMIERA = command.m_IDLAMIERA;
        record.IDSEZIONE = command.m_IDSEZIONE;
        record.TIPO = command.m_TIPO;
        record.IDMACCHINA = command.m_IDMACCHINA;
        record.ORDER = command.m_ORDER;
        record.IDDESCRDB = command.m_IDDESCRDB;
        CopyText(record.CODICE, command.m_CODICE);
        CopyText(record.L, command.m_L);
        CopyText(record.H, command.m_H);
        CopyText(record.P1, command.m_P1);
        CopyText(record.P2, command.m_P2);
        CopyText(record.P3, command.m_P3);
        CopyText(record.P4, command.m_P4);
        CopyText(record.H1, command.m_H1);
        CopyText(record.H2, command.m_H2);
        CopyText(record.H3, command.m_H3);
        CopyText(record.H4, command.m_H4);
        CopyText(record.H5, command.m_H5);
        CopyText(record.SC1, command.m_SC1);
        CopyText(record.SC2, command.m_SC2);
        CopyText(record.SC3, command.m_SC3);
        CopyText(record.SC4, command.m_SC4);
        CopyText(record.SC5, command.m_SC5);
        CopyText(record.SC6, command.m_SC6);
        CopyText(record.SC7, command.m_SC7);
        CopyText(record.SC8, command.m_SC8);
        CopyText(record.QTA, command.m_QTA);
        CopyText(record.MATER, command.m_MATER);
        CopyText(record.SPESSORE, command.m_SPESSORE);
        CopyText(record.CODPREZZO, command.m_CODPREZZO);
        CopyText(record.UM, command.m_UM);
        CopyText(record.COND, command.m_COND);
        CopyText(record.CODICEQUOTE, command.m_CODICEQUOTE);
        CopyText(record.NOMELAMSALVATO, command.m_NOMELAMSALVATO);
        CopyText(record.NOMEDWG, command.m_NOMEDWG);
        CopyText(record.NOMEBLOCCO, command.m_NOMEBLOCCO);
        CopyText(record.VAL1, command.m_VAL1);
        CopyText(record.VAL2, command.m_VAL2);
        CopyText(record.VAL3, command.m_VAL3);
        CopyText(record.VAL4, command.m_VAL4);
        CopyText(record.VAL411, command.m_VAL411);
        CopyText(record.DESCR, command.m_DESCR);
        CopyText(record.RICARICO, command.m_RICARICO);
        CopyText(record.TIPOLAMIERA, command.m_TIPOLAMIERA);
        CopyText(record.LP, command.m_LP);
        CopyText(record.COND1, command.m_COND1);
    });
}

void CopyForiRows(CCommand<CAccessor<CForiAccessor>>& command, CForiArray& records)
{
    CopyRows<InfoFori>(command, records, [&](InfoFori& record) {
        record.IDFORO = command.m_IDFORO;
        record.DIREZIONE = command.m_DIREZIONE;
        record.TIPO = command.m_TIPO;
        record.RIFX = command.m_RIFX;
        record.RIFY = command.m_RIFY;
        record.CODICELAM = command.m_CODICELAM;
        record.XFOROINIZ = command.m_XFOROINIZ;
        record.YFOROINIZ = command.m_YFOROINIZ;
        record.PASSO = command.m_PASSO;
        record.DIAMETRO = command.m_DIAMETRO;
        record.XFOROFINE = command.m_XFOROFINE;
        record.YFOROFINE = command.m_YFOROFINE;
        record.COND = command.m_COND;
        record.LENSMUSSO = command.m_LENSMUSSO;
        // NUMERO, DIAMETRO1 and DESCRIZIONE are each assigned with a cap of 50.
        record.NUMERO.Assign(command.m_NUMERO, 50);
        record.DIAMETRO1.Assign(command.m_DIAMETRO1, 50);
        record.DESCRIZIONE.Assign(command.m_DESCRIZIONE, 50);
    });
}

void CopyLenSezioniRows(CCommand<CAccessor<CLenSezioniAccessor>>& command, CLenSezioniArray& records)
{
    CopyRows<InfoLenSezioni>(command, records, [&](InfoLenSezioni& record) {
        record.idLEN = command.m_idLEN;
        record.IDSEZIONE = command.m_IDSEZIONE;
        record.IDMACCHINA = command.m_IDMACCHINA;
        record.order = command.m_order;
        record.INCREMENTO = command.m_INCREMENTO;
        // VAL and COND are assigned with a cap of 100.
        record.VAL.Assign(command.m_VAL, 100);
        record.COND.Assign(command.m_COND, 100);
    });
}

void CopyPressureDropRows(CCommand<CAccessor<CPCaricoAccessor>>& command, CPCaricoArray& records)
{
    CopyRows<InfoPCarico>(command, records, [&](InfoPCarico& record) {
        record.IDSEZIONE = command.m_IDSEZIONE;
        record.C15 = command.m_C15;
        record.C20 = command.m_C20;
        record.C25 = command.m_C25;
        record.C30 = command.m_C30;
        record.C35 = command.m_C35;
        record.C40 = command.m_C40;
        record.C45 = command.m_C45;
        record.C50 = command.m_C50;
        record.C55 = command.m_C55;
        record.C60 = command.m_C60;
        record.C70 = command.m_C70;
        record.C80 = command.m_C80;
        record.C90 = command.m_C90;
        record.C100 = command.m_C100;
        record.IDSERIE = command.m_IDSERIE;
        record.DESCR = command.m_DESCR;
    });
}

void CopyAttenuationRows(CCommand<CAccessor<CAttAccessor>>& command, CAttArray& records)
{
    CopyRows<InfoAtt>(command, records, [&](InfoAtt& record) {
        record.IDATT = command.m_IDATT;
        record.IDSEZIONE = command.m_IDSEZIONE;
        record.db63 = command.m_db63;
        record.db125 = command.m_db125;
        record.db250 = command.m_db250;
        record.db500 = command.m_db500;
        record.db1000 = command.m_db1000;
        record.db2000 = command.m_db2000;
        record.db4000 = command.m_db4000;
        record.db8000 = command.m_db8000;
        record.DESCR = command.m_DESCR;
    });
}

void CopyEuroventRows(CCommand<CAccessor<CEuroventAccessor>>& command, CEuroventArray& records)
{
    CopyRows<InfoEurovent>(command, records, [&](InfoEurovent& record) {
        record.IDCARATTSTRUT = command.m_IDCARATTSTRUT;
        record.SERIEMAC = command.m_SERIEMAC;
        record.ISOLANTE = command.m_ISOLANTE;
        record.TIPOPROF = command.m_TIPOPROF;
        record.TIPOPANN = command.m_TIPOPANN;
        record.MATINT = command.m_MATINT;
        record.MATEST = command.m_MATEST;
        record.MODELBOX = command.m_MODELBOX;
        record.RESISTENZAMECCANICA = command.m_RESISTENZAMECCANICA;
        record.TRAFILAMENTO400_MB = command.m_TRAFILAMENTO400_MB;
        record.TRAFILAMENTO700_MB = command.m_TRAFILAMENTO700_MB;
        record.FATTOREBYPASSFILTRI = command.m_FATTOREBYPASSFILTRI;
        record.TRASMITTANZATERMICA = command.m_TRASMITTANZATERMICA;
        record.TAGLIOTERMICO = command.m_TAGLIOTERMICO;
        record.TRAFILAMENTO400_RU = command.m_TRAFILAMENTO400_RU;
        record.TRAFILAMENTO700_RU = command.m_TRAFILAMENTO700_RU;
        // DESCR_RIGA is assigned with a cap of 100, and the two LAM fields are converted to double
        // explicitly.
        record.DESCR_RIGA.Assign(command.m_DESCR_RIGA, 100);
        record.LAMINT = static_cast<double>(command.m_LAMINT);
        record.LAMEST = static_cast<double>(command.m_LAMEST);
    });
}
