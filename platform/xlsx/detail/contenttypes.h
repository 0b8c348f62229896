/**
 * @file contenttypes.h
 * @brief The package's content types part ([Content_Types].xml).
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vh::xlsx::detail
{

/// The content types of the package's parts, read and written with pugixml. One thread.
class CContentTypes
{
public:
    /// The name of the part in the package.
    static constexpr const char* kPartName = "[Content_Types].xml";

    CContentTypes();
    ~CContentTypes();
    CContentTypes(const CContentTypes&) = delete;
    CContentTypes& operator=(const CContentTypes&) = delete;

    /// @throw CXlsxException MalformedXml
    void Load(std::string_view xml);

    /// @brief Adds or replaces the content type of part @p partName (without leading '/').
    void SetOverride(const std::string& partName, const std::string& contentType);
    /// @brief Removes the entry of part @p partName. @return whether there was one
    bool RemoveOverride(const std::string& partName);

    /// @return the part's XML
    std::string Write() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vh::xlsx::detail
