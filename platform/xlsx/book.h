/**
 * @file book.h
 * @brief An .xlsx workbook: load, first sheet, save, release.
 *
 * This is the workbook interface the cost-table code calls, with the names it was written
 * against. A Book comes from xlCreateXMLBookW() and is ended with release(), never with delete.
 * It is not thread-safe: one thread uses a book and its sheets at a time.
 *
 * load() reads the whole file into memory and keeps it: save() writes the first sheet and the
 * shared strings anew and copies every other part of the loaded file unchanged (styles, column
 * widths, other sheets, drawings), so a template keeps everything the writes did not touch.
 * save() writes through a temporary file in the target folder that replaces the target only
 * when complete. A failed load leaves the book empty (no sheet), so a later save fails too.
 */
#pragma once

#include <memory>

#include <wx/string.h>

#include "xlsx/sheet.h"
#include "xlsx/xlsxerror.h"

namespace vh::xlsx::detail
{
class CBookImpl;
}

/// A workbook. Owns its sheets; Book::release() frees both.
class Book
{
public:
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    /**
     * @brief Reads an .xlsx file, replacing what the book held.
     * @param[in] path the file's path
     * @return true when the file was read; false otherwise (see errorMessage()); then the book
     *         holds no sheet
     */
    bool load(const wxString& path);

    /**
     * @brief Opens an .xlsx file for reading its first sheet once, from top to bottom, without
     *        ever holding the sheet whole: the file stays open and the sheet's rows are read from
     *        it as they are asked for. Rows a reader has passed are let go, except the first 16;
     *        a read further back reads the sheet again from its start. The sheet's rows must stand
     *        in order. What load() checks at once is checked here for every part but the sheet's
     *        rows; a fault in them is found when the read reaches it: from then on the sheet
     *        holds no row, and errorCode() and errorMessage() tell the fault. Such a book cannot
     *        be written or saved.
     * @param[in] path the file's path
     * @return true when the file was opened and the sheet's start read; false otherwise (see
     *         errorMessage()); then the book holds no sheet
     */
    bool loadForReading(const wxString& path);

    /**
     * @brief Writes the book as an .xlsx file, replacing an existing file only when complete.
     * @param[in] path the file's path
     * @return true when the file was written; false when the book has no sheet or writing failed
     */
    bool save(const wxString& path);

    /**
     * @brief A sheet by position.
     * @param[in] index zero-based position; only the first sheet (0) is available
     * @return the sheet, owned by the book, or nullptr when there is none (a new book, a book
     *         whose load failed, any index but 0)
     */
    Sheet* getSheet(int index);

    /// @brief Deletes the book and its sheets; neither may be used afterwards.
    void release();

    /// @return the text of the last failure of load() or save(), or of a fault found in a sheet
    ///         read in pieces (loadForReading); empty after a success
    wxString errorMessage() const;

    /// @return the code of the last failure of load() or save(), or of a fault found in a sheet
    ///         read in pieces (loadForReading); XlsxError::None after a success
    XlsxError errorCode() const;

private:
    friend Book* xlCreateXMLBookW();
    Book();
    ~Book();

    std::unique_ptr<vh::xlsx::detail::CBookImpl> m_impl;
};

/**
 * @brief Makes a new, empty book (no sheet) for the .xlsx format.
 * @return the book, or nullptr when it cannot be made
 */
Book* xlCreateXMLBookW();
