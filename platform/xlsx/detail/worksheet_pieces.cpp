// The first worksheet read a piece at a time (Book::loadForReading): the part is inflated in
// pieces that end after a row, each piece is scanned on its own, and only the rows a reader may
// still want are kept, with their texts.

#include "xlsx/detail/worksheet.h"

#include <algorithm>

#include "core/hugepages.h"
#include "xlsx/detail/rowstream.h"
#include "xlsx/detail/sharedstrings.h"
#include "xlsx/detail/xmlscanner.h"
#include "xlsx/detail/ziparchive.h"
#include "xlsx/xlsxerror.h"

namespace vh::xlsx::detail
{

namespace
{
/// How much of the part is inflated at a time.
constexpr std::size_t kPieceBytes = 1 << 20;
/// The longest stretch of the part without a row end (or the part's start before its rows)
/// that is read before the part is taken as bad: far beyond any row of a table.
constexpr std::size_t kMaxStretchBytes = 64u << 20;
/// How many rows behind the last row asked for may be kept before they are let go.
constexpr std::size_t kWindowRows = 4096;
/// Cell texts read in pieces have this bit in their index (shared strings never reach it).
constexpr std::uint32_t kWindowText = 0x80000000u;
} // namespace

struct CWorksheet::CPieceRead
{
    CPieceRead(const CZipArchive& zip, std::uint64_t entry, std::string part)
        : archive(zip), index(entry), partName(std::move(part))
    {
    }

    const CZipArchive& archive;
    std::uint64_t index;
    std::string partName;
    std::unique_ptr<CZipArchive::CEntryReader> reader;
    std::string buffer;        // inflated and not yet scanned, from `scanned` on
    std::size_t scanned = 0;
    bool inflated = false;     // the whole entry has been inflated
    bool done = false;         // the whole part has been scanned
    std::string rowEnd;        // "</row>" with the part's prefix
    std::vector<std::string> openNames;
    std::uint32_t lowWater = 0;   // the last row asked for: rows before it may go
    std::uint32_t windowStart = 0; // rows from kLeadingRows up to this one have gone
    std::uint32_t firstFree = 0;   // the row after the last used row read so far
    std::unique_ptr<CXlsxException> fault;
    // The rows' cells and texts; let go together when the window moves.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> cells;
    std::string chars;
    std::vector<std::uint32_t> offsets{0};
    std::string value;

    /// Inflates another piece; false at the end of the entry.
    bool InflateMore()
    {
        if (inflated)
            return false;
        if (!reader->ReadMore(buffer, kPieceBytes))
            inflated = true;
        return !inflated;
    }
};

CWorksheet::CWorksheet(CSharedStrings& strings)
    : m_strings(strings), m_cellMemory(vh::core::HugePageChunks()), m_sheet(*this)
{
    // A sheet that was never loaded is an empty worksheet.
    m_head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    m_dimensionAt = m_head.size();
    m_tail = "</worksheet>";
}

CWorksheet::~CWorksheet()
{
    // The rows go before the memory of a sheet read in pieces, which holds their cells.
    m_rows.clear();
}

std::pmr::memory_resource* CWorksheet::CellMemory()
{
    return m_pieces ? m_pieces->cells.get() : static_cast<std::pmr::memory_resource*>(&m_cellMemory);
}

std::uint32_t CWorksheet::AppendCellText(std::string_view text)
{
    if (!m_pieces)
        return m_strings.Append(text);
    m_pieces->chars.append(text);
    m_pieces->offsets.push_back(static_cast<std::uint32_t>(m_pieces->chars.size()));
    return kWindowText | static_cast<std::uint32_t>(m_pieces->offsets.size() - 2);
}

std::string_view CWorksheet::Text(std::uint32_t index) const
{
    if ((index & kWindowText) == 0 || !m_pieces)
        return m_strings.Text(index);
    const std::uint32_t i = index & ~kWindowText;
    return std::string_view(m_pieces->chars).substr(m_pieces->offsets[i], m_pieces->offsets[i + 1] - m_pieces->offsets[i]);
}

const CXlsxException* CWorksheet::Fault() const
{
    return m_pieces ? m_pieces->fault.get() : nullptr;
}

void CWorksheet::OpenForReading(const CZipArchive& archive, std::uint64_t index, const std::string& partName)
{
    m_rows.clear();
    m_rowAttributes.clear();
    m_formulas.clear();
    m_lastFound = 0;
    m_nextRow = 0;
    m_pieces = std::make_unique<CPieceRead>(archive, index, partName);
    RestartPieces();
    if (m_pieces->fault)
        throw CXlsxException(*m_pieces->fault);
}

void CWorksheet::RestartPieces()
{
    CPieceRead& p = *m_pieces;
    m_rows.clear();
    m_lastFound = 0;
    m_nextRow = 0;
    p.cells = std::make_unique<std::pmr::monotonic_buffer_resource>(vh::core::HugePageChunks());
    p.chars.clear();
    p.offsets.assign(1, 0);
    p.buffer.clear();
    p.scanned = 0;
    p.inflated = false;
    p.done = false;
    p.windowStart = 0;
    p.firstFree = 0;
    p.openNames.clear();
    try
    {
        p.reader = p.archive.OpenEntry(p.index);
        // The part up to its rows: scanned again, with more of it, until its <sheetData> start.
        for (;;)
        {
            const bool more = p.InflateMore();
            try
            {
                CXmlScanner scanner(p.buffer, p.partName);
                for (auto token = scanner.Next(); token != CXmlScanner::Token::End; token = scanner.Next())
                {
                    if (token != CXmlScanner::Token::StartElement)
                        continue;
                    if (scanner.Depth() == 1 && scanner.LocalName() != "worksheet")
                        scanner.Fail("the root is not <worksheet>");
                    if (scanner.Depth() == 1)
                        p.openNames.assign(1, std::string(scanner.QName()));
                    if (scanner.Depth() != 2 || scanner.LocalName() != "sheetData")
                        continue;
                    m_prefix = std::string(scanner.Prefix());
                    p.rowEnd = "</" + m_prefix + "row>";
                    if (!scanner.SelfClosing())
                        p.openNames.emplace_back(scanner.QName());
                    p.scanned = scanner.TokenEnd();
                    if (scanner.SelfClosing())
                        scanner.Next(); // its end, so that the rest of the part is all that is left
                    return;
                }
                scanner.Fail("no <sheetData>");
            }
            catch (const CXlsxException&)
            {
                // Cut off before its rows: read more, unless the part is all here.
                if (!more || p.buffer.size() > kMaxStretchBytes)
                    throw;
            }
        }
    }
    catch (const CXlsxException& e)
    {
        p.fault = std::make_unique<CXlsxException>(e);
        p.done = true;
    }
}

void CWorksheet::ReadPiece()
{
    CPieceRead& p = *m_pieces;
    const std::size_t rowsBefore = m_rows.size();
    const std::uint32_t nextRowBefore = m_nextRow;
    try
    {
        for (;;)
        {
            // A piece ends after the last row end inflated so far, or with the part.
            std::size_t cut = std::string::npos;
            if (p.openNames.size() == 2 && !p.inflated)
            {
                const std::size_t at = p.buffer.rfind(p.rowEnd);
                if (at != std::string::npos && at >= p.scanned)
                    cut = at + p.rowEnd.size();
            }
            const bool last = p.inflated;
            if (last)
                cut = p.buffer.size();
            if (cut == std::string::npos)
            {
                if (p.buffer.size() - p.scanned > kMaxStretchBytes)
                    throw CXlsxException(XlsxError::MalformedXml, p.partName + ": no row end in " +
                                                                      std::to_string(kMaxStretchBytes) + " bytes");
                p.InflateMore();
                continue;
            }
            std::vector<std::string_view> open(p.openNames.begin(), p.openNames.end());
            try
            {
                CXmlScanner scanner(std::string_view(p.buffer).substr(p.scanned, cut - p.scanned), p.partName, open,
                                    last);
                if (open.size() == 2)
                    LoadCells(scanner, p.partName, p.value, 0);
                if (last)
                    while (scanner.Next() != CXmlScanner::Token::End)
                    {
                    }
            }
            catch (const CXlsxException&)
            {
                // A row end inside a comment or a CDATA section cuts a piece wrongly: the rows
                // read are dropped and the piece is read again with more of the part.
                if (last || p.buffer.size() - p.scanned > kMaxStretchBytes)
                    throw;
                m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(rowsBefore), m_rows.end());
                m_nextRow = nextRowBefore;
                p.InflateMore();
                continue;
            }
            if (last)
                p.done = true;
            for (std::size_t i = rowsBefore; i < m_rows.size(); ++i)
                for (const CCell& cell : m_rows[i].cells)
                    if (cell.HasValue())
                        p.firstFree = m_rows[i].index + 1;
            p.scanned = cut;
            // What was scanned is let go once it is most of the buffer.
            if (p.scanned > p.buffer.size() / 2)
            {
                p.buffer.erase(0, p.scanned);
                p.scanned = 0;
            }
            return;
        }
    }
    catch (const CXlsxException& e)
    {
        p.fault = std::make_unique<CXlsxException>(e);
        p.done = true;
        m_rows.clear();
    }
}

void CWorksheet::KeepWindow()
{
    CPieceRead& p = *m_pieces;
    if (m_rows.size() < 2 * kWindowRows + kLeadingRows)
        return;
    // The leading rows and those from the last row asked for on stay, copied with their texts
    // into fresh memory; the rest goes with the old.
    auto cells = std::make_unique<std::pmr::monotonic_buffer_resource>(vh::core::HugePageChunks());
    std::string chars;
    std::vector<std::uint32_t> offsets{0};
    std::vector<CRow> kept;
    for (const CRow& row : m_rows)
    {
        if (row.index >= kLeadingRows && row.index < p.lowWater)
            continue;
        CRow& copy = kept.emplace_back(cells.get());
        copy.index = row.index;
        copy.attributes = row.attributes;
        copy.cells.assign(row.cells.begin(), row.cells.end());
        for (CCell& cell : copy.cells)
        {
            if ((cell.text & kWindowText) == 0 || (cell.kind != CellKind::Text && cell.kind != CellKind::FormulaText &&
                                                   cell.kind != CellKind::Error && cell.kind != CellKind::Date))
                continue;
            chars.append(Text(cell.text));
            offsets.push_back(static_cast<std::uint32_t>(chars.size()));
            cell.text = kWindowText | static_cast<std::uint32_t>(offsets.size() - 2);
        }
    }
    p.windowStart = std::max(p.windowStart, p.lowWater);
    m_rows.swap(kept);
    kept.clear();
    p.cells = std::move(cells);
    p.chars.swap(chars);
    p.offsets.swap(offsets);
    m_lastFound = 0;
}

void CWorksheet::Reach(std::uint32_t row) const
{
    auto* self = const_cast<CWorksheet*>(this);
    CPieceRead& p = *m_pieces;
    if (row >= kLeadingRows && row < p.windowStart && !p.fault)
        self->RestartPieces();
    if (row >= kLeadingRows)
        p.lowWater = row;
    while (!p.done && (m_rows.empty() || m_rows.back().index < row))
    {
        self->ReadPiece();
        self->KeepWindow();
    }
}

std::uint32_t CWorksheet::FirstFreeRowInPieces() const
{
    Reach(UINT32_MAX);
    return m_pieces->fault ? 0 : m_pieces->firstFree;
}

std::uint32_t CWorksheet::NextUsedRowInPieces(std::uint32_t row) const
{
    Reach(row);
    for (;;)
    {
        auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                   [](const CRow& r, std::uint32_t row) { return r.index < row; });
        for (; it != m_rows.end(); ++it)
            for (const auto& cell : it->cells)
                if (cell.HasValue())
                    return it->index;
        if (m_pieces->done)
            return kMaxRows;
        // Every row read so far is empty: go on from the row after them.
        row = std::max(row, m_rows.empty() ? row : m_rows.back().index + 1);
        Reach(row);
    }
}

} // namespace vh::xlsx::detail
