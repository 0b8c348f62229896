// The database update of an import: one UPDATE per record (two for the components), every value
// bound as a parameter, stopping at the first failure. Doubles are bound exactly as read, so an
// unchanged workbook writes back what it was exported from; prices going to a currency column
// are rounded to ten-thousandths, all that such a column holds.

#include "costdata/costworkbook.h"

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/colecurrency.h"
#include "core/messagebox.h"
#include "costdata/costdatabase.h"
#include "costdata/detail/workbookcells.h"
#include "db/command.h"
#include "db/dbvalue.h"
#include "db/dynamicaccessor.h"
#include "xlsx/book.h"

using vh::costdata::detail::FieldText;

namespace
{

/// A price as a currency column holds it: rounded to ten-thousandths, and as the double nearest
/// to that decimal figure.
double AsCurrency(double value)
{
    const COleCurrency amount = COleCurrency::FromDouble(value);
    return amount.GetStatus() == COleCurrency::valid ? amount.ToDouble() : value;
}

/// The names of the mixing-box price columns, in table order, as the table's own rowset gives them.
bool GetMixtureChambersPriceColumns(const CSession& session, std::vector<wxString>& names)
{
    CCommand<CDynamicAccessor> query;
    if (FAILED(query.Open(session, "SELECT * FROM [PREZZI CAMERA DI MISCELA]")))
        return false;
    for (DBORDINAL ordinal = DBORDINAL{kMixtureLeadingColumns} + 1; ordinal <= query.GetColumnCount(); ++ordinal)
        names.push_back(query.GetColumnName(ordinal));
    query.Close();
    return true;
}

/// Counts the records whose statements changed no row of the table, and keeps the first.
class CUnmatchedRows
{
public:
    /// @param[in] dataRows the sheet row of each record, as the reader left them
    /// @param[in] records the number of records about to be written
    CUnmatchedRows(const std::vector<int>& dataRows, std::ptrdiff_t records)
        : m_dataRows(dataRows), m_rowsKnown(dataRows.size() == static_cast<std::size_t>(records))
    {
    }

    void Add(std::ptrdiff_t index, const wxString& code)
    {
        if (m_count++ == 0)
        {
            m_firstRow = SheetRow(index);
            m_firstCode = code;
        }
    }

    /// Keeps the record whose statement failed, for the message. @return false
    bool Fail(std::ptrdiff_t index, const wxString& code)
    {
        m_failedRow = SheetRow(index);
        m_failedCode = code;
        return false;
    }

    int Count() const { return m_count; }
    int FirstRow() const { return m_firstRow; }
    const wxString& FirstCode() const { return m_firstCode; }
    /// Zero-based sheet row of the record whose statement failed, -1 when none did.
    int FailedRow() const { return m_failedRow; }
    const wxString& FailedCode() const { return m_failedCode; }

private:
    int SheetRow(std::ptrdiff_t index) const
    {
        return m_rowsKnown ? m_dataRows[static_cast<std::size_t>(index)]
                           : CCostWorkbook::kFirstDataRow + static_cast<int>(index);
    }

    const std::vector<int>& m_dataRows;
    bool m_rowsKnown;
    int m_count = 0;
    int m_firstRow = -1;
    wxString m_firstCode;
    int m_failedRow = -1;
    wxString m_failedCode;
};

/**
 * Collects one statement of a machine table from its column list: the SET list of every column in
 * workbook order (the key column set to the value it already has) and the values bound to it,
 * then the WHERE clause on the key, the workbook's first column. The first record's pass also
 * builds the statement text.
 */
class CSetList
{
public:
    CSetList(const char* table, bool buildText) : m_table(table), m_buildText(buildText) {}

    void operator()(const CCostColumn& c, std::int32_t value)
    {
        if (c.workbookColumn == 0)
        {
            m_keyColumn = c.sql;
            m_key = value;
        }
        Add(c.sql, CDBValue(value));
    }
    void operator()(const CCostColumn& c, double value) { Add(c.sql, CDBValue(value)); }
    template <std::size_t N>
    void operator()(const CCostColumn& c, const CFixedText<N>& value)
    {
        Add(c.sql, CDBValue(FieldText(value)));
    }

    /// @brief Ends the statement with its WHERE clause on the key column.
    void Where()
    {
        if (m_buildText)
            m_text += wxString::Format(" WHERE [%s].%s = ?", m_table, m_keyColumn);
        m_values.emplace_back(m_key);
    }

    std::int32_t Key() const { return m_key; }

    wxString& Text() { return m_text; }
    const std::vector<CDBValue>& Values() const { return m_values; }

private:
    void Add(const char* column, CDBValue value)
    {
        if (m_buildText)
        {
            m_text += m_values.empty() ? wxString::Format("UPDATE [%s] SET ", m_table) : wxString(",");
            m_text += wxString::Format("[%s].%s=?", m_table, column);
        }
        m_values.push_back(std::move(value));
    }

    const char* m_table;
    bool m_buildText;
    wxString m_text;
    std::vector<CDBValue> m_values;
    const char* m_keyColumn = "";
    std::int32_t m_key = 0;
};

/// Runs one statement per record of a machine table; false at the first that fails.
template <class Array>
bool UpdateRecords(CCostDatabase& db, CSession&, const char* table, const Array& ar, CUnmatchedRows& unmatched)
{
    wxString text;
    for (std::ptrdiff_t i = 0; i < ar.GetSize(); ++i)
    {
        CSetList list(table, text.empty());
        VisitWorkbookColumns(ar[i], list);
        list.Where();
        if (text.empty())
            text = list.Text();
        std::int64_t changed = 0;
        if (!ExecuteSql(db.m_session, text, list.Values(), changed))
            return unmatched.Fail(i, wxString::Format("%d", list.Key()));
        if (changed == 0)
            unmatched.Add(i, wxString::Format("%d", list.Key()));
    }
    return true;
}

// CodInterno compares without regard to case, as the column does; the article code is compared
// exactly, so that a code whose letter case was corrected in the workbook is stored.
const char* const kPriceUpdate = "UPDATE [PREZZI] SET [PREZZI].Prezzo = ?,[PREZZI].CODART = ?,[PREZZI].Data = Date() "
                                 "WHERE [PREZZI].IDPrezzo = ? AND [PREZZI].CodInterno = ? "
                                 "AND ([PREZZI].Prezzo <> ? OR [PREZZI].CODART <> ? COLLATE BINARY )";
const char* const kComponentPriceUpdate = "UPDATE [COMPONENTI STRUTTURA] SET [COMPONENTI STRUTTURA].PREZZO = ? "
                                          "WHERE [COMPONENTI STRUTTURA].CODICE = ?";
const char* const kComponentWeightUpdate = "UPDATE [COMPONENTI STRUTTURA] SET [COMPONENTI STRUTTURA].PESO = ? "
                                           "WHERE [COMPONENTI STRUTTURA].CODICE = ?";

/// Whether two texts are equal as a NOCASE column compares them: ASCII letters without case.
bool EqualNoCase(const wxString& a, const wxString& b)
{
    if (a.length() != b.length())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    {
        wxUniChar x = *i, y = *j;
        if (x != y && !(x.IsAscii() && y.IsAscii() &&
                        std::tolower(static_cast<int>(x.GetValue())) == std::tolower(static_cast<int>(y.GetValue()))))
            return false;
    }
    return true;
}

/**
 * The internal code of every PREZZI row by id, read once when a price statement changed nothing:
 * such a statement either met a row that already holds the workbook's values or no row at all.
 */
class CPriceKeys
{
public:
    explicit CPriceKeys(const CSession& session) : m_session(session) {}

    /// @return whether a row with this id and internal code exists
    bool Exists(std::int32_t id, const wxString& code)
    {
        if (!m_loaded)
            Load();
        const auto it = m_codes.find(id);
        return it != m_codes.end() && EqualNoCase(it->second, code);
    }

private:
    void Load()
    {
        m_loaded = true;
        CCommand<CDynamicAccessor> query;
        if (FAILED(query.Open(m_session, "SELECT IdPrezzo, CodInterno FROM [PREZZI]")))
            return;
        for (HRESULT hr = query.MoveFirst(); hr == S_OK; hr = query.MoveNext())
        {
            std::int32_t id = 0;
            query.GetValue(1, &id);
            m_codes.emplace(id, query.GetValueText(2));
        }
    }

    const CSession& m_session;
    bool m_loaded = false;
    std::unordered_map<std::int32_t, wxString> m_codes;
};

bool UpdateRecords(CCostDatabase& db, CSession&, const char*, const CPriceArray& ar, CUnmatchedRows& unmatched)
{
    const wxString text(kPriceUpdate);
    std::vector<CDBValue> values(6);
    CPriceKeys keys(db.m_session);
    for (std::ptrdiff_t i = 0; i < ar.GetSize(); ++i)
    {
        const InfoPrice& r = ar[i];
        const double price = AsCurrency(r.PrezzoExcel);
        // Bound straight from the record's UTF-16: this statement runs for every row.
        values[0] = CDBValue(price);
        values[1] = CDBValue::Utf16(r.CODART.c_str());
        values[2] = CDBValue(r.IdPrezzo);
        values[3] = CDBValue::Utf16(r.CodInterno.c_str());
        values[4] = CDBValue(price);
        values[5] = values[1];
        std::int64_t changed = 0;
        if (!ExecuteSql(db.m_session, text, values, changed))
            return unmatched.Fail(i, FieldText(r.CodInterno));
        if (changed == 0)
        {
            const wxString code = FieldText(r.CodInterno);
            if (!keys.Exists(r.IdPrezzo, code))
                unmatched.Add(i, code);
        }
    }
    return true;
}

bool UpdateRecords(CCostDatabase& db, CSession&, const char*, const CComponentPriceArray& ar, CUnmatchedRows& unmatched)
{
    const wxString priceText(kComponentPriceUpdate);
    const wxString weightText(kComponentWeightUpdate);
    for (std::ptrdiff_t i = 0; i < ar.GetSize(); ++i)
    {
        const InfoComponentPrice& r = ar[i];
        const wxString code = FieldText(r.CODICE);
        std::int64_t changed = 0;
        if (!ExecuteSql(db.m_session, priceText, {CDBValue(AsCurrency(r.PrezzoExcel)), CDBValue(code)}, changed))
            return unmatched.Fail(i, code);
        if (changed == 0)
            unmatched.Add(i, code);
        if (!ExecuteSql(db.m_session, weightText, {CDBValue(r.PESO), CDBValue(code)}))
            return unmatched.Fail(i, code);
    }
    return true;
}

bool UpdateRecords(CCostDatabase& db, CSession& session, const char*, const CMixtureChambersPriceArray& ar,
                   CUnmatchedRows& unmatched)
{
    if (ar.GetSize() == 0)
        return true;
    // The price columns are the table's fifth column on; their names come from the table itself.
    std::vector<wxString> priceColumns;
    if (!GetMixtureChambersPriceColumns(session, priceColumns) || priceColumns.empty())
        return false;
    for (std::ptrdiff_t i = 0; i < ar.GetSize(); ++i)
    {
        const InfoMixtureChambersPrice& r = ar[i];
        // A record never gives more prices than it holds; the table's further columns keep theirs.
        const std::size_t n = std::min(priceColumns.size(), r.Prices.size());
        std::int64_t changed = 0;
        if (n > 0)
        {
            wxString text = "UPDATE [PREZZI CAMERA DI MISCELA] SET ";
            std::vector<CDBValue> values;
            values.reserve(n + 1);
            for (std::size_t k = 0; k < n; ++k)
            {
                text += wxString::Format(k == 0 ? " [%s] = ?" : ",[%s] = ?", priceColumns[k]);
                values.emplace_back(r.Prices[k]);
            }
            text += " WHERE [PREZZI CAMERA DI MISCELA].[ID SERRANDA] = ?";
            values.emplace_back(r.IdSerranda);
            if (!ExecuteSql(db.m_session, text, values, changed))
                return unmatched.Fail(i, wxString::Format("%d", r.IdSerranda));
        }
        if (changed == 0)
            unmatched.Add(i, wxString::Format("%d", r.IdSerranda));
    }
    return true;
}

} // namespace

bool CCostWorkbook::UpdateDatabase(CCostDatabase& db, CPriceArray& arPrices, CComponentPriceArray& arComponentPrices,
                                   CSession session, CMixtureChambersPriceArray& arMixtureChambersPrices,
                                   CLamieratiArray& arLamierati, CForiArray& arFori, CLenSezioniArray& arLenSezioni,
                                   CPCaricoArray& arPressureDrops, CAttArray& arAttenuations,
                                   CEuroventArray& arEurovent)
{
    m_nUnmatchedRows = 0;
    m_nFirstUnmatchedRow = -1;
    m_strFirstUnmatchedCode.clear();
    if (m_pBook == nullptr)
        return false;
    const CCostArrays arrays{arPrices,     arComponentPrices, arMixtureChambersPrices, arLamierati, arFori,
                             arLenSezioni, arPressureDrops,   arAttenuations,          arEurovent};
    // Every type runs its records through the UpdateRecords overload of its array. On a failure
    // the user is told before the array is emptied, as the list may still draw from it meanwhile.
    bool ok = true;
    VisitCostTable(
        GetTableType(),
        [&](auto table) {
            using Table = decltype(table);
            auto& ar = Table::ArrayOf(arrays);
            CUnmatchedRows unmatched(m_dataRows, ar.GetSize());
            ok = UpdateRecords(db, session, Table::Info().tableName, ar, unmatched);
            if (ok)
            {
                m_nUnmatchedRows = unmatched.Count();
                m_nFirstUnmatchedRow = unmatched.FirstRow();
                m_strFirstUnmatchedCode = unmatched.FirstCode();
                return;
            }
            // The reason first (read-only, full, busy, or SQLite's own words), then the row.
            wxString text = "An error occured while updating the database";
            const wxString reason = TakeDatabaseFailureReason();
            if (!reason.empty())
                text += "\n" + reason;
            if (unmatched.FailedRow() >= 0)
                text += wxString::Format("\nRow %d of the workbook, code %s.", unmatched.FailedRow() + 1,
                                         unmatched.FailedCode());
            AfxMessageBox(text, 0);
            ar.RemoveAll();
        },
        [] {});
    if (!ok)
        ReleaseBook();
    return ok;
}

wxString CCostWorkbook::ImportResultMessage() const
{
    wxString text = "New version succesfully imported on the database!";
    if (m_nUnmatchedRows > 0)
        text += wxString::Format("\n\n%d row(s) of the workbook matched no row of the database and changed nothing; "
                                 "the first is row %d, code %s.",
                                 m_nUnmatchedRows, m_nFirstUnmatchedRow + 1, m_strFirstUnmatchedCode);
    return text;
}
