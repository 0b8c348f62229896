/*
 * Buffers the cells of one row at a time, sorted by column with their texts in one UTF-8 string,
 * and turns each finished row into row XML fed to a deflater that keeps its output in a temporary
 * file. A cell of a later row writes out the current row first; rows already written, and rows
 * before the first row taken, are refused. Finish writes any pending row and ends the piece with a
 * sync flush so more of the part can follow it. The extent fields record the rows and columns
 * written.
 */
#include "xlsx/detail/rowstream.h"

#include <algorithm>
#include <charconv>

#include "core/utf16.h"
#include "xlsx/detail/xmltext.h"

namespace vh::xlsx::detail
{

namespace
{
void AppendRowNumber(std::string& out, std::uint32_t row)
{
    char buf[16];
    // Rows are counted from 0 here while the XML numbers them from 1; sixteen characters hold the
    // ten digits a 32-bit number needs.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, row + 1);
    out.append(buf, static_cast<std::size_t>(end - buf));
}
} // namespace

CRowStream::CRowStream(std::uint32_t firstRow, std::string prefix)
    : m_firstRow(firstRow), m_prefix(std::move(prefix)), m_deflater(std::make_unique<CPartDeflater>(true))
{
}

CRowStream::CStreamCell* CRowStream::Cell(std::uint32_t row, std::uint32_t col)
{
    // After Finish, or above the first row taken, the write is refused.
    if (m_finished || row < m_firstRow)
        return nullptr;
    if (row != m_row || m_cells.empty())
    {
        if (!m_cells.empty())
        {
            if (row < m_row)
                return nullptr; // written out already
            WriteRow();
        }
        else if (m_rows > 0 && row <= m_lastRow)
        {
            return nullptr;
        }
        m_row = row;
    }
    // Cells come in column order, as a writer fills a row from left to right; any other order
    // is kept sorted, and a cell written twice keeps its last value.
    auto at = m_cells.end();
    // Cells arriving in column order are appended without a search; only a repeated or earlier
    // column searches, so columns 0, 2 then 1 end up as 0, 1, 2.
    if (!m_cells.empty() && m_cells.back().col >= col)
        at = std::lower_bound(m_cells.begin(), m_cells.end(), col,
                              [](const CStreamCell& c, std::uint32_t col) { return c.col < col; });
    // An existing cell is reused, so a second write overwrites it; a new cell starts as the number
    // 0.
    if (at == m_cells.end() || at->col != col)
        at = m_cells.insert(at, CStreamCell{col, Kind::Number, 0, 0, 0});
    return &*at;
}

bool CRowStream::PutNumber(std::uint32_t row, std::uint32_t col, double value)
{
    CStreamCell* cell = Cell(row, col);
    if (cell == nullptr)
        return false;
    cell->kind = Kind::Number;
    cell->number = value;
    return true;
}

bool CRowStream::PutText(std::uint32_t row, std::uint32_t col, std::string_view utf8)
{
    CStreamCell* cell = Cell(row, col);
    if (cell == nullptr)
        return false;
    cell->kind = Kind::Text;
    cell->begin = static_cast<std::uint32_t>(m_texts.size());
    // The text of an overwritten cell stays in m_texts until the row is written; only begin and
    // end point at the current text.
    m_texts.append(utf8);
    cell->end = static_cast<std::uint32_t>(m_texts.size());
    return true;
}

bool CRowStream::PutText(std::uint32_t row, std::uint32_t col, std::u16string_view utf16)
{
    CStreamCell* cell = Cell(row, col);
    if (cell == nullptr)
        return false;
    cell->kind = Kind::Text;
    cell->begin = static_cast<std::uint32_t>(m_texts.size());
    AppendUtf16AsUtf8(utf16, m_texts);
    cell->end = static_cast<std::uint32_t>(m_texts.size());
    return true;
}

bool CRowStream::PutError(std::uint32_t row, std::uint32_t col, std::string_view code)
{
    if (!PutText(row, col, code))
        return false;
    // PutText has just found or made the cell of col, so this search always lands on it and turns
    // it into an error cell.
    std::lower_bound(m_cells.begin(), m_cells.end(), col,
                     [](const CStreamCell& c, std::uint32_t col) { return c.col < col; })
        ->kind = Kind::Error;
    return true;
}

void CRowStream::WriteRow()
{
    std::string& out = m_deflater->Input();
    const std::string& p = m_prefix;
    out += '<';
    out += p;
    out += "row r=\"";
    // With row 0 and prefix x: this opens <x:row r="1">; each cell's reference is its column name
    // followed by the same number.
    AppendRowNumber(out, m_row);
    out += "\">";
    for (const CStreamCell& cell : m_cells)
    {
        out += '<';
        out += p;
        out += "c r=\"";
        AppendColumnName(out, cell.col);
        AppendRowNumber(out, m_row);
        const std::string_view text = std::string_view(m_texts).substr(cell.begin, cell.end - cell.begin);
        switch (cell.kind)
        {
        case Kind::Number:
            out += "\"><";
            out += p;
            out += "v>";
            AppendNumber(out, cell.number);
            out += "</";
            out += p;
            out += "v>";
            break;
        case Kind::Error:
            // An error code goes into a v element, escaped like text, with t="e".
            out += "\" t=\"e\"><";
            out += p;
            out += "v>";
            AppendEscapedText(out, text);
            out += "</";
            out += p;
            out += "v>";
            break;
        case Kind::Text:
            // Inline: a text that stands once needs no entry of its own in the shared strings,
            // and a reader takes it with its row.
            out += "\" t=\"inlineStr\">";
            AppendTextElement(out, p, "is", text);
            break;
        }
        out += "</";
        out += p;
        out += "c>";
    }
    out += "</";
    out += p;
    out += "row>";
    // Pump compresses only once enough rows have gathered, so most rows just add to the input.
    m_deflater->Pump();

    m_minRow = std::min(m_minRow, m_row);
    // WriteRow runs only with cells pending, and they are sorted, so the front and back give the
    // row's least and greatest column.
    m_minCol = std::min(m_minCol, m_cells.front().col);
    m_maxCol = std::max(m_maxCol, m_cells.back().col);
    m_lastRow = m_row;
    ++m_rows;
    m_cells.clear();
    // Texts are cleared with the cells, so m_texts never holds more than one row's worth.
    m_texts.clear();
}

std::uint32_t CRowStream::FirstFreeRow() const
{
    // A pending row counts as written when giving the next free row.
    if (!m_cells.empty())
        return m_row + 1;
    return m_rows > 0 ? m_lastRow + 1 : 0;
}

const CCompressedPiece& CRowStream::Finish()
{
    if (!m_finished)
    {
        if (!m_cells.empty())
            WriteRow();
        // The piece ends with a sync flush rather than closing the stream, since more of the part
        // follows these rows.
        m_piece = m_deflater->Finish(false);
        // The deflater is released once its piece is taken; m_finished makes later calls return
        // the same piece.
        m_deflater.reset();
        m_finished = true;
    }
    return m_piece;
}

} // namespace vh::xlsx::detail
