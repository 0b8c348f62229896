/**
 * @file xlsxerror.h
 * @brief The reasons a workbook operation can fail, and their texts.
 */
#pragma once

#include <stdexcept>
#include <string>

/// Why the last load or save of a book failed.
enum class XlsxError
{
    /// Nothing failed.
    None = 0,
    /// The file could not be opened or read.
    FileRead,
    /// The file is not a zip archive, or its zip structure is damaged.
    NotZip,
    /// The package names no workbook part, or the part is missing.
    NoWorkbook,
    /// A part is not well-formed XML, or lacks an element it must have.
    MalformedXml,
    /// The workbook names no sheet, the first sheet's part is missing, or it is not a worksheet.
    NoSheet,
    /// A cell or row reference is outside the sheet's limits, or a cell value cannot be read.
    BadCell,
    /// A part inflates beyond the size the loader accepts (a zip bomb, or a file far too big).
    PartTooLarge,
    /// The book has no sheet to save.
    EmptyBook,
    /// The output file could not be written.
    FileWrite,
};

/**
 * @brief The English text of an error code.
 * @param[in] error the code
 * @return a static, never-null text
 */
const char* XlsxErrorText(XlsxError error);

namespace vh::xlsx::detail
{

/// The one exception type inside the xlsx layer; Book::load and Book::save turn it into a code.
class CXlsxException : public std::runtime_error
{
public:
    /// @param[in] error the code  @param[in] detail what failed, e.g. the part's name
    CXlsxException(XlsxError error, const std::string& detail);
    /// @return the code
    XlsxError Code() const noexcept { return m_error; }

private:
    XlsxError m_error;
};

} // namespace vh::xlsx::detail
