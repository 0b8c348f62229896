/*
 * Keeps one sheet's cells in memory as rows sorted by index, each holding cells sorted by column,
 * and rebuilds the sheet XML around them. Load keeps the text before <sheetData> (minus any
 * <dimension>) and the text after it verbatim in m_head and m_tail, and parses the rows through
 * LoadCells and LoadCell. Texts go to the pool shared with the book, and formulas are kept as raw
 * XML. Find, Put, RowAt and Clear read and edit the rows, with m_lastFound caching the row last
 * found. WriteRows writes a fresh dimension and the rows, and WriteEnd closes them; Write or
 * Compress assemble the part, with Compress feeding a deflater row by row.
 */
#include "xlsx/detail/worksheet.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "core/hugepages.h"
#include "xlsx/detail/partdeflater.h"
#include "xlsx/detail/rowstream.h"
#include "xlsx/detail/sharedstrings.h"
#include "xlsx/xlsxerror.h"
#include "xlsx/detail/xmlscanner.h"
#include "xlsx/detail/xmltext.h"

namespace vh::xlsx::detail
{

namespace
{

using Token = CXmlScanner::Token;

// Marked noreturn, so callers can go on after a failed check without supplying a value.
[[noreturn]] void BadCell(const std::string& partName, const std::string& what)
{
    throw CXlsxException(XlsxError::BadCell, partName + ": " + what);
}

std::optional<std::uint32_t> ParseIndex(std::string_view text)
{
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects an empty string, signs, trailing characters and values past uint32_t; for example,
    // "12" gives 12, while "12a" and "" give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Collects the text of an inline string (<is>) up to its end tag; phonetic hints are skipped.
void ReadInlineText(CXmlScanner& scanner, std::string& text)
{
    // This is the depth of <is> itself: its children sit at isDepth + 1 and the <t> of a run at
    // isDepth + 2.
    const size_t isDepth = scanner.Depth();
    bool collect = false;
    bool inRun = false;
    for (;;)
    {
        Token token = scanner.Next();
        if (token == Token::StartElement)
        {
            auto name = scanner.LocalName();
            if (scanner.Depth() == isDepth + 1)
            {
                collect = name == "t";
                inRun = name == "r";
            }
            else if (inRun && scanner.Depth() == isDepth + 2 && name == "t")
            {
                collect = true;
            }
        }
        else if (token == Token::EndElement)
        {
            // An end tag reports the depth after leaving the element. Below isDepth means the <is>
            // itself has closed, and exactly isDepth means one of its direct children has closed.
            if (scanner.Depth() < isDepth)
                return;
            // Any end tag stops collecting, so text after a <t> closes, inside the same run, is
            // not taken.
            collect = false;
            if (scanner.Depth() == isDepth)
                inRun = false;
        }
        else if (token == Token::Text && collect)
        {
            scanner.AppendText(text);
        }
    }
}

// Collects the character data of the current element up to its end tag.
void ReadElementText(CXmlScanner& scanner, std::string& text)
{
    const size_t depth = scanner.Depth();
    for (;;)
    {
        Token token = scanner.Next();
        if (token == Token::EndElement && scanner.Depth() < depth)
            return;
        // Only text directly inside the element is taken; text in nested children is passed over.
        if (token == Token::Text && scanner.Depth() == depth)
            scanner.AppendText(text);
    }
}

// Skips the current element up to its end tag.
void SkipElement(CXmlScanner& scanner)
{
    const size_t depth = scanner.Depth();
    // The loop runs until the end tag that leaves the element's own depth, so nested children are
    // consumed too.
    while (!(scanner.Next() == Token::EndElement && scanner.Depth() < depth))
    {
    }
}

void AppendRef(std::string& out, std::uint32_t row, std::uint32_t col)
{
    AppendColumnName(out, col);
    char buf[16];
    // The row is written one-based after the column name, so row 0 ends in "1".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, row + 1);
    out.append(buf, static_cast<size_t>(end - buf));
}

void AppendUnsigned(std::string& out, std::uint64_t value)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<size_t>(end - buf));
}

/// The shortest row element, "<row/>": no part holds more rows than its size over this.
constexpr std::size_t kMinRowBytes = 6;

/// @return the number of rows a <dimension> element declares (its last row), or 0
std::size_t DimensionRows(const CXmlScanner& scanner)
{
    const auto* ref = scanner.FindAttribute("ref");
    if (ref == nullptr)
        return 0;
    const auto colon = ref->raw.find(':');
    // The part after the colon is used, or the whole ref when it names one cell; the count is that
    // cell's row plus one.
    const auto last = ParseCellRef(colon == std::string_view::npos ? ref->raw : ref->raw.substr(colon + 1));
    return last ? static_cast<std::size_t>(last->row) + 1 : 0;
}

} // namespace

void CWorksheet::Load(std::string_view xml, const std::string& partName)
{
    m_rows.clear();
    // shrink_to_fit gives back the previous sheet's row storage, not just its contents.
    m_rows.shrink_to_fit();
    m_cellMemory.release();
    m_rowAttributes.clear();
    m_formulas.clear();
    m_lastFound = 0;
    m_loadedCells = 0;
    m_nextRow = 0;

    CXmlScanner scanner(xml, partName);
    size_t headEnd = std::string::npos, tailBegin = std::string::npos;
    size_t dimensionBegin = std::string::npos, dimensionEnd = std::string::npos;
    std::size_t rowsHint = 0;
    std::string value;
    for (Token token = scanner.Next(); token != Token::End; token = scanner.Next())
    {
        if (token == Token::EndElement)
        {
            // The first end tag that returns to the root after <dimension> began is taken as the
            // end of the dimension.
            if (scanner.Depth() == 1 && dimensionBegin != std::string::npos && dimensionEnd == std::string::npos)
                dimensionEnd = scanner.TokenEnd();
            continue;
        }
        if (token != Token::StartElement)
            continue;
        const auto name = scanner.LocalName();
        if (scanner.Depth() == 1)
        {
            if (name != "worksheet")
                scanner.Fail("the root is not <worksheet>");
            continue;
        }
        if (scanner.Depth() != 2)
            continue;
        // Only a <dimension> before <sheetData> is recorded; one after it stays in the tail
        // untouched.
        if (name == "dimension" && headEnd == std::string::npos)
        {
            dimensionBegin = scanner.TokenBegin();
            rowsHint = DimensionRows(scanner);
        }
        else if (name == "sheetData")
        {
            if (headEnd != std::string::npos)
                scanner.Fail("a second <sheetData>");
            headEnd = scanner.TokenBegin();
            m_prefix = std::string(scanner.Prefix());
            // The declared extent is a hint only, never more than the part could hold.
            LoadCells(scanner, partName, value, std::min(rowsHint, xml.size() / kMinRowBytes));
            tailBegin = scanner.TokenEnd();
        }
    }
    if (headEnd == std::string::npos)
        scanner.Fail("no <sheetData>");

    // The dimension is cut out of the head and its position kept, so WriteRows can insert one
    // computed from the actual cells.
    m_head.assign(xml.substr(0, headEnd));
    m_dimensionAt = std::string::npos;
    if (dimensionBegin != std::string::npos && dimensionEnd != std::string::npos && dimensionEnd <= headEnd)
    {
        m_head.erase(dimensionBegin, dimensionEnd - dimensionBegin);
        m_dimensionAt = dimensionBegin;
    }
    // The tail starts right after </sheetData>, because LoadCells stops on that end tag and
    // WriteEnd writes the tag itself.
    m_tail.assign(xml.substr(tailBegin));
}

void CWorksheet::LoadCells(CXmlScanner& scanner, const std::string& partName, std::string& value, std::size_t rowsHint)
{
    // Room for the rows at once: growing a vector of 100,000 rows copies it into fresh memory
    // again and again.
    if (!m_pieces)
    {
        m_rows.reserve(rowsHint);
        vh::core::AdviseHugePages(m_rows.data(), m_rows.capacity() * sizeof(CRow));
    }
    for (;;)
    {
        Token token = scanner.Next();
        // Reading stops at the end tag that drops below depth 2, which is </sheetData>, or at the
        // end of the input.
        if (token == Token::End || (token == Token::EndElement && scanner.Depth() < 2))
            break;
        if (token != Token::StartElement)
            continue;
        if (scanner.LocalName() != "row" || scanner.Depth() != 3)
        {
            // Anything under <sheetData> other than a <row> is skipped whole, children included.
            SkipElement(scanner);
            continue;
        }
        // A row without r takes the index after the previous row, so the first row without r is
        // row 0.
        std::uint32_t rowIndex = m_nextRow;
        std::string attributes;
        for (const auto& a : scanner.Attributes())
        {
            if (a.qname == "r")
            {
                auto parsed = ParseRowNumber(a.raw);
                if (!parsed)
                    BadCell(partName, "row number '" + std::string(a.raw.substr(0, 20)) + "' out of range");
                rowIndex = *parsed;
            }
            else if (a.qname != "spans")
            {
                attributes += ' ';
                attributes += a.qname;
                attributes += '=';
                attributes += a.quote;
                attributes += a.raw;
                attributes += a.quote;
            }
        }
        if (rowIndex >= static_cast<std::uint32_t>(kMaxRows))
            BadCell(partName, "too many rows");
        // A sheet read in pieces is read once from the top: its rows must come in order.
        if (m_pieces && !m_rows.empty() && rowIndex <= m_rows.back().index)
            BadCell(partName, "row " + std::to_string(rowIndex + 1) + " out of order");
        // Set even when r is given, so a following row without r continues from this one.
        m_nextRow = rowIndex + 1;
        // Rows are kept in file order here and sorted once at the end, so a file whose rows
        // come backwards costs no more than one in order.
        // Rows of a table look alike: room for as many cells as the last row had saves the
        // vector's growth steps on nearly every row.
        const std::size_t cellsBefore = m_rows.empty() ? 0 : m_rows.back().cells.size();
        CRow& row = m_rows.emplace_back(CellMemory());
        row.index = rowIndex;
        row.cells.reserve(cellsBefore);
        if (!attributes.empty())
        {
            m_rowAttributes.push_back(std::move(attributes));
            // Row attributes are stored one-based, and 0 means the row has none.
            row.attributes = static_cast<std::uint32_t>(m_rowAttributes.size());
        }
        std::uint32_t nextCol = 0;
        for (;;)
        {
            token = scanner.Next();
            if (token == Token::EndElement && scanner.Depth() < 3)
                break;
            if (token != Token::StartElement)
                continue;
            if (scanner.LocalName() != "c" || scanner.Depth() != 4)
            {
                SkipElement(scanner);
                continue;
            }
            // A cell without r goes one column right of the previous cell; LoadCell returns the
            // column it used.
            nextCol = LoadCell(scanner, partName, row, rowIndex, nextCol, value) + 1;
        }
        auto byColumn = [](const CCell& a, const CCell& b) { return a.col < b.col; };
        if (!std::is_sorted(row.cells.begin(), row.cells.end(), byColumn))
            std::stable_sort(row.cells.begin(), row.cells.end(), byColumn);
        // A column given twice: the later cell wins, as when it is written twice.
        auto last = std::unique(row.cells.rbegin(), row.cells.rend(),
                                [](const CCell& a, const CCell& b) { return a.col == b.col; });
        // The dedup runs from the back, so the last of equal columns is kept. For example, B(1),
        // A, B(2) sorts to A, B(1), B(2), and only A and B(2) remain.
        row.cells.erase(row.cells.begin(), last.base());
    }
    if (!m_pieces)
        SortRows();
}

std::uint32_t CWorksheet::LoadCell(CXmlScanner& scanner, const std::string& partName, CRow& row, std::uint32_t rowIndex,
                                   std::uint32_t col, std::string& value)
{
    CCell cell;
    std::string_view type;
    for (const auto& a : scanner.Attributes())
    {
        if (a.qname == "r")
        {
            auto ref = ParseCellRef(a.raw);
            if (!ref)
                BadCell(partName, "cell reference '" + std::string(a.raw.substr(0, 20)) + "' out of range");
            // A cell reference in another row than its <row> is an error rather than being moved.
            if (ref->row != rowIndex)
                BadCell(partName, "cell " + std::string(a.raw) + " outside its row");
            // An explicit reference overrides the running column that was passed in.
            col = ref->col;
        }
        else if (a.qname == "s")
        {
            auto style = ParseIndex(a.raw);
            if (!style)
                BadCell(partName, "bad style index");
            cell.style = *style;
        }
        else if (a.qname == "t")
        {
            type = a.raw;
        }
    }
    // Checked before narrowing to 16 bits, so an oversized column cannot wrap to a small one.
    if (col >= static_cast<std::uint32_t>(kMaxColumns))
        BadCell(partName, "too many columns");
    cell.col = static_cast<std::uint16_t>(col);

    bool hasValue = false;
    bool inlineText = false;
    value.clear();
    for (;;)
    {
        Token token = scanner.Next();
        if (token == Token::EndElement && scanner.Depth() < 4)
            break;
        if (token != Token::StartElement)
            continue;
        const auto name = scanner.LocalName();
        if (name == "v")
        {
            // A second <v> replaces the first one.
            value.clear();
            ReadElementText(scanner, value);
            hasValue = true;
        }
        else if (name == "is")
        {
            value.clear();
            ReadInlineText(scanner, value);
            hasValue = true;
            inlineText = true;
        }
        else if (name == "f")
        {
            CFormula formula;
            const size_t begin = scanner.TokenBegin();
            if (auto* t = scanner.FindAttribute("t"); t && t->raw == "shared")
            {
                auto* si = scanner.FindAttribute("si");
                auto group = si ? ParseIndex(si->raw) : std::nullopt;
                if (group)
                {
                    formula.shared = *group;
                    // Only the cell whose shared formula carries a ref is the master of its group;
                    // the others depend on it when written.
                    formula.master = scanner.FindAttribute("ref") != nullptr;
                }
            }
            SkipElement(scanner);
            // A sheet read in pieces is never written: its formulas need not be kept.
            if (m_pieces)
            {
                // A nonzero marker keeps the cell from being dropped and makes a "str" cell read
                // as formula text, without storing the XML.
                cell.formula = UINT32_MAX;
                continue;
            }
            if (m_formulas.size() >= kMaxFormulas)
                throw CXlsxException(XlsxError::PartTooLarge, partName + ": too many formulas");
            formula.xml = std::string(scanner.Source().substr(begin, scanner.TokenEnd() - begin));
            m_formulas.push_back(std::move(formula));
            // Formulas are stored one-based, so 0 means the cell has none.
            cell.formula = static_cast<std::uint32_t>(m_formulas.size());
        }
        else
        {
            SkipElement(scanner);
        }
    }

    // An empty <v/> in a number, shared-string or boolean cell holds nothing, as some writers
    // spell a blank cell.
    const bool blankValue = hasValue && !inlineText && (type.empty() || type == "n" || type == "s" || type == "b") &&
                            value.find_first_not_of(" \t\r\n") == std::string::npos;
    // The type is acted on only after all children are read, so whether a formula exists is known
    // whatever the child order.
    if (hasValue && !blankValue)
    {
        if (type.empty() || type == "n")
        {
            auto number = ParseNumber(value);
            if (!number)
                BadCell(partName, "bad number '" + value.substr(0, 20) + "'");
            cell.kind = CellKind::Number;
            cell.number = *number;
        }
        else if (type == "s")
        {
            auto index = ParseIndex(value);
            // Only loaded strings may be referenced, never texts added to the pool later. With 10
            // loaded strings, "10" is out of range.
            if (!index || *index >= m_strings.OriginalCount())
                BadCell(partName, "shared string index '" + value.substr(0, 20) + "' out of range");
            cell.kind = CellKind::Text;
            cell.text = *index;
        }
        else if (type == "inlineStr" || (type == "str" && !cell.formula) || inlineText)
        {
            DecodeEscapes(value);
            cell.kind = CellKind::Text;
            cell.text = AppendCellText(value);
        }
        else if (type == "str")
        {
            DecodeEscapes(value);
            cell.kind = CellKind::FormulaText;
            cell.text = AppendCellText(value);
        }
        else if (type == "b")
        {
            // Accepts "true", "false", or any number that parses to exactly 0 or 1; anything else
            // is an error.
            auto number = value == "true"    ? std::optional<double>(1)
                          : value == "false" ? std::optional<double>(0)
                                             : ParseNumber(value);
            if (!number || (*number != 0 && *number != 1))
                BadCell(partName, "bad boolean");
            cell.kind = CellKind::Bool;
            cell.number = *number;
        }
        else if (type == "e")
        {
            // Error and date values are kept as text and written back the same way.
            cell.kind = CellKind::Error;
            cell.text = AppendCellText(value);
        }
        else if (type == "d")
        {
            cell.kind = CellKind::Date;
            cell.text = AppendCellText(value);
        }
        else
        {
            BadCell(partName, "unknown cell type '" + std::string(type.substr(0, 20)) + "'");
        }
    }

    // A cell with neither value, formula nor format says nothing; it is not kept.
    if (cell.kind == CellKind::Blank && cell.formula == 0 && cell.style == 0)
        return col;
    // The counter grows for every kept cell, but only a whole sheet is limited by it.
    if (++m_loadedCells > kMaxCells && !m_pieces)
        throw CXlsxException(XlsxError::PartTooLarge, partName + ": too many cells");
    row.cells.push_back(cell);
    return col;
}

void CWorksheet::SortRows()
{
    auto byIndex = [](const CRow& a, const CRow& b) { return a.index < b.index; };
    // The common case is already sorted with no repeated index, and it returns without copying.
    if (std::is_sorted(m_rows.begin(), m_rows.end(), byIndex))
    {
        bool repeated = false;
        for (size_t i = 1; i < m_rows.size() && !repeated; ++i)
            repeated = m_rows[i].index == m_rows[i - 1].index;
        if (!repeated)
            return;
    }
    else
    {
        // The sort is stable, so repeated rows stay in file order and the later copy merges last.
        std::stable_sort(m_rows.begin(), m_rows.end(), byIndex);
    }
    // A row given twice: its cells are merged, later cells winning, as when written twice.
    std::vector<CRow> merged;
    merged.reserve(m_rows.size());
    for (auto& row : m_rows)
    {
        if (merged.empty() || merged.back().index != row.index)
        {
            merged.push_back(std::move(row));
            continue;
        }
        CRow& into = merged.back();
        if (row.attributes)
            into.attributes = row.attributes;
        for (const CCell& cell : row.cells)
        {
            // Cells of each row are already sorted and deduplicated, so a binary search places
            // each cell. An equal column is replaced, which makes the later row win.
            auto at = std::lower_bound(into.cells.begin(), into.cells.end(), cell.col,
                                       [](const CCell& c, std::uint32_t col) { return c.col < col; });
            if (at != into.cells.end() && at->col == cell.col)
                *at = cell;
            else
                into.cells.insert(at, cell);
        }
    }
    m_rows.swap(merged);
}

std::vector<CRow>::iterator CWorksheet::LowerBound(std::uint32_t row)
{
    return std::lower_bound(m_rows.begin(), m_rows.end(), row,
                            [](const CRow& r, std::uint32_t row) { return r.index < row; });
}

CRow& CWorksheet::RowAt(std::uint32_t row)
{
    // The fast paths are the last row again, or a new row past the end. Only a row falling between
    // existing ones pays for the search and the shift of later rows.
    if (!m_rows.empty() && m_rows.back().index == row)
        return m_rows.back();
    if (m_rows.empty() || m_rows.back().index < row)
    {
        // Rows are mostly written one after the other with as many cells as the last one.
        const size_t expected = m_rows.empty() ? 0 : m_rows.back().cells.size();
        CRow& added = m_rows.emplace_back(&m_cellMemory);
        added.index = row;
        added.cells.reserve(expected);
        return added;
    }
    auto at = LowerBound(row);
    if (at == m_rows.end() || at->index != row)
    {
        // Inserting shifts later rows, which invalidates references to them; Find checks the
        // cached row's index and so copes with the shift.
        at = m_rows.insert(at, CRow(&m_cellMemory));
        at->index = row;
    }
    return *at;
}

const CCell* CWorksheet::Find(std::uint32_t row, std::uint32_t col) const
{
    if (m_pieces)
        Reach(row);
    // m_lastFound is reused only when its row still has the index asked for, so a stale cache
    // falls through to the search.
    if (m_lastFound >= m_rows.size() || m_rows[m_lastFound].index != row)
    {
        // Reads go row after row: try the next row before searching.
        if (m_lastFound + 1 < m_rows.size() && m_rows[m_lastFound + 1].index == row)
        {
            ++m_lastFound;
        }
        else
        {
            auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                       [](const CRow& r, std::uint32_t row) { return r.index < row; });
            if (at == m_rows.end() || at->index != row)
                return nullptr;
            m_lastFound = static_cast<size_t>(at - m_rows.begin());
        }
    }
    const auto& cells = m_rows[m_lastFound].cells;
    auto at = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const CCell& c, std::uint32_t col) { return c.col < col; });
    // The pointer stays valid only until the rows or this row's cells are changed.
    return at != cells.end() && at->col == col ? &*at : nullptr;
}

CCell& CWorksheet::Put(std::uint32_t row, std::uint32_t col)
{
    auto& cells = RowAt(row).cells;
    CCell* cell;
    // A column past the row's last cell is appended, which is the usual order of writing;
    // otherwise it is inserted at its sorted place.
    if (cells.empty() || cells.back().col < col)
    {
        cell = &cells.emplace_back();
    }
    else
    {
        auto at = std::lower_bound(cells.begin(), cells.end(), col,
                                   [](const CCell& c, std::uint32_t col) { return c.col < col; });
        if (at == cells.end() || at->col != col)
            at = cells.insert(at, CCell{});
        cell = &*at;
    }
    cell->col = static_cast<std::uint16_t>(col);
    // The cell's formula link is dropped, while its kind, style and value stay as they were for
    // the caller to set.
    cell->formula = 0;
    return *cell;
}

void CWorksheet::Clear(std::uint32_t rowFirst, std::uint32_t rowLast, std::uint32_t colFirst, std::uint32_t colLast)
{
    // Rows may be erased below, so the cached row position is reset.
    m_lastFound = 0;
    for (auto it = LowerBound(rowFirst); it != m_rows.end() && it->index <= rowLast;)
    {
        auto& cells = it->cells;
        auto kept = std::remove_if(cells.begin(), cells.end(), [&](CCell& c) {
            if (c.col < colFirst || c.col > colLast)
                return false;
            // A formatted cell keeps its format, as the template had it.
            c.kind = CellKind::Blank;
            c.formula = 0;
            // For example, clearing B3 keeps a styled B3 as a blank cell and removes an unstyled
            // one.
            return c.style == 0;
        });
        cells.erase(kept, cells.end());
        // A row is removed only when it has no cells left and no kept attributes, which would
        // otherwise still be written.
        if (cells.empty() && it->attributes == 0)
            it = m_rows.erase(it);
        else
            ++it;
    }
}

std::uint32_t CWorksheet::FirstFreeRow() const
{
    if (m_pieces)
        return FirstFreeRowInPieces();
    // A non-empty row stream started at this sheet's first free row, so its own first free row
    // lies at or after every row held in memory.
    if (m_stream && !m_stream->Empty())
        return m_stream->FirstFreeRow();
    // The search runs from the last row backwards; rows holding only formats or formulas without
    // values do not count.
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        for (const auto& cell : it->cells)
            if (cell.HasValue())
                return it->index + 1;
    return 0;
}

std::uint32_t CWorksheet::NextUsedRow(std::uint32_t row) const
{
    if (m_pieces)
        return NextUsedRowInPieces(row);
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                               [](const CRow& r, std::uint32_t row) { return r.index < row; });
    for (; it != m_rows.end(); ++it)
        for (const auto& cell : it->cells)
            if (cell.HasValue())
                return it->index;
    // kMaxRows means that no row at or after row holds a value.
    return kMaxRows;
}

template <class Flush>
void CWorksheet::WriteRows(const std::vector<std::uint32_t>& sstIndex, std::string& out, Flush&& flush) const
{
    size_t cellCount = 0;
    std::uint32_t minRow = UINT32_MAX, maxRow = 0, minCol = UINT32_MAX, maxCol = 0;
    // The extent covers every kept cell, blank formatted ones included, so the dimension spans
    // them too.
    for (const auto& row : m_rows)
    {
        const std::uint32_t r = row.index;
        cellCount += row.cells.size();
        if (row.cells.empty())
            continue;
        minRow = std::min(minRow, r);
        maxRow = std::max(maxRow, r);
        minCol = std::min<std::uint32_t>(minCol, row.cells.front().col);
        maxCol = std::max<std::uint32_t>(maxCol, row.cells.back().col);
    }
    if (m_stream && !m_stream->Empty())
    {
        minRow = std::min(minRow, m_stream->MinRow());
        maxRow = std::max(maxRow, m_stream->FirstFreeRow() - 1);
        minCol = std::min(minCol, m_stream->MinCol());
        maxCol = std::max(maxCol, m_stream->MaxCol());
    }

    // A shared formula whose defining cell was overwritten cannot stand: its other cells keep
    // their cached values only.
    std::unordered_set<std::int64_t> groups;
    // Shared groups whose master cell still holds its formula are collected here; a dependent cell
    // of any other group is written without its formula.
    for (const auto& row : m_rows)
        for (const auto& cell : row.cells)
            if (cell.formula && m_formulas[cell.formula - 1].master)
                groups.insert(m_formulas[cell.formula - 1].shared);
    auto formulaOf = [&](const CCell& cell) -> const CFormula* {
        if (!cell.formula)
            return nullptr;
        const CFormula& f = m_formulas[cell.formula - 1];
        if (f.shared >= 0 && !f.master && !groups.count(f.shared))
            return nullptr;
        return &f;
    };

    // The reserve is capped at 1 MiB, since the flush after each row can drain the output.
    out.reserve(std::min<std::size_t>(m_head.size() + m_tail.size() + cellCount * 40 + m_rows.size() * 32 + 64,
                                      std::size_t(1) << 20));
    const std::string& p = m_prefix;
    if (m_dimensionAt != std::string::npos)
    {
        out.append(m_head, 0, m_dimensionAt);
        out += '<';
        out += p;
        out += "dimension ref=\"";
        // A sheet without cells gets the dimension A1, a single cell gets its own reference, and
        // anything larger gets a range.
        if (minRow == UINT32_MAX)
        {
            out += "A1";
        }
        else
        {
            AppendRef(out, minRow, minCol);
            if (minRow != maxRow || minCol != maxCol)
            {
                out += ':';
                AppendRef(out, maxRow, maxCol);
            }
        }
        out += "\"/>";
        out.append(m_head, m_dimensionAt);
    }
    else
    {
        out += m_head;
    }

    out += '<';
    out += p;
    out += "sheetData>";
    for (const auto& row : m_rows)
    {
        const std::uint32_t r = row.index;
        // Rows with no cells and no attributes are left out; rows with only attributes are written
        // self-closed.
        if (row.cells.empty() && row.attributes == 0)
            continue;
        out += '<';
        out += p;
        out += "row r=\"";
        AppendUnsigned(out, r + 1);
        out += '"';
        if (row.attributes)
            out += m_rowAttributes[row.attributes - 1];
        if (row.cells.empty())
        {
            out += "/>";
            continue;
        }
        out += '>';
        for (const auto& cell : row.cells)
        {
            const CFormula* formula = formulaOf(cell);
            out += '<';
            out += p;
            out += "c r=\"";
            AppendRef(out, r, cell.col);
            out += '"';
            if (cell.style)
            {
                out += " s=\"";
                AppendUnsigned(out, cell.style);
                out += '"';
            }
            CellKind kind = cell.kind;
            // Formula text whose formula was dropped is written as an inline string, since it has
            // no shared-strings index.
            if (kind == CellKind::FormulaText && !formula)
                kind = CellKind::Text; // written inline below: it is not in the shared strings
            switch (kind)
            {
            case CellKind::Blank:
            case CellKind::Number:
                break;
            case CellKind::Text:
                // An ordinary text cell is written as a shared-string reference; sstIndex maps its
                // pool index to its index in the written part.
                out += cell.kind == CellKind::FormulaText ? " t=\"inlineStr\"" : " t=\"s\"";
                break;
            case CellKind::Bool:
                out += " t=\"b\"";
                break;
            case CellKind::Error:
                out += " t=\"e\"";
                break;
            case CellKind::FormulaText:
                out += " t=\"str\"";
                break;
            case CellKind::Date:
                out += " t=\"d\"";
                break;
            }
            // A blank cell without a formula only carries its format and is written self-closed.
            if (kind == CellKind::Blank && !formula)
            {
                out += "/>";
                continue;
            }
            out += '>';
            if (formula)
                out += formula->xml;
            if (kind == CellKind::Text && cell.kind == CellKind::FormulaText)
            {
                AppendTextElement(out, p, "is", m_strings.Text(cell.text));
            }
            else if (kind != CellKind::Blank)
            {
                out += '<';
                out += p;
                out += "v>";
                switch (kind)
                {
                case CellKind::Number:
                case CellKind::Bool:
                    AppendNumber(out, cell.number);
                    break;
                case CellKind::Text:
                    AppendUnsigned(out, sstIndex[cell.text]);
                    break;
                // Error, formula-text and date cells write their text escaped in <v>.
                default:
                    AppendEscapedText(out, m_strings.Text(cell.text));
                    break;
                }
                out += "</";
                out += p;
                out += "v>";
            }
            out += "</";
            out += p;
            out += "c>";
        }
        out += "</";
        out += p;
        out += "row>";
        // Called after each row, so Compress can deflate the rows as they come instead of holding
        // the whole sheet as text.
        flush();
    }
}

void CWorksheet::WriteEnd(std::string& out) const
{
    out += "</";
    out += m_prefix;
    out += "sheetData>";
    out += m_tail;
}

std::string CWorksheet::Write(const std::vector<std::uint32_t>& sstIndex) const
{
    std::string out;
    WriteRows(sstIndex, out, [] {});
    // A sheet with a row stream has no complete text form here, so only Compress can save it.
    if (m_stream)
        throw CXlsxException(XlsxError::FileWrite, "rows written out have no text form");
    WriteEnd(out);
    return out;
}

CWorksheet::CPieces CWorksheet::Compress(const std::vector<std::uint32_t>& sstIndex)
{
    if (m_pieces)
        throw CXlsxException(XlsxError::FileWrite, "a book loaded for reading cannot be saved");
    CPieces pieces;
    {
        CPartDeflater head(false);
        // The head piece holds the head, the dimension and the rows held in memory. Streamed rows
        // follow them, and the end piece closes <sheetData> and adds the tail.
        WriteRows(sstIndex, head.Input(), [&] { head.Pump(); });
        pieces.head = std::make_unique<CCompressedPiece>(head.Finish(false));
    }
    if (m_stream)
        pieces.rows = &m_stream->Finish();
    CPartDeflater end(false);
    WriteEnd(end.Input());
    pieces.end = std::make_unique<CCompressedPiece>(end.Finish(true));
    return pieces;
}

void CWorksheet::StartStream()
{
    if (m_pieces)
        throw CXlsxException(XlsxError::FileWrite, "a sheet read in pieces cannot be written");
    // The stream starts at the first free row, so streamed rows follow the rows held in memory; a
    // second call keeps the existing stream.
    if (!m_stream)
        m_stream = std::make_unique<CRowStream>(FirstFreeRow(), m_prefix);
}



} // namespace vh::xlsx::detail
