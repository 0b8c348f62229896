/**
 * @file sheet.h
 * @brief One worksheet of a Book: cells read and written by zero-based row and column.
 *
 * A Sheet belongs to its Book and dies with Book::release(). It is not thread-safe: one thread
 * uses a book and its sheets at a time.
 *
 * Cell kinds and reads:
 * - readStr gives the text of a text cell (shared, inline, or the cached text of a formula). A
 *   number cell gives its shortest round-trip decimal text ("12.5", "1e+20"), a boolean "TRUE" or
 *   "FALSE", an error cell its code ("#N/A"). An empty or missing cell gives std::nullopt, which
 *   callers take as the empty text.
 * - readNum gives the number of a number cell (also the cached number of a formula), 1 or 0 for a
 *   boolean, and for a text cell the number its whole text spells in C notation after leading and
 *   trailing white space is dropped ("  12.5 " gives 12.5, "12,5" and "abc" give 0), so a number
 *   typed as text is not lost. Everything else, empty cells included, gives 0.
 *
 * Limits: rows 0 to kMaxRows - 1, columns 0 to kMaxColumns - 1 (those of Excel). A read outside
 * them gives nothing (std::nullopt or 0); a write outside them stores nothing and returns false;
 * clear() clamps its range to them.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <wx/string.h>

class Book;

namespace vh::xlsx::detail
{
class CWorksheet;
}

/// The number of rows of a sheet (Excel's limit); the last row is kMaxRows - 1.
constexpr int kMaxRows = 1048576;
/// The number of columns of a sheet (Excel's limit, column XFD); the last is kMaxColumns - 1.
constexpr int kMaxColumns = 16384;

/// A worksheet of a loaded Book. Made and owned by the Book; never deleted by its users.
class Sheet
{
public:
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    /**
     * @brief The text of a cell.
     * @param[in] row zero-based row  @param[in] col zero-based column
     * @return the text (see the file comment for non-text cells), or std::nullopt when the cell
     *         is empty, missing or outside the limits
     */
    std::optional<wxString> readStr(int row, int col) const;

    /**
     * @brief The text readStr gives, in UTF-8 and without making a wxString, for a reader of many
     *        cells.
     * @return a view valid until the next call on the sheet, or std::nullopt as readStr
     */
    std::optional<std::string_view> readUtf8(int row, int col) const;

    /**
     * @brief Stores a text cell (also the empty text), replacing what the cell held; its format
     *        is kept.
     * @param[in] row zero-based row  @param[in] col zero-based column  @param[in] text the text
     * @return false when the cell is outside the limits (nothing is stored)
     */
    bool writeStr(int row, int col, const wxString& text);

    /// @brief writeStr with the text in UTF-16 (an unpaired surrogate is written as U+FFFD).
    bool writeStr(int row, int col, std::u16string_view text);

    /**
     * @brief The number of a cell.
     * @param[in] row zero-based row  @param[in] col zero-based column
     * @return the number (see the file comment), 0 for an empty cell or one outside the limits
     */
    double readNum(int row, int col) const;

    /**
     * @brief The number a cell holds or spells, for a value that must be a number.
     * @param[in] row zero-based row  @param[in] col zero-based column
     * @return the number of a number cell (also a formula's cached number), or the number that a
     *         text (also a formula's cached text) spells whole, as readNum reads it; nothing for
     *         an empty cell, a boolean, an error, a date, a formula without a cached value and a
     *         text that spells no number
     */
    std::optional<double> readNumStrict(int row, int col) const;

    /**
     * @brief Stores a number cell, replacing what the cell held; its format is kept. A NaN or an
     *        infinity, which a workbook cannot hold as a number, is stored as the error #NUM!.
     * @param[in] row zero-based row  @param[in] col zero-based column  @param[in] value the number
     * @return false when the cell is outside the limits (nothing is stored)
     */
    bool writeNum(int row, int col, double value);

    /**
     * @brief Empties every cell of a rectangle (values and formulas; formats stay).
     * @param[in] rowFirst first row  @param[in] rowLast last row (inclusive)
     * @param[in] colFirst first column  @param[in] colLast last column (inclusive)
     * @return true; a range with first > last is empty and changes nothing
     */
    bool clear(int rowFirst = 0, int rowLast = kMaxRows - 1, int colFirst = 0, int colLast = kMaxColumns - 1);

    /**
     * @brief Writes out, as they are made, the rows that follow every row the sheet holds, so that
     *        a writer of a long table never has it whole in memory: from this call on, a row below
     *        the sheet's last row is kept only until a later row is written, then it is compressed
     *        into the part that Book::save writes (its texts as inline strings). A row written out
     *        can no longer be read or changed: reads give nothing, a write to it returns false,
     *        clear() and nextRow() pass it over; lastRow() counts it. The rows above stay as they
     *        are. Once the book is saved no further row can be written out.
     * @return false when the rows cannot be written out (no temporary file): they are then kept
     *         in the sheet as before
     */
    bool streamRows();

    /**
     * @brief The first free row.
     * @return the zero-based index of the row after the last row holding a cell with a value
     *         (an empty text counts; a cell with a format only does not); 0 for an empty sheet
     */
    int lastRow() const;

    /**
     * @brief The next row that holds data, so that a reader can pass over empty rows.
     * @param[in] row the first row to look at
     * @return the first row at or after @p row holding a cell with a value (as lastRow counts
     *         them), or kMaxRows when there is none
     */
    int nextRow(int row) const;

private:
    friend class Book;
    friend class vh::xlsx::detail::CWorksheet;
    explicit Sheet(vh::xlsx::detail::CWorksheet& worksheet);
    ~Sheet();

    vh::xlsx::detail::CWorksheet& m_worksheet;
    mutable std::string m_number; // the text of the last number readUtf8 gave
};
