/*
 * Names the Edm types and keeps an entity's properties as a list searched by exact name.
 * SetProperty replaces a property in place, keeping its position, and appends a new name at the
 * end.
 */
#include "rest/tableentity.h"

const char* EdmTypeName(EdmType type)
{
    switch (type)
    {
    case EdmType::String:
        return "Edm.String";
    case EdmType::Int32:
        return "Edm.Int32";
    case EdmType::DateTime:
        return "Edm.DateTime";
    case EdmType::Int64:
        return "Edm.Int64";
    case EdmType::Double:
        return "Edm.Double";
    case EdmType::Boolean:
        return "Edm.Boolean";
    case EdmType::Guid:
        return "Edm.Guid";
    case EdmType::Binary:
        return "Edm.Binary";
    }
    // Reached only for a value outside the enumerators, e.g. one cast from an integer.
    return "Edm.String";
}

void CTableEntity::SetProperty(const std::string& name, EdmType type, const std::string& value)
{
    // Linear search; the first property with the name is changed, and a later one with the same
    // name is left as it is.
    for (auto& property : Properties)
        if (property.Name == name)
        {
            property.Type = type;
            property.Value = value;
            return;
        }
    Properties.push_back({name, type, value});
}

const CTableEntityProperty* CTableEntity::FindProperty(const std::string& name) const
{
    for (const auto& property : Properties)
        if (property.Name == name)
            return &property;
    return nullptr;
}
