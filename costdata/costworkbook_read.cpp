// The import: the checks of a loaded workbook and the readers that turn its rows into records.

#include "costdata/costworkbook.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "core/cmemoryexception.h"
#include "core/messagebox.h"
#include "costdata/costdatabase.h"
#include "costdata/detail/workbookcells.h"
#include "db/errorinfo.h"
#include "xlsx/book.h"

using vh::costdata::detail::CellInt;
using vh::costdata::detail::CellText;
using vh::costdata::detail::FieldText;
using vh::costdata::detail::ReadCellText;

namespace
{

/// Prices a mixing-box row carries in a workbook: columns 2 to 45.
constexpr int kMixturePriceCount = 44;
/// Most characters of a price row's internal code, article code and description; the two codes
/// take all that their fields hold, so that an exported code comes back whole and finds its row.
constexpr std::size_t kCodInternoLimit = 49;
constexpr std::size_t kCodartLimit = 50;
constexpr std::size_t kPriceDescrLimit = 254;
/// Most characters of a component row's two codes (taken as they stand, not stripped): all that
/// their fields and columns hold.
constexpr std::size_t kComponentCodeLimit = 30;
/// Last column of the mixing-box price headers that a workbook may carry.
constexpr int kMixtureLastPriceColumn = 2 + kMixturePriceCount - 1;

const char* const kPriceMessage =
    "The detected price is not an admissible value within the database.\n Importing operation aborted";
const char* const kWeightMessage =
    "The detected weight is not an admissible value within the database.\n Importing operation aborted";
const char* const kOpenMessage =
    "An error occured while opening the file \"AHU_Costs.xlsx\", make sure that the path to the file is correct!";
const char* const kMemoryMessage =
    "There is not enough memory to read every row of the workbook.\n Importing operation aborted";

/// A price: a number (or a text spelling one) from -1 up to the largest finite double. An empty
/// cell, a boolean, an error, a text that is no number and a formula without a value are not.
bool ReadPrice(const Sheet& sheet, int row, int col, double& value)
{
    const std::optional<double> number = sheet.readNumStrict(row, col);
    if (!number || !(*number >= -1.0 && *number <= std::numeric_limits<double>::max()))
        return false;
    value = *number;
    return true;
}

/// A weight: a number (or a text spelling one) from 0 up to the largest finite double.
bool ReadWeight(const Sheet& sheet, int row, int col, double& value)
{
    const std::optional<double> number = sheet.readNumStrict(row, col);
    if (!number || !(*number >= 0.0 && *number <= std::numeric_limits<double>::max()))
        return false;
    value = *number;
    return true;
}

/// The rows of a sheet that hold records: from row 2 on, every row with a cell. A row left
/// empty between records is no record, so it never writes default values to the database.
std::vector<int> DataRows(const Sheet& sheet)
{
    std::vector<int> rows;
    for (int row = sheet.nextRow(CCostWorkbook::kFirstDataRow); row < kMaxRows; row = sheet.nextRow(row + 1))
        rows.push_back(row);
    return rows;
}

/**
 * How many price columns a mixing-box sheet carries: up to the last one that has a header (row 1)
 * or a value in any data row, at most 44. The export empties the headers beyond the prices of its
 * table, so a workbook of a narrower table is not read as if its missing columns were emptied.
 */
int MixturePriceColumns(const Sheet& sheet, const std::vector<int>& rows)
{
    int last = 1;
    for (int col = kMixtureLastPriceColumn; col > last; --col)
        if (!CellText(sheet, 1, col).empty())
            last = col;
    for (int row : rows)
        for (int col = kMixtureLastPriceColumn; col > last; --col)
            if (sheet.readStr(row, col))
            {
                last = col;
                break;
            }
    return last - 1;
}

/// Fills one record's fields from one row by its column list; texts stripped and cut to what
/// their field holds.
class CRowReader
{
public:
    CRowReader(const Sheet& sheet, int row) : m_sheet(sheet), m_row(row) {}
    void operator()(const CCostColumn& c, std::int32_t& value) { value = CellInt(m_sheet, m_row, c.workbookColumn); }
    void operator()(const CCostColumn& c, double& value) { value = m_sheet.readNum(m_row, c.workbookColumn); }
    template <std::size_t N>
    void operator()(const CCostColumn& c, CFixedText<N>& value)
    {
        ReadCellText(m_sheet, m_row, c.workbookColumn, N - 1, true, value);
    }

private:
    const Sheet& m_sheet;
    int m_row;
};

/// The row reader of a machine table: every column through its column list, no checks.
auto MachineRow(const Sheet* sheet)
{
    return [sheet](int row, auto& record) -> const char* {
        VisitWorkbookColumns(record, CRowReader(*sheet, row));
        return nullptr;
    };
}

/// The key of a record that a message names: the internal code, the component code, the damper id.
wxString RecordKey(const InfoPrice& r)
{
    return FieldText(r.CodInterno);
}
wxString RecordKey(const InfoComponentPrice& r)
{
    return FieldText(r.CODICE);
}
wxString RecordKey(const InfoMixtureChambersPrice& r)
{
    return wxString::Format("%d", r.IdSerranda);
}
template <class Record>
wxString RecordKey(const Record&)
{
    return wxString();
}

/// Where a rejected value is: the sheet row as the spreadsheet numbers it, and the record's key.
wxString RejectedAt(int row, const wxString& key)
{
    return key.empty() ? wxString::Format("\n\nRow %d of the workbook.", row + 1)
                       : wxString::Format("\n\nRow %d of the workbook, code %s.", row + 1, key);
}

} // namespace

void CCostWorkbook::RejectValue(const wxString& strMessage)
{
    AfxMessageBox(strMessage, MB_ICONERROR);
    ReleaseBook();
}

bool CCostWorkbook::RefuseFaultySheet()
{
    if (m_pBook == nullptr || m_pBook->errorCode() == XlsxError::None)
        return false;
    m_strSheetFault = m_pBook->errorMessage();
    AfxMessageBox(wxString(kOpenMessage) + "\n" +
                      (m_strSourceName.empty() ? m_strSheetFault
                                               : m_strSourceName + " could not be read: " + m_strSheetFault),
                  MB_ICONERROR);
    ReleaseBook();
    return true;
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
    // A sheet read as it is asked for may show a fault in its first rows only now.
    if (RefuseFaultySheet() || !CheckWorkbook(pSheet, db, nTableType))
        return false;
    const CCostArrays arrays{arPrices,     arComponentPrices, arMixtureChambersPrices, arLamierati, arFori,
                             arLenSezioni, arPressureDrops,   arAttenuations,          arEurovent};
    return VisitCostTable(
        nTableType,
        [&](auto table) {
            using Table = decltype(table);
            auto& ar = Table::ArrayOf(arrays);
            if (!(this->*Table::template read<CCostWorkbook>)(pSheet, ar))
                return false;
            // A fault further down ends the read early: nothing of the workbook is taken.
            if (!RefuseFaultySheet())
                return true;
            ar.RemoveAll();
            m_dataRows.clear();
            return false;
        },
        [&] { return ReadPrices(pSheet, arPrices); });
}

bool CCostWorkbook::CheckWorkbook(Sheet* pSheet, CCostDatabase& db, int nTableType)
{
    if (pSheet == nullptr)
        return false;
    if (CellText(*pSheet, 1, 0) != GetIdHeader(nTableType))
    {
        AfxMessageBox("The format of xlsx file is not valid, the import operation won't proceed. "
                      "Please provide a valid file.",
                      MB_ICONERROR);
        return false;
    }
    const wxString version = db.GetDbVersion();
    // A version that could not be read because another program holds the database is no other
    // version: the import could not write either.
    std::vector<CDBErrorRecord> records;
    if (version == "-" && CDBErrorInfo::Get(records) && GetDBFailure(records.front()) == DBFailure::Busy)
    {
        AfxMessageBox("The database is busy: another program holds it locked, so the import operation won't "
                      "proceed.\nClose the database in the other program (or let it finish) and import again.",
                      MB_ICONEXCLAMATION);
        return false;
    }
    if (m_bAskVersion && version != CellText(*pSheet, 0, 3))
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

template <class Array, class ReadRow>
bool CCostWorkbook::ReadRows(Sheet* pSheet, Array& ar, ReadRow readRow, const std::vector<int>* rows)
{
    try
    {
        ar.RemoveAll();
        m_dataRows.clear();
        if (pSheet == nullptr)
            return true;
        // A rejected value is named by its sheet row and its record's key.
        const auto reject = [&](const char* message, std::ptrdiff_t i) {
            const wxString where = RejectedAt(m_dataRows[static_cast<std::size_t>(i)], RecordKey(ar[i]));
            ar.RemoveAll();
            // A value read after the sheet's fault is no value: the fault is told instead.
            if (!RefuseFaultySheet())
                RejectValue(message + where);
            return false;
        };
        if (rows != nullptr)
        {
            m_dataRows = *rows;
            ar.SetSize(static_cast<std::ptrdiff_t>(m_dataRows.size()));
            for (std::size_t i = 0; i < m_dataRows.size(); ++i)
                if (const char* message = readRow(m_dataRows[i], ar[static_cast<std::ptrdiff_t>(i)]))
                    return reject(message, static_cast<std::ptrdiff_t>(i));
            return true;
        }
        // One pass from the top, each row read as it is found, so that a sheet read in pieces
        // is read once and never held whole.
        for (int row = pSheet->nextRow(kFirstDataRow); row < kMaxRows; row = pSheet->nextRow(row + 1))
        {
            const std::ptrdiff_t i = ar.GetSize();
            ar.SetSize(i + 1);
            m_dataRows.push_back(row);
            if (const char* message = readRow(row, ar[i]))
                return reject(message, i);
        }
        return true;
    }
    catch (const CMemoryException&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    ar.RemoveAll();
    m_dataRows.clear();
    m_dataRows.shrink_to_fit();
    RejectValue(kMemoryMessage);
    return false;
}

bool CCostWorkbook::ReadPrices(Sheet* pSheet, CPriceArray& ar)
{
    // Each element is a fresh default record (its date is now) filled in place.
    return ReadRows(pSheet, ar, [&](int row, InfoPrice& record) -> const char* {
        record.IdPrezzo = CellInt(*pSheet, row, 0);
        // The codes first, so that a rejected price can be named by its row's code.
        ReadCellText(*pSheet, row, 1, kCodInternoLimit, true, record.CodInterno);
        ReadCellText(*pSheet, row, 4, kCodartLimit, true, record.CODART);
        ReadCellText(*pSheet, row, 5, kPriceDescrLimit, true, record.DESCR);
        return ReadPrice(*pSheet, row, 3, record.PrezzoExcel) ? nullptr : kPriceMessage;
    });
}

bool CCostWorkbook::ReadComponentPrices(Sheet* pSheet, CComponentPriceArray& ar)
{
    return ReadRows(pSheet, ar, [&](int row, InfoComponentPrice& record) -> const char* {
        ReadCellText(*pSheet, row, 0, kComponentCodeLimit, false, record.CODICE);
        ReadCellText(*pSheet, row, 1, kComponentCodeLimit, false, record.CODARTICOLO);
        record.TIPOCOMP = CellInt(*pSheet, row, 2);
        const bool priceOk = ReadPrice(*pSheet, row, 3, record.PrezzoExcel);
        const bool weightOk = ReadWeight(*pSheet, row, 4, record.PESO);
        return !priceOk ? kPriceMessage : !weightOk ? kWeightMessage : nullptr;
    });
}

bool CCostWorkbook::ReadMixtureChambersPrices(Sheet* pSheet, CMixtureChambersPriceArray& ar)
{
    // How many prices a row carries depends on every row: the rows are found first, and the
    // count is taken once, at the first row.
    const std::vector<int> rows = pSheet != nullptr ? DataRows(*pSheet) : std::vector<int>();
    std::optional<int> priceCount;
    return ReadRows(
        pSheet, ar,
        [&](int row, InfoMixtureChambersPrice& record) -> const char* {
            if (!priceCount)
                priceCount = MixturePriceColumns(*pSheet, m_dataRows);
            record.IdSerranda = CellInt(*pSheet, row, 0);
            record.Prices.reserve(static_cast<std::size_t>(*priceCount));
            for (int k = 0; k < *priceCount; ++k)
            {
                double price = 0;
                if (!ReadPrice(*pSheet, row, 2 + k, price))
                    return kPriceMessage;
                record.Prices.push_back(price);
            }
            return nullptr;
        },
        &rows);
}

bool CCostWorkbook::ReadLamierati(Sheet* pSheet, CLamieratiArray& ar)
{
    return ReadRows(pSheet, ar, MachineRow(pSheet));
}

bool CCostWorkbook::ReadFori(Sheet* pSheet, CForiArray& ar)
{
    return ReadRows(pSheet, ar, MachineRow(pSheet));
}

bool CCostWorkbook::ReadLenSezioni(Sheet* pSheet, CLenSezioniArray& ar)
{
    return ReadRows(pSheet, ar, MachineRow(pSheet));
}

bool CCostWorkbook::ReadPressureDrops(Sheet* pSheet, CPCaricoArray& ar)
{
    return ReadRows(pSheet, ar, MachineRow(pSheet));
}

bool CCostWorkbook::ReadAttenuations(Sheet* pSheet, CAttArray& ar)
{
    return ReadRows(pSheet, ar, MachineRow(pSheet));
}

bool CCostWorkbook::ReadEurovent(Sheet* pSheet, CEuroventArray& ar)
{
    return ReadRows(pSheet, ar, MachineRow(pSheet));
}
