/*
 * Implements Sheet on top of a CWorksheet that holds the cells and their shared strings. A read
 * finds the cell and turns its kind into text or a number; text, formula-text and error cells each
 * hold an index into the worksheet's strings. A write refuses cells outside the limits and
 * worksheets that ReadsInPieces. It then hands a row the row stream takes to that stream, and
 * otherwise puts the cell in memory, interning any text.
 */
#include "xlsx/sheet.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "core/utf16.h"
#include "xlsx/detail/rowstream.h"
#include "xlsx/detail/sharedstrings.h"
#include "xlsx/detail/worksheet.h"
#include "xlsx/detail/xmltext.h"

namespace
{

bool InLimits(int row, int col)
{
    // Negative values are turned away here, before any cast to std::uint32_t, where -1 would
    // become 4294967295.
    return row >= 0 && row < kMaxRows && col >= 0 && col < kMaxColumns;
}

/// @return the cell at (@p row, @p col), or nullptr when it is outside the sheet or has no cell
const vh::xlsx::detail::CCell* FindCell(const vh::xlsx::detail::CWorksheet& worksheet, int row, int col)
{
    if (!InLimits(row, col))
        return nullptr;
    return worksheet.Find(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
}

/// Puts a text cell that refers to shared string @p index.
void PutSharedText(vh::xlsx::detail::CWorksheet& worksheet, int row, int col, std::uint32_t index)
{
    vh::xlsx::detail::CCell& cell = worksheet.Put(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
    cell.kind = vh::xlsx::detail::CellKind::Text;
    cell.text = index;
}

} // namespace

Sheet::Sheet(vh::xlsx::detail::CWorksheet& worksheet) : m_worksheet(worksheet) {}

Sheet::~Sheet() = default;

std::optional<wxString> Sheet::readStr(int row, int col) const
{
    using vh::xlsx::detail::CellKind;
    const vh::xlsx::detail::CCell* cell = FindCell(m_worksheet, row, col);
    if (!cell)
        return std::nullopt;
    switch (cell->kind)
    {
    case CellKind::Blank:
        return std::nullopt;
    case CellKind::Number: {
        std::string text;
        vh::xlsx::detail::AppendNumber(text, cell->number);
        return wxString::FromAscii(text.c_str());
    }
    case CellKind::Bool:
        return wxString(cell->number != 0 ? "TRUE" : "FALSE");
    default:
        // Text, formula-text and error cells all land here, since each holds a shared-string index
        // in cell->text; a #NUM! written by writeNum reads back as "#NUM!".
        return vh::xlsx::detail::FromUtf8(m_worksheet.Text(cell->text));
    }
}

std::optional<std::string_view> Sheet::readUtf8(int row, int col) const
{
    using vh::xlsx::detail::CellKind;
    const vh::xlsx::detail::CCell* cell = FindCell(m_worksheet, row, col);
    if (!cell)
        return std::nullopt;
    switch (cell->kind)
    {
    case CellKind::Blank:
        return std::nullopt;
    case CellKind::Number:
        // The number's text lives in m_number so the returned view outlives this call; the next
        // number read overwrites it.
        m_number.clear();
        vh::xlsx::detail::AppendNumber(m_number, cell->number);
        return std::string_view(m_number);
    case CellKind::Bool:
        return std::string_view(cell->number != 0 ? "TRUE" : "FALSE");
    default:
        return m_worksheet.Text(cell->text);
    }
}

bool Sheet::writeStr(int row, int col, const wxString& text)
{
    if (!InLimits(row, col) || m_worksheet.ReadsInPieces())
        return false;
    // When the row stream takes this row, the text goes to it as UTF-8, and the stream's answer
    // becomes the result.
    if (auto* stream = m_worksheet.Stream(); stream && stream->Takes(static_cast<std::uint32_t>(row)))
        return stream->PutText(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col),
                               vh::xlsx::detail::ToUtf8(text));
    // Otherwise the text is interned, so equal plain texts share one entry, and the cell points at
    // that entry.
    std::uint32_t index = m_worksheet.Strings().Intern(text);
    PutSharedText(m_worksheet, row, col, index);
    return true;
}

bool Sheet::writeStr(int row, int col, std::u16string_view text)
{
    if (!InLimits(row, col) || m_worksheet.ReadsInPieces())
        return false;
    if (auto* stream = m_worksheet.Stream(); stream && stream->Takes(static_cast<std::uint32_t>(row)))
        return stream->PutText(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), text);
    std::string utf8;
    // The shared strings hold UTF-8, so the UTF-16 text is converted before it is interned.
    AppendUtf16AsUtf8(text, utf8);
    std::uint32_t index = m_worksheet.Strings().Intern(std::string_view(utf8));
    PutSharedText(m_worksheet, row, col, index);
    return true;
}

double Sheet::readNum(int row, int col) const
{
    using vh::xlsx::detail::CellKind;
    const vh::xlsx::detail::CCell* cell = FindCell(m_worksheet, row, col);
    if (!cell)
        return 0;
    switch (cell->kind)
    {
    case CellKind::Number:
    case CellKind::Bool:
        // A boolean keeps 1 or 0 in number, so it reads as that value.
        return cell->number;
    case CellKind::Text:
    case CellKind::FormulaText:
        return vh::xlsx::detail::ParseNumber(m_worksheet.Text(cell->text)).value_or(0.0);
    default:
        return 0;
    }
}

std::optional<double> Sheet::readNumStrict(int row, int col) const
{
    using vh::xlsx::detail::CellKind;
    const vh::xlsx::detail::CCell* cell = FindCell(m_worksheet, row, col);
    if (!cell)
        return std::nullopt;
    switch (cell->kind)
    {
    case CellKind::Number:
        return cell->number;
    case CellKind::Text:
    case CellKind::FormulaText:
        return vh::xlsx::detail::ParseNumber(m_worksheet.Text(cell->text));
    // Booleans, errors and blanks give nothing here, unlike readNum, which gives a boolean's 1 or
    // 0.
    default:
        return std::nullopt;
    }
}

bool Sheet::writeNum(int row, int col, double value)
{
    if (!InLimits(row, col) || m_worksheet.ReadsInPieces())
        return false;
    if (auto* stream = m_worksheet.Stream(); stream && stream->Takes(static_cast<std::uint32_t>(row)))
        return std::isfinite(value)
                   ? stream->PutNumber(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), value)
                   : stream->PutError(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), "#NUM!");
    // A NaN or an infinity cannot be stored as a number, so the cell becomes an error cell whose
    // text is the interned "#NUM!".
    if (!std::isfinite(value))
    {
        std::uint32_t index = m_worksheet.Strings().Intern(std::string_view("#NUM!"));
        vh::xlsx::detail::CCell& cell =
            m_worksheet.Put(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
        cell.kind = vh::xlsx::detail::CellKind::Error;
        cell.text = index;
        return true;
    }
    vh::xlsx::detail::CCell& cell = m_worksheet.Put(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
    cell.kind = vh::xlsx::detail::CellKind::Number;
    cell.number = value;
    return true;
}

bool Sheet::clear(int rowFirst, int rowLast, int colFirst, int colLast)
{
    rowFirst = std::max(rowFirst, 0);
    colFirst = std::max(colFirst, 0);
    rowLast = std::min(rowLast, kMaxRows - 1);
    colLast = std::min(colLast, kMaxColumns - 1);
    // Example: clear(-5, 3, 0, 99999) clamps to rows 0 to 3 and columns 0 to 16383; a worksheet
    // read in pieces is left untouched, yet true is still returned.
    if (rowFirst > rowLast || colFirst > colLast || m_worksheet.ReadsInPieces())
        return true;
    m_worksheet.Clear(static_cast<std::uint32_t>(rowFirst), static_cast<std::uint32_t>(rowLast),
                      static_cast<std::uint32_t>(colFirst), static_cast<std::uint32_t>(colLast));
    return true;
}

bool Sheet::streamRows()
{
    try
    {
        // Any exception from starting the stream becomes false, and the rows stay in the sheet.
        m_worksheet.StartStream();
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

int Sheet::lastRow() const
{
    return static_cast<int>(m_worksheet.FirstFreeRow());
}

int Sheet::nextRow(int row) const
{
    // Rows at or past the limit have no next row; a negative row is raised to 0 before the cast,
    // so the search starts at the top.
    if (row >= kMaxRows)
        return kMaxRows;
    return static_cast<int>(m_worksheet.NextUsedRow(static_cast<std::uint32_t>(std::max(row, 0))));
}
