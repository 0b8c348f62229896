// The export: the stamp row and one row per record, in the layout the import reads back.

#include "costdata/costworkbook.h"

#include <algorithm>

#include "core/messagebox.h"

#include "costdata/detail/workbookcells.h"
#include "xlsx/book.h"

using vh::costdata::detail::FieldUnits;
using vh::costdata::detail::FormatRecordDateUnits;
using vh::costdata::detail::FormatStampDate;

namespace
{

/// Price columns of the mixing-box header row that the template may carry (columns 2 to 45).
constexpr int kMixtureLastHeaderColumn = 45;

/// A currency value (ten-thousandths) as the number a cell shows.
double CurrencyToDouble(std::int64_t tenThousandths)
{
    return static_cast<double>(tenThousandths) / 10000.0;
}

/// Writes one record's cells into one row by its column list; a text is always a text cell, also
/// when empty.
class CRowWriter
{
public:
    CRowWriter(Sheet& sheet, int row) : m_sheet(sheet), m_row(row) {}
    void operator()(const CCostColumn& c, std::int32_t value) { m_sheet.writeNum(m_row, c.workbookColumn, value); }
    void operator()(const CCostColumn& c, double value) { m_sheet.writeNum(m_row, c.workbookColumn, value); }
    void operator()(const CCostColumn& c, std::int64_t currency)
    {
        m_sheet.writeNum(m_row, c.workbookColumn, CurrencyToDouble(currency));
    }
    void operator()(const CCostColumn& c, const COleDateTime& date)
    {
        m_sheet.writeStr(m_row, c.workbookColumn, FormatRecordDateUnits(date, m_date));
    }
    template <std::size_t N>
    void operator()(const CCostColumn& c, const CFixedText<N>& value)
    {
        m_sheet.writeStr(m_row, c.workbookColumn, FieldUnits(value));
    }

private:
    Sheet& m_sheet;
    int m_row;
    char16_t m_date[40];
};

void WriteStamp(Sheet& sheet, const wxString& strVersion, int nTableType)
{
    sheet.writeStr(0, 1, FormatStampDate(COleDateTime::GetCurrentTime()));
    sheet.writeStr(0, 3, strVersion);
    sheet.writeStr(0, 5, GetWorkbookTableName(nTableType));
}

/**
 * @return the row of the first record: the first free row, from which the records are written out
 *         as they are made (a table of a million rows never stands whole in the sheet; a sheet
 *         that cannot do so keeps them as before)
 */
int StartRecords(Sheet& sheet)
{
    sheet.streamRows();
    return sheet.lastRow();
}

/// The writer of a table: stamp, then every record through its column list, in column order.
template <class Array>
void WriteTable(Sheet* pSheet, const wxString& strVersion, int nTableType, const Array& ar)
{
    if (pSheet == nullptr)
        return;
    WriteStamp(*pSheet, strVersion, nTableType);
    const int firstRow = StartRecords(*pSheet);
    for (std::ptrdiff_t i = 0; i < ar.GetSize(); ++i)
        VisitWorkbookColumns(ar[i], CRowWriter(*pSheet, firstRow + static_cast<int>(i)));
}

} // namespace

bool CCostWorkbook::CheckRowLimit(std::ptrdiff_t records, int firstRow)
{
    const std::ptrdiff_t room = kMaxRows - firstRow;
    if (records <= room)
        return true;
    AfxMessageBox(wxString::Format("The table was not exported: its %lld records do not fit in a worksheet, which "
                                   "holds at most %d rows.\nBelow the %d rows above them there is room for %lld "
                                   "records. Nothing was written.",
                                   static_cast<long long>(records), kMaxRows, firstRow,
                                   static_cast<long long>(room < 0 ? 0 : room)),
                  MB_ICONEXCLAMATION);
    return false;
}

bool CCostWorkbook::ExportTable(const wxString& strVersion, int nTableType, CPriceArray& arPrices,
                                CComponentPriceArray& arComponentPrices,
                                CMixtureChambersPriceArray& arMixtureChambersPrices, CLamieratiArray& arLamierati,
                                CForiArray& arFori, CLenSezioniArray& arLenSezioni, CPCaricoArray& arPressureDrops,
                                CAttArray& arAttenuations, CEuroventArray& arEurovent)
{
    if (m_pBook == nullptr)
        return true;
    Sheet* pSheet = m_pBook->getSheet(0);
    const CCostArrays arrays{arPrices,     arComponentPrices, arMixtureChambersPrices, arLamierati, arFori,
                             arLenSezioni, arPressureDrops,   arAttenuations,          arEurovent};
    return VisitCostTable(
        nTableType,
        [&](auto table) {
            using Table = decltype(table);
            const auto& ar = Table::ArrayOf(arrays);
            // The stamp takes row 0, so the records never start above row 1.
            if (pSheet != nullptr && !CheckRowLimit(ar.GetSize(), std::max(pSheet->lastRow(), 1)))
                return false;
            (this->*Table::template write<CCostWorkbook>)(pSheet, strVersion, ar);
            return true;
        },
        [] { return true; });
}

void CCostWorkbook::WritePrices(Sheet* pSheet, const wxString& strVersion, const CPriceArray& ar)
{
    WriteTable(pSheet, strVersion, ctPrezzi, ar);
}

void CCostWorkbook::WriteComponentPrices(Sheet* pSheet, const wxString& strVersion, const CComponentPriceArray& ar)
{
    WriteTable(pSheet, strVersion, ctComponentiStruttura, ar);
}

void CCostWorkbook::WriteMixtureChambersPrices(Sheet* pSheet, const wxString& strVersion,
                                               const CMixtureChambersPriceArray& ar)
{
    if (pSheet == nullptr)
        return;
    WriteStamp(*pSheet, strVersion, ctPrezziCameraDiMiscela);
    if (ar.GetSize() > 0)
    {
        // Keep the headers of the price columns the first record fills, drop the rest.
        const std::size_t n = ar[0].Prices.size();
        if (n < static_cast<std::size_t>(kMixtureLastHeaderColumn))
            pSheet->clear(1, 1, static_cast<int>(n) + 2, kMixtureLastHeaderColumn);
    }
    const int firstRow = StartRecords(*pSheet);
    for (std::ptrdiff_t i = 0; i < ar.GetSize(); ++i)
    {
        const InfoMixtureChambersPrice& r = ar[i];
        const int row = firstRow + static_cast<int>(i);
        pSheet->writeNum(row, 0, r.IdSerranda);
        pSheet->writeNum(row, 1, r.Height);
        for (std::size_t k = 0; k < r.Prices.size(); ++k)
            pSheet->writeNum(row, 2 + static_cast<int>(k), r.Prices[k]);
    }
}

void CCostWorkbook::WriteLamierati(Sheet* pSheet, const wxString& strVersion, const CLamieratiArray& ar)
{
    WriteTable(pSheet, strVersion, ctLamierati, ar);
}

void CCostWorkbook::WriteFori(Sheet* pSheet, const wxString& strVersion, const CForiArray& ar)
{
    WriteTable(pSheet, strVersion, ctForiPerLamiere, ar);
}

void CCostWorkbook::WriteLenSezioni(Sheet* pSheet, const wxString& strVersion, const CLenSezioniArray& ar)
{
    WriteTable(pSheet, strVersion, ctInfoLenSezioni, ar);
}

void CCostWorkbook::WritePressureDrops(Sheet* pSheet, const wxString& strVersion, const CPCaricoArray& ar)
{
    WriteTable(pSheet, strVersion, ctPerditeDiCaricoVar, ar);
}

void CCostWorkbook::WriteAttenuations(Sheet* pSheet, const wxString& strVersion, const CAttArray& ar)
{
    WriteTable(pSheet, strVersion, ctAttenuazioniSez, ar);
}

void CCostWorkbook::WriteEurovent(Sheet* pSheet, const wxString& strVersion, const CEuroventArray& ar)
{
    WriteTable(pSheet, strVersion, ctCaratteristicheStrutturali, ar);
}
