/**
 * @file worksheet.h
 * @brief The first worksheet's part: a compact cell model, its reader and its writer.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/sheet.h"
#include "xlsx/xlsxerror.h"

namespace vh::xlsx::detail
{

/// The most cells a sheet may hold on load: far above the tool's tables (100,000 rows of 48
/// columns), low enough that a small hostile file cannot make the model take gigabytes.
constexpr std::size_t kMaxCells = 8'000'000;
/// The most formula cells a sheet may hold on load (each keeps its XML).
constexpr std::size_t kMaxFormulas = 1'000'000;

class CSharedStrings;
class CXmlScanner;
class CRowStream;
class CZipArchive;
class CPartDeflater;
struct CCompressedPiece;

/// What a cell holds.
enum class CellKind : std::uint8_t
{
    Blank,       ///< no value (kept for its format, or a formula without a cached value)
    Number,      ///< CCell::number
    Text,        ///< pool text CCell::text, written as a shared string
    Bool,        ///< CCell::number is 0 or 1
    Error,       ///< pool text CCell::text ("#N/A")
    FormulaText, ///< cached text result of the formula, pool text CCell::text
    Date,        ///< ISO 8601 date text, pool text CCell::text
};

/// One cell; 24 bytes, so a 100,000-row sheet fits in a few megabytes.
struct CCell
{
    double number = 0;
    std::uint32_t text = 0;
    std::uint32_t style = 0;   ///< index into the styles part's cell formats
    std::uint32_t formula = 0; ///< 0, or 1 + index into the sheet's formulas
    std::uint16_t col = 0;
    CellKind kind = CellKind::Blank;

    /// @return whether the cell counts as used (a value, or a formula)
    bool HasValue() const { return kind != CellKind::Blank || formula != 0; }
};

/// One row: its cells in column order and the attributes of its element (height, format, ...).
struct CRow
{
    /// @param[in] memory where the cells live: the sheet's own
    explicit CRow(std::pmr::memory_resource* memory) : cells(memory) {}

    std::pmr::vector<CCell> cells;
    std::uint32_t index = 0;      ///< zero-based row number
    std::uint32_t attributes = 0; ///< 0, or 1 + index into the sheet's row attribute texts
};

/**
 * @brief The first worksheet of a book. The XML before and after the cell data (views, column
 *        widths, merges, page setup) is kept as loaded; the cells are held in a compact model
 *        and written anew. Owns the Sheet object the book hands out. One thread.
 */
class CWorksheet
{
public:
    /// @param[in] strings the book's text pool, which outlives the sheet
    explicit CWorksheet(CSharedStrings& strings);
    CWorksheet(const CWorksheet&) = delete;
    CWorksheet& operator=(const CWorksheet&) = delete;

    /**
     * @brief Reads the worksheet part.
     * @throw CXlsxException MalformedXml, BadCell
     */
    void Load(std::string_view xml, const std::string& partName);

    /**
     * @brief Reads the part from entry @p index of @p archive (which outlives the sheet) a piece
     *        at a time, as its rows are
     *        asked for (Book::loadForReading): rows are kept only while a reader may still want
     *        them (the first kLeadingRows, and those from the last row asked for on); a row
     *        further back is found by reading the part again from its start. Rows must stand in
     *        order. The part up to its rows is read and checked here; a fault found later is
     *        kept (Fault()), and the sheet then holds no row.
     * @throw CXlsxException for a part whose start is bad
     */
    void OpenForReading(const CZipArchive& archive, std::uint64_t index, const std::string& partName);

    /// @return whether the sheet is read a piece at a time (it cannot be changed or written)
    bool ReadsInPieces() const { return m_pieces != nullptr; }

    /// @return the fault found while reading in pieces, or nullptr
    const CXlsxException* Fault() const;

    /// @return the text of a cell's text index
    std::string_view Text(std::uint32_t index) const;

    /// The rows always kept by a sheet read in pieces: the stamp and header rows and a few more.
    static constexpr std::uint32_t kLeadingRows = 16;

    /**
     * @brief The part's XML.
     * @param[in] sstIndex for every pool text, its index in the written shared strings
     */
    std::string Write(const std::vector<std::uint32_t>& sstIndex) const;

    /// The part as compressed pieces to lay end to end (see partdeflater.h).
    struct CPieces
    {
        std::unique_ptr<CCompressedPiece> head; ///< the XML up to the rows written out
        const CCompressedPiece* rows = nullptr; ///< those rows (the stream's own), or null
        std::unique_ptr<CCompressedPiece> end;  ///< the rest of the part
    };

    /**
     * @brief The part, compressed as it is made. The rows written out so far are finished: no row
     *        can be added to them afterwards.
     * @param[in] sstIndex for every pool text, its index in the written shared strings
     * @throw CXlsxException FileWrite
     */
    CPieces Compress(const std::vector<std::uint32_t>& sstIndex);

    /// @brief From now on, rows below every row the sheet holds are written out (Sheet::streamRows).
    void StartStream();
    /// @return the row stream, or nullptr when rows are not written out
    CRowStream* Stream() const { return m_stream.get(); }

    /// @brief Calls @p mark with the pool index of every text cell written as a shared string.
    template <typename F>
    void ForEachSharedText(F&& mark) const
    {
        for (const auto& row : m_rows)
            for (const auto& cell : row.cells)
                if (cell.kind == CellKind::Text)
                    mark(cell.text);
    }

    /// @return the API object
    Sheet& Api() { return m_sheet; }

    /// @return the cell at a position, or nullptr
    const CCell* Find(std::uint32_t row, std::uint32_t col) const;
    /// @return the cell at a position, made blank when missing; its formula is dropped
    CCell& Put(std::uint32_t row, std::uint32_t col);
    /// @brief Empties a rectangle (inclusive bounds inside the limits).
    void Clear(std::uint32_t rowFirst, std::uint32_t rowLast, std::uint32_t colFirst, std::uint32_t colLast);
    /// @return the row after the last row with a used cell
    std::uint32_t FirstFreeRow() const;
    /// @return the first row at or after @p row with a used cell, or kMaxRows when none
    std::uint32_t NextUsedRow(std::uint32_t row) const;
    /// @return the book's text pool
    CSharedStrings& Strings() const { return m_strings; }

    ~CWorksheet();

private:
    struct CFormula
    {
        std::string xml;          ///< the <f> element as loaded
        std::int64_t shared = -1; ///< shared-formula group, or -1
        bool master = false;      ///< whether this cell defines its shared group
    };

    // Writes the part up to and with the sheet's own rows, then calls flush() whenever the text
    // has grown large; the end of the part comes from WriteEnd.
    template <class Flush>
    void WriteRows(const std::vector<std::uint32_t>& sstIndex, std::string& out, Flush&& flush) const;
    void WriteEnd(std::string& out) const;

    CRow& RowAt(std::uint32_t row);
    std::vector<CRow>::iterator LowerBound(std::uint32_t row);
    void SortRows();
    void LoadCells(CXmlScanner& scanner, const std::string& partName, std::string& value, std::size_t rowsHint);
    std::uint32_t AppendCellText(std::string_view text);
    std::pmr::memory_resource* CellMemory();
    // Reading in pieces: makes sure every row up to @p row is read (or the part is done).
    void Reach(std::uint32_t row) const;
    std::uint32_t NextUsedRowInPieces(std::uint32_t row) const;
    std::uint32_t FirstFreeRowInPieces() const;
    void ReadPiece();
    void RestartPieces();
    void KeepWindow();
    std::uint32_t LoadCell(CXmlScanner& scanner, const std::string& partName, CRow& row, std::uint32_t rowIndex,
                           std::uint32_t col, std::string& value);

    CSharedStrings& m_strings;
    std::string m_head;                            // the part up to <sheetData>, <dimension> cut out
    std::string m_tail;                            // the part after </sheetData>
    std::size_t m_dimensionAt = std::string::npos; // where <dimension> stood in m_head
    std::string m_prefix;                          // element prefix of the loaded part ("x:")
    // The rows' cells, taken from large chunks that are let go together: a heap block per row
    // would make a sheet of 100,000 rows fault its memory in 4 KiB at a time. A sheet lives for
    // one export or import, so what a growing row leaves behind is not reused. Before the rows.
    std::pmr::monotonic_buffer_resource m_cellMemory;
    // Rows in row order. A sorted vector rather than a tree: rows are loaded and written one
    // after the other, so nearly every new row goes at the end, without a node to allocate.
    std::vector<CRow> m_rows;
    mutable std::size_t m_lastFound = 0; // read cache: position of the row found last
    std::size_t m_loadedCells = 0;
    std::vector<std::string> m_rowAttributes;
    std::vector<CFormula> m_formulas;
    std::unique_ptr<CRowStream> m_stream; // the rows written out, when they are
    struct CPieceRead;
    std::unique_ptr<CPieceRead> m_pieces; // the part read a piece at a time, when it is
    std::uint32_t m_nextRow = 0;          // the number of a row without its own
    Sheet m_sheet;
};

} // namespace vh::xlsx::detail
