/*
 * Keeps [Content_Types].xml as a pugixml document: Load parses it and checks the root is Types,
 * SetOverride drops any matching Override and appends a fresh one, and Write serializes the
 * result. Load must come first, since the other methods work on the document element.
 */
#include "xlsx/detail/contenttypes.h"

#include <strings.h>

#include <pugixml.hpp>

#include "xlsx/xlsxerror.h"
#include "xlsx/detail/xmlpart.h"

namespace vh::xlsx::detail
{

struct CContentTypes::Impl
{
    pugi::xml_document doc;
};

CContentTypes::CContentTypes() : m_impl(std::make_unique<Impl>()) {}

CContentTypes::~CContentTypes() = default;

void CContentTypes::Load(std::string_view xml)
{
    ParsePart(m_impl->doc, xml, kPartName);
    if (LocalName(m_impl->doc.document_element().name()) != "Types")
        throw CXlsxException(XlsxError::MalformedXml, std::string(kPartName) + ": the root is not <Types>");
}

bool CContentTypes::RemoveOverride(const std::string& partName)
{
    // Stored PartName values carry a leading '/', while callers pass names without it.
    const std::string name = "/" + partName;
    bool removed = false;
    auto root = m_impl->doc.document_element();
    for (auto node = root.first_child(); node;)
    {
        // The next sibling is taken before a removal, and every matching entry goes, not only the
        // first.
        auto next = node.next_sibling();
        // Part names compare without case in a package.
        if (LocalName(node.name()) == "Override" && strcasecmp(node.attribute("PartName").value(), name.c_str()) == 0)
        {
            root.remove_child(node);
            removed = true;
        }
        node = next;
    }
    return removed;
}

void CContentTypes::SetOverride(const std::string& partName, const std::string& contentType)
{
    RemoveOverride(partName);
    auto root = m_impl->doc.document_element();
    std::string rootName = root.name();
    // The root's prefix is kept, so the new element is in the same namespace: a root named
    // "ct:Types" gives "ct:", and an unprefixed root gives "".
    std::string prefix = rootName.substr(0, rootName.size() - LocalName(rootName).size());
    auto node = root.append_child((prefix + "Override").c_str());
    node.append_attribute("PartName") = ("/" + partName).c_str();
    node.append_attribute("ContentType") = contentType.c_str();
}

std::string CContentTypes::Write() const
{
    return WritePart(m_impl->doc);
}

} // namespace vh::xlsx::detail
