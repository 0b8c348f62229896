#include "xlsx/detail/xmlpart.h"

#include <sstream>

#include <pugixml.hpp>

#include "xlsx/xlsxerror.h"

namespace vh::xlsx::detail
{

void ParsePart(pugi::xml_document& doc, std::string_view xml, const std::string& partName)
{
    // White-space-only text is kept and the declaration too, so the part is written back as it was.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_auto);
    if (!result)
        throw CXlsxException(XlsxError::MalformedXml,
                             partName + ": " + result.description() + " at byte " + std::to_string(result.offset));
    if (!doc.document_element())
        throw CXlsxException(XlsxError::MalformedXml, partName + ": no root element");
    // Whatever the part was encoded in, it is written back as UTF-8.
    auto declaration = doc.first_child();
    if (declaration.type() == pugi::node_declaration && declaration.attribute("encoding"))
        declaration.attribute("encoding") = "UTF-8";
}

std::string WritePart(const pugi::xml_document& doc)
{
    std::ostringstream out;
    // pugixml would add a declaration without standalone="yes"; the loaded one is kept instead.
    const unsigned flags = pugi::format_raw | pugi::format_no_declaration;
    if (doc.first_child().type() != pugi::node_declaration)
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    doc.save(out, "", flags, pugi::encoding_utf8);
    return out.str();
}

std::string_view LocalName(std::string_view name)
{
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace vh::xlsx::detail
