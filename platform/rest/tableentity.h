/**
 * @file tableentity.h
 * @brief One entity of a storage table: its keys and its typed properties, values kept as text.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

/// Entity Data Model types of table properties.
enum class EdmType
{
    String,   ///< Edm.String: UTF-8 text
    Int32,    ///< Edm.Int32: decimal text, e.g. "-12"
    DateTime, ///< Edm.DateTime: ISO-8601 UTC text, e.g. "2026-03-01T13:05:09Z"
    Int64,    ///< Edm.Int64: decimal text
    Double,   ///< Edm.Double: decimal text as the service sent it
    Boolean,  ///< Edm.Boolean: "true" or "false"
    Guid,     ///< Edm.Guid: text
    Binary,   ///< Edm.Binary: Base64 text
};

/// @return the service's name of a type, e.g. "Edm.Int32"
const char* EdmTypeName(EdmType type);

/// One named, typed property of an entity.
struct CTableEntityProperty
{
    std::string Name;
    EdmType Type = EdmType::String;
    /// the value as text (see EdmType for the form of each type)
    std::string Value;
};

/**
 * @brief An entity: PartitionKey, RowKey and properties in the order the service listed them.
 *
 * The system properties PartitionKey, RowKey and Timestamp are not in Properties. A plain value
 * type; not thread-safe.
 */
class CTableEntity
{
public:
    CTableEntity() = default;
    /// @param[in] partitionKey the PartitionKey
    /// @param[in] rowKey the RowKey
    CTableEntity(std::string partitionKey, std::string rowKey)
        : PartitionKey(std::move(partitionKey)), RowKey(std::move(rowKey))
    {
    }

    /**
     * @brief Adds a property, or replaces the type and value of the property of that name.
     * @param[in] name property name (case-sensitive)
     * @param[in] type its Edm type
     * @param[in] value its value as text
     */
    void SetProperty(const std::string& name, EdmType type, const std::string& value);

    /// @return the property of that name (exact, case-sensitive), or nullptr
    const CTableEntityProperty* FindProperty(const std::string& name) const;

    std::string PartitionKey;
    std::string RowKey;
    /// the service's time stamp of the last change (read only; empty on entities not yet read)
    std::string Timestamp;
    /// the service's entity tag (read only; empty on entities not yet read)
    std::string ETag;
    std::vector<CTableEntityProperty> Properties;
};
