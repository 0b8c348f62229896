/**
 * @file rowstream.h
 * @brief The rows of a sheet that are written out as they are made: each row is kept until a
 *        later one starts, then its XML is compressed into an unnamed temporary file, so that a
 *        table of a million rows never stands whole in memory.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/detail/partdeflater.h"

namespace vh::xlsx::detail
{

/// The rows written out; made by CWorksheet::StartStream. One thread.
class CRowStream
{
public:
    /**
     * @param[in] firstRow the first row it takes: every row above stays in the sheet's model
     * @param[in] prefix the element prefix of the sheet's part ("x:" or empty)
     * @throw CXlsxException FileWrite when the temporary file cannot be made
     */
    CRowStream(std::uint32_t firstRow, std::string prefix);

    /// @return whether a write to @p row belongs here (a row below the sheet's own)
    bool Takes(std::uint32_t row) const { return row >= m_firstRow; }

    /// @name Cell writes; false for a row already written out (or after Finish)
    /// @{
    bool PutNumber(std::uint32_t row, std::uint32_t col, double value);
    bool PutText(std::uint32_t row, std::uint32_t col, std::string_view utf8);
    bool PutText(std::uint32_t row, std::uint32_t col, std::u16string_view utf16);
    bool PutError(std::uint32_t row, std::uint32_t col, std::string_view code);
    /// @}

    /// @return whether any row was written
    bool Empty() const { return m_rows == 0 && m_cells.empty(); }
    /// @return the row after the last row written (0 when none)
    std::uint32_t FirstFreeRow() const;
    /// @name The extent of the rows written (meaningful when not Empty())
    /// @{
    std::uint32_t MinRow() const { return m_minRow; }
    std::uint32_t MinCol() const { return m_minCol; }
    std::uint32_t MaxCol() const { return m_maxCol; }
    /// @}

    /**
     * @brief Writes out the last row and ends the piece, once; later writes are refused.
     * @return the compressed rows (a piece that others follow), kept by the stream
     * @throw CXlsxException FileWrite
     */
    const CCompressedPiece& Finish();

private:
    enum class Kind : std::uint8_t
    {
        Number,
        Text,
        Error
    };
    struct CStreamCell
    {
        std::uint32_t col;
        Kind kind;
        double number;
        std::uint32_t begin, end; // text in m_texts
    };

    /// @return the cell of @p col in the current row, made when missing; null when refused
    CStreamCell* Cell(std::uint32_t row, std::uint32_t col);
    void WriteRow();

    std::uint32_t m_firstRow;
    std::string m_prefix;
    std::unique_ptr<CPartDeflater> m_deflater;
    bool m_finished = false;
    // The row being made: its cells in column order and their texts, UTF-8.
    std::uint32_t m_row = 0;
    std::vector<CStreamCell> m_cells;
    std::string m_texts;
    CCompressedPiece m_piece;
    std::uint64_t m_rows = 0;
    std::uint32_t m_lastRow = 0;
    std::uint32_t m_minRow = UINT32_MAX, m_minCol = UINT32_MAX, m_maxCol = 0;
};

} // namespace vh::xlsx::detail
