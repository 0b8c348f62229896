/*
 * Maps each XlsxError code to a fixed English text and builds the xlsx layer's exception from a
 * code and a detail. XlsxErrorText has one case per enumerator. The exception's message is that
 * text alone when the detail is empty, otherwise the text, ": " and the detail.
 */
#include "xlsx/xlsxerror.h"

const char* XlsxErrorText(XlsxError error)
{
    switch (error)
    {
    case XlsxError::None:
        return "no error";
    case XlsxError::FileRead:
        return "the file cannot be read";
    case XlsxError::NotZip:
        return "the file is not an xlsx workbook (not a valid zip archive)";
    case XlsxError::NoWorkbook:
        return "the file holds no workbook";
    case XlsxError::MalformedXml:
        return "a part of the workbook is not valid XML";
    case XlsxError::NoSheet:
        return "the workbook has no readable first worksheet";
    case XlsxError::BadCell:
        return "a cell of the first sheet is not valid";
    case XlsxError::PartTooLarge:
        return "a part of the workbook is too large";
    case XlsxError::EmptyBook:
        return "the book has no sheet to save";
    case XlsxError::FileWrite:
        return "the file cannot be written";
    }
    // Reached only by a value cast into the enum that names no enumerator, so the result is still
    // a non-null text.
    return "unknown error";
}

namespace vh::xlsx::detail
{

// Example: (NoSheet, "xl/sheet1.xml") gives "the workbook has no readable first worksheet:
// xl/sheet1.xml"; (NoSheet, "") gives the text alone.
CXlsxException::CXlsxException(XlsxError error, const std::string& detail)
    : std::runtime_error(detail.empty() ? std::string(XlsxErrorText(error))
                                        : std::string(XlsxErrorText(error)) + ": " + detail),
      m_error(error)
{
}

} // namespace vh::xlsx::detail
