/**
 * @file relationships.h
 * @brief A relationships part (.rels): which part another part points to, by id and type.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh::xlsx::detail
{

/// One relationship as the part states it.
struct CRelationship
{
    std::string id;
    std::string type;   ///< the type URI
    std::string target; ///< as written (relative to the source part, or absolute with '/')
    bool external = false;
};

/**
 * @brief The relationships of one source part, read and written with pugixml. One thread.
 */
class CRelationships
{
public:
    CRelationships();
    ~CRelationships();
    CRelationships(const CRelationships&) = delete;
    CRelationships& operator=(const CRelationships&) = delete;

    /// @throw CXlsxException MalformedXml
    void Load(std::string_view xml, const std::string& partName);

    /// @return the relationships in document order
    std::vector<CRelationship> All() const;
    /// @return the first relationship whose type URI ends with "/" + @p typeName, or nothing
    std::optional<CRelationship> FindByType(std::string_view typeName) const;
    /// @return the relationship with id @p id, or nothing
    std::optional<CRelationship> FindById(std::string_view id) const;

    /// @brief Removes every relationship whose type ends with "/" + @p typeName.
    /// @return whether one was removed
    bool RemoveByType(std::string_view typeName);
    /// @brief Adds a relationship with a new id.
    void Add(const std::string& type, const std::string& target);

    /// @return the part's XML
    std::string Write() const;

    /// @return the name of the relationships part of @p partName ("xl/workbook.xml" gives
    ///         "xl/_rels/workbook.xml.rels"); the package's own is "_rels/.rels"
    static std::string PartFor(const std::string& partName);
    /// @return the part name a target of @p sourcePart names, without leading '/', or nothing
    ///         when it leaves the package
    static std::optional<std::string> Resolve(const std::string& sourcePart, const std::string& target);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vh::xlsx::detail
