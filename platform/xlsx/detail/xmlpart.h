/**
 * @file xmlpart.h
 * @brief pugixml helpers for the small parts (relationships, content types, workbook).
 */
#pragma once

#include <string>
#include <string_view>

namespace pugi
{
class xml_document;
}

namespace vh::xlsx::detail
{

/**
 * @brief Parses a part into @p doc (no DTD entities are expanded).
 * @throw CXlsxException MalformedXml, naming @p partName
 */
void ParsePart(pugi::xml_document& doc, std::string_view xml, const std::string& partName);

/// @return a document's XML with its declaration, without added white space
std::string WritePart(const pugi::xml_document& doc);

/// @return an element or attribute name without its prefix
std::string_view LocalName(std::string_view name);

} // namespace vh::xlsx::detail
