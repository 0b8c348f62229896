// The import: the checks of a loaded workbook and the readers that turn its rows into records.

#include "costdata/costworkbook.h"

#include <algorithm>
#include <limits>

#include "core/messagebox.h"
#include "costdata/costdatabase.h"
#include "costdata/workbookcells.h"
#include "costdata/workbookcolumns.h"
#include "xlsx/book.h"

namespace
{

/// First data row of every workbook; rows 0 and 1 are the stamp and the header.
constexpr int kFirstDataRow = 2;
/// Prices a mixing-box row carries in a workbook: columns 2 to 45.
constexpr int kMixturePriceCount = 44;
/// Most characters of the texts that a cutout row takes, whatever room its field has.
constexpr std::size_t kForiTextLimit = 39;
/// Most characters of a price row's internal code, article code and description.
constexpr std::size_t kCodInternoLimit = 39;
constexpr std::size_t kCodartLimit = 50;
constexpr std::size_t kPriceDescrLimit = 254;
/// Most characters of a component row's two codes (taken as they stand, not stripped).
constexpr std::size_t kComponentCodeLimit = 29;

const char* const kPriceMessage =
    "The detected price is not an admissible value within the database.\n Importing operation aborted";
const char* const kWeightMessage =
    "The detected weight is not an admissible value within the database.\n Importing operation aborted";

/// A price from -1 up to the largest finite double; NaN and infinities are not admissible.
bool IsAdmissiblePrice(double value)
{
    return value >= -1.0 && value <= std::numeric_limits<double>::max();
}

/// A weight from 0 up to the largest finite double.
bool IsAdmissibleWeight(double value)
{
    return value >= 0.0 && value <= std::numeric_limits<double>::max();
}

/// Fills one record's fields from one row; texts stripped and cut to their limit.
class CRowReader
{
public:
    CRowReader(const Sheet& sheet, int row, std::size_t textLimit) : m_sheet(sheet), m_row(row), m_textLimit(textLimit)
    {
    }
    void Int(int col, std::int32_t& value) { value = detail::CellInt(m_sheet, m_row, col); }
    void Dbl(int col, double& value) { value = m_sheet.readNum(m_row, col); }
    template <std::size_t N>
    void Text(int col, CFixedText<N>& value)
    {
        value = detail::CellTrimmedText(m_sheet, m_row, col, std::min(m_textLimit, N - 1));
    }

private:
    const Sheet& m_sheet;
    int m_row;
    std::size_t m_textLimit;
};

/**
 * Makes room for every data row at once. Appending one record at a time would move a large
 * array about a hundred times on its way to 100,000 rows; the elements made here are the
 * records' defaults and are overwritten row by row (a rejected value empties the array again).
 */
template <class Array>
void PresizeArray(Array& ar, int endRow)
{
    if (endRow > kFirstDataRow)
        ar.SetSize(endRow - kFirstDataRow);
}

/// The reader of a machine table: every row from row 2 through its column map, no checks.
template <class Record, class Array, class Visit>
bool ReadMachineTable(Sheet* pSheet, Array& ar, std::size_t textLimit, Visit visit)
{
    ar.RemoveAll();
    if (pSheet == nullptr)
        return true;
    const int endRow = pSheet->lastRow();
    PresizeArray(ar, endRow);
    for (int row = kFirstDataRow; row < endRow; ++row)
    {
        Record record;
        CRowReader reader(*pSheet, row, textLimit);
        visit(record, reader);
        ar[row - kFirstDataRow] = record;
    }
    return true;
}

} // namespace

void CCostWorkbook::RejectValue(const wxString& strMessage)
{
    AfxMessageBox(strMessage, MB_ICONERROR);
    ReleaseBook();
}

bool CCostWorkbook::ReadWorkbook(CCostDatabase& db, CPriceArray& arPrices, CComponentPriceArray& arComponentPrices,
                                 CMixtureChambersPriceArray& arMixtureChambersPrices, CLamieratiArray& arLamierati,
                                 CForiArray& arFori, CLenSezioniArray& arLenSezioni, CPCaricoArray& arPressureDrops,
                                 CAttArray& arAttenuations, CEuroventArray& arEurovent)
{
    if (m_pBook == nullptr)
        return false;
    const int nTableType = GetTableType();
    Sheet* pSheet = m_pBook->getSheet(0);
    if (!CheckWorkbook(pSheet, db, nTableType))
        return false;
    switch (nTableType)
    {
    case 1:
        return ReadComponentPrices(pSheet, arComponentPrices);
    case 2:
        return ReadMixtureChambersPrices(pSheet, arMixtureChambersPrices);
    case 3:
        return ReadLamierati(pSheet, arLamierati);
    case 4:
        return ReadFori(pSheet, arFori);
    case 5:
        return ReadLenSezioni(pSheet, arLenSezioni);
    case 6:
        return ReadPressureDrops(pSheet, arPressureDrops);
    case 7:
        return ReadAttenuations(pSheet, arAttenuations);
    case 8:
        return ReadEurovent(pSheet, arEurovent);
    default:
        return ReadPrices(pSheet, arPrices);
    }
}

bool CCostWorkbook::CheckWorkbook(Sheet* pSheet, CCostDatabase& db, int nTableType)
{
    if (pSheet == nullptr)
        return false;
    if (detail::CellText(*pSheet, 1, 0) != GetIdHeader(nTableType))
    {
        AfxMessageBox("The format of xlsx file is not valid, the import operation won't proceed. "
                      "Please provide a valid file.",
                      MB_ICONERROR);
        return false;
    }
    if (db.GetDbVersion() != detail::CellText(*pSheet, 0, 3))
    {
        const int answer =
            AfxMessageBox("The DB version of the AHU_Costs.xlsx is different from the version of the database "
                          "where the import will occur.\n Do you want to continue?",
                          MB_YESNO);
        if (answer != IDYES)
            return false;
    }
    return true;
}

bool CCostWorkbook::ReadPrices(Sheet* pSheet, CPriceArray& ar)
{
    ar.RemoveAll();
    if (pSheet == nullptr)
        return true;
    const int endRow = pSheet->lastRow();
    PresizeArray(ar, endRow);
    for (int row = kFirstDataRow; row < endRow; ++row)
    {
        // Filled in place: the element is a fresh default record (its date is now), and the
        // internal code keeps what a record copy would keep of it.
        InfoPrice& record = ar[row - kFirstDataRow];
        record.IdPrezzo = detail::CellInt(*pSheet, row, 0);
        record.PrezzoExcel = pSheet->readNum(row, 3);
        if (!IsAdmissiblePrice(record.PrezzoExcel))
        {
            ar.RemoveAll();
            RejectValue(kPriceMessage);
            return false;
        }
        record.CodInterno =
            detail::CellTrimmedText(*pSheet, row, 1, std::min(kCodInternoLimit, InfoPrice::kCodInternoCopyLength));
        record.CODART = detail::CellTrimmedText(*pSheet, row, 4, kCodartLimit);
        record.DESCR = detail::CellTrimmedText(*pSheet, row, 5, kPriceDescrLimit);
    }
    return true;
}

bool CCostWorkbook::ReadComponentPrices(Sheet* pSheet, CComponentPriceArray& ar)
{
    ar.RemoveAll();
    if (pSheet == nullptr)
        return true;
    const int endRow = pSheet->lastRow();
    PresizeArray(ar, endRow);
    for (int row = kFirstDataRow; row < endRow; ++row)
    {
        InfoComponentPrice record;
        record.CODICE = detail::CellRawText(*pSheet, row, 0, kComponentCodeLimit);
        record.CODARTICOLO = detail::CellRawText(*pSheet, row, 1, kComponentCodeLimit);
        record.TIPOCOMP = detail::CellInt(*pSheet, row, 2);
        record.PrezzoExcel = pSheet->readNum(row, 3);
        record.PESO = pSheet->readNum(row, 4);
        const char* message = !IsAdmissiblePrice(record.PrezzoExcel) ? kPriceMessage
                              : !IsAdmissibleWeight(record.PESO)     ? kWeightMessage
                                                                     : nullptr;
        if (message != nullptr)
        {
            ar.RemoveAll();
            RejectValue(message);
            return false;
        }
        ar[row - kFirstDataRow] = record;
    }
    return true;
}

bool CCostWorkbook::ReadMixtureChambersPrices(Sheet* pSheet, CMixtureChambersPriceArray& ar)
{
    ar.RemoveAll();
    if (pSheet == nullptr)
        return true;
    const int endRow = pSheet->lastRow();
    PresizeArray(ar, endRow);
    for (int row = kFirstDataRow; row < endRow; ++row)
    {
        InfoMixtureChambersPrice record;
        record.IdSerranda = detail::CellInt(*pSheet, row, 0);
        record.Prices.reserve(kMixturePriceCount);
        for (int k = 0; k < kMixturePriceCount; ++k)
        {
            const double price = pSheet->readNum(row, 2 + k);
            if (!IsAdmissiblePrice(price))
            {
                ar.RemoveAll();
                RejectValue(kPriceMessage);
                return false;
            }
            record.Prices.push_back(price);
        }
        ar[row - kFirstDataRow] = record;
    }
    return true;
}

bool CCostWorkbook::ReadLamierati(Sheet* pSheet, CLamieratiArray& ar)
{
    return ReadMachineTable<InfoLamierati>(
        pSheet, ar, std::numeric_limits<std::size_t>::max(),
        [](InfoLamierati& r, CRowReader& v) { detail::VisitLamieratiColumns(r, v); });
}

bool CCostWorkbook::ReadFori(Sheet* pSheet, CForiArray& ar)
{
    return ReadMachineTable<InfoFori>(pSheet, ar, kForiTextLimit,
                                      [](InfoFori& r, CRowReader& v) { detail::VisitForiColumns(r, v); });
}

bool CCostWorkbook::ReadLenSezioni(Sheet* pSheet, CLenSezioniArray& ar)
{
    return ReadMachineTable<InfoLenSezioni>(
        pSheet, ar, std::numeric_limits<std::size_t>::max(),
        [](InfoLenSezioni& r, CRowReader& v) { detail::VisitLenSezioniColumns(r, v); });
}

bool CCostWorkbook::ReadPressureDrops(Sheet* pSheet, CPCaricoArray& ar)
{
    return ReadMachineTable<InfoPCarico>(pSheet, ar, std::numeric_limits<std::size_t>::max(),
                                         [](InfoPCarico& r, CRowReader& v) { detail::VisitPressureDropColumns(r, v); });
}

bool CCostWorkbook::ReadAttenuations(Sheet* pSheet, CAttArray& ar)
{
    return ReadMachineTable<InfoAtt>(pSheet, ar, std::numeric_limits<std::size_t>::max(),
                                     [](InfoAtt& r, CRowReader& v) { detail::VisitAttenuationColumns(r, v); });
}

bool CCostWorkbook::ReadEurovent(Sheet* pSheet, CEuroventArray& ar)
{
    return ReadMachineTable<InfoEurovent>(pSheet, ar, std::numeric_limits<std::size_t>::max(),
                                          [](InfoEurovent& r, CRowReader& v) { detail::VisitEuroventColumns(r, v); });
}
