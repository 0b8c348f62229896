/**
 * @file workbookpart.h
 * @brief The workbook part: which sheets the book has, in order.
 */
#pragma once

#include <string>
#include <string_view>

namespace vh::xlsx::detail
{

/// Reads the workbook part (workbook.xml) with pugixml; the part itself is saved unchanged.
class CWorkbookPart
{
public:
    /**
     * @brief The relationship id of the first sheet listed in a workbook part.
     * @throw CXlsxException MalformedXml for bad XML or a root that is not a workbook, NoSheet
     *        when no sheet is listed
     */
    static std::string FirstSheetRelationship(std::string_view xml, const std::string& partName);
};

} // namespace vh::xlsx::detail
