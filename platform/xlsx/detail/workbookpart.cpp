/*
 * Finds the relationship id of the first <sheet> in a workbook part, which is parsed whole with
 * pugixml. Element names are matched by local name, so any prefix is accepted. The search returns
 * from the first <sheet> found under any <sheets> child of the root.
 */
#include "xlsx/detail/workbookpart.h"

#include <pugixml.hpp>

#include "xlsx/xlsxerror.h"
#include "xlsx/detail/xmlpart.h"

namespace vh::xlsx::detail
{

std::string CWorkbookPart::FirstSheetRelationship(std::string_view xml, const std::string& partName)
{
    pugi::xml_document doc;
    ParsePart(doc, xml, partName);
    auto root = doc.document_element();
    if (LocalName(root.name()) != "workbook")
        throw CXlsxException(XlsxError::MalformedXml, partName + ": the root is not <workbook>");
    for (auto sheets : root.children())
    {
        if (LocalName(sheets.name()) != "sheets")
            continue;
        for (auto sheet : sheets.children())
        {
            if (LocalName(sheet.name()) != "sheet")
                continue;
            // The id is in the relationships namespace, whatever prefix the file gives it.
            for (auto attribute : sheet.attributes())
            {
                std::string_view name = attribute.name();
                // Only a prefixed attribute whose local name is id counts; the prefix itself is
                // not checked.
                if (name.find(':') != std::string_view::npos && LocalName(name) == "id")
                    return attribute.value();
            }
            // When the first sheet has no such attribute, the search fails here at once and later
            // sheets are not tried.
            throw CXlsxException(XlsxError::NoSheet, partName + ": the first sheet has no relationship id");
        }
    }
    throw CXlsxException(XlsxError::NoSheet, partName + ": no sheet listed");
}

} // namespace vh::xlsx::detail
