/*
 * Holds a relationships part as a pugixml document and answers lookups by id or type by rebuilding
 * the list of Relationship children on each call. Edits go straight to the document, so Write
 * returns the XML with every removal and addition made since Load, which must come first. The
 * static helpers derive the .rels name for a part and turn a relationship target into a package
 * part name.
 */
#include "xlsx/detail/relationships.h"

#include <optional>
#include <sstream>

#include <pugixml.hpp>

#include "xlsx/xlsxerror.h"
#include "xlsx/detail/xmlpart.h"

namespace vh::xlsx::detail
{

struct CRelationships::Impl
{
    pugi::xml_document doc;
};

CRelationships::CRelationships() : m_impl(std::make_unique<Impl>()) {}

CRelationships::~CRelationships() = default;

void CRelationships::Load(std::string_view xml, const std::string& partName)
{
    ParsePart(m_impl->doc, xml, partName);
    // The root is checked by its LocalName, so a prefixed root passes as well as a plain one.
    if (LocalName(m_impl->doc.document_element().name()) != "Relationships")
        throw CXlsxException(XlsxError::MalformedXml, partName + ": the root is not <Relationships>");
}

namespace
{

bool TypeIs(std::string_view type, std::string_view typeName)
{
    // Matches a whole last segment of the type URI: for calcChain, .../relationships/calcChain
    // matches, but .../relationships/xcalcChain and a bare calcChain do not.
    return type.size() > typeName.size() && type.ends_with(typeName) && type[type.size() - typeName.size() - 1] == '/';
}

CRelationship Read(const pugi::xml_node& node)
{
    CRelationship r;
    r.id = node.attribute("Id").value();
    r.type = node.attribute("Type").value();
    r.target = node.attribute("Target").value();
    // TargetMode is compared exactly; any other value, or no attribute, gives an internal target.
    r.external = std::string_view(node.attribute("TargetMode").value()) == "External";
    return r;
}

} // namespace

std::vector<CRelationship> CRelationships::All() const
{
    std::vector<CRelationship> all;
    // Children are read anew on every call, so the result reflects edits made since Load; elements
    // of other names are skipped.
    for (auto node : m_impl->doc.document_element().children())
        if (LocalName(node.name()) == "Relationship")
            all.push_back(Read(node));
    return all;
}

std::optional<CRelationship> CRelationships::FindByType(std::string_view typeName) const
{
    // Returns a copy of the first match in document order; later relationships of the same type
    // are not looked at.
    for (auto& r : All())
        if (TypeIs(r.type, typeName))
            return r;
    return std::nullopt;
}

std::optional<CRelationship> CRelationships::FindById(std::string_view id) const
{
    for (auto& r : All())
        if (r.id == id)
            return r;
    return std::nullopt;
}

bool CRelationships::RemoveByType(std::string_view typeName)
{
    bool removed = false;
    auto root = m_impl->doc.document_element();
    for (auto node = root.first_child(); node;)
    {
        // The next sibling is taken before removal, since a removed node can no longer be walked
        // from.
        auto next = node.next_sibling();
        if (LocalName(node.name()) == "Relationship" && TypeIs(node.attribute("Type").value(), typeName))
        {
            root.remove_child(node);
            removed = true;
        }
        node = next;
    }
    return removed;
}

void CRelationships::Add(const std::string& type, const std::string& target)
{
    auto existing = All();
    std::string id;
    // The search starts at one more than the count: with rId1, rId2 and rId5 present, rId4 is
    // tried first and taken.
    for (int n = static_cast<int>(existing.size()) + 1;; ++n)
    {
        id = "rId" + std::to_string(n);
        bool taken = false;
        for (auto& r : existing)
            taken = taken || r.id == id;
        if (!taken)
            break;
    }
    auto root = m_impl->doc.document_element();
    // The new element takes the root's prefix, so a root x:Relationships gives x:Relationship
    // children.
    std::string prefix =
        std::string(root.name()).substr(0, std::string(root.name()).size() - LocalName(root.name()).size());
    auto node = root.append_child((prefix + "Relationship").c_str());
    node.append_attribute("Id") = id.c_str();
    node.append_attribute("Type") = type.c_str();
    // No TargetMode is written, so an added relationship is always internal.
    node.append_attribute("Target") = target.c_str();
}

std::string CRelationships::Write() const
{
    return WritePart(m_impl->doc);
}

std::string CRelationships::PartFor(const std::string& partName)
{
    auto slash = partName.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + partName + ".rels";
    // For example xl/worksheets/sheet1.xml gives xl/worksheets/_rels/sheet1.xml.rels.
    return partName.substr(0, slash + 1) + "_rels/" + partName.substr(slash + 1) + ".rels";
}

std::optional<std::string> CRelationships::Resolve(const std::string& sourcePart, const std::string& target)
{
    // Targets are URIs: percent escapes stand for bytes of the part name.
    std::string decoded;
    for (size_t i = 0; i < target.size(); ++i)
    {
        auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        // Only a % followed by two hex digits is decoded: sheet%201.xml becomes "sheet 1.xml",
        // while a lone % or %zz stays as written.
        if (target[i] == '%' && i + 2 < target.size() && hex(target[i + 1]) >= 0 && hex(target[i + 2]) >= 0)
        {
            decoded += static_cast<char>(hex(target[i + 1]) * 16 + hex(target[i + 2]));
            i += 2;
        }
        else
        {
            decoded += target[i];
        }
    }
    std::vector<std::string> segments;
    std::string path;
    // A leading / makes the target relative to the package root; otherwise it is joined to the
    // source part's folder.
    if (!decoded.empty() && decoded[0] == '/')
    {
        path = decoded.substr(1);
    }
    else
    {
        auto slash = sourcePart.rfind('/');
        path = (slash == std::string::npos ? "" : sourcePart.substr(0, slash + 1)) + decoded;
    }
    std::stringstream in(path);
    std::string segment;
    // Empty and . segments are dropped and .. removes the one before: from xl/workbook.xml,
    // ../docProps/app.xml gives xl/../docProps/app.xml and then docProps/app.xml.
    while (std::getline(in, segment, '/'))
    {
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..")
        {
            // A .. above the root means the target leaves the package.
            if (segments.empty())
                return std::nullopt;
            segments.pop_back();
        }
        else
        {
            segments.push_back(segment);
        }
    }
    // A target naming only the root, such as /, also gives nothing.
    if (segments.empty())
        return std::nullopt;
    std::string result;
    for (auto& s : segments)
        result += (result.empty() ? "" : "/") + s;
    return result;
}

} // namespace vh::xlsx::detail
