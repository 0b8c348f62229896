/*
 * Converts between CTableEntity and the Table service's JSON entity form. TableEntityToJson checks
 * each property's text against its Edm type. It writes Int32, Double and Boolean as JSON values
 * and adds a "<name>@odata.type" annotation for Int64, Double, DateTime, Guid and Binary; a value
 * that does not fit throws through Invalid. TableEntityFromJson parses a response object with the
 * depth-bounded parser and moves the system fields into their own members. It skips other odata
 * and annotated keys and types each remaining property from its annotation, or from the JSON
 * value's kind when there is none.
 */
#include "rest/detail/tableentityjson.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <regex>

#include <nlohmann/json.hpp>

#include "rest/detail/storageexception.h"
#include "rest/detail/storagejson.h"

namespace vh::rest::detail
{
namespace
{
using Json = nlohmann::ordered_json;

constexpr std::string_view TypeSuffix = "@odata.type";

// Never returns; the message names the property and its type but not its value.
[[noreturn]] void Invalid(const CTableEntityProperty& property)
{
    throw CStorageException("ClientError", "property '" + property.Name + "' does not hold a valid " +
                                               EdmTypeName(property.Type) + " value");
}

// Accepts the text only when all of it is one base-10 integer within [min, max].
long long ParseInteger(const CTableEntityProperty& property, long long min, long long max)
{
    const std::string& text = property.Value;
    // strtoll skips leading whitespace itself, so this check is what refuses " 12"; an empty text
    // would otherwise parse as 0 with end already at the terminator.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        Invalid(property);
    // strtoll only sets errno (ERANGE on overflow) and never clears it, so a stale value must be
    // reset before the call.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // end must reach the terminator so "12a", which stops at 'a', is refused; for Int32,
    // "2147483648" parses but exceeds max and is refused too.
    if (errno != 0 || *end != '\0' || value < min || value > max)
        Invalid(property);
    return value;
}

// The whole text must match: date, 'T', time, an optional fraction of one to seven digits and a
// final Z. For example, "2026-03-01T13:05:09.1234567Z" matches while "2026-03-01T13:05:09+01:00"
// does not.
bool IsDateTime(const std::string& text)
{
    // Static, so the pattern is compiled once, on the first call.
    static const std::regex form(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,7})?Z)");
    return std::regex_match(text, form);
}

// Compares the annotation with EdmTypeName of each type; a name that matches none falls back to
// String, so the value is kept as plain text.
EdmType TypeFromName(const std::string& name)
{
    for (EdmType type : {EdmType::String, EdmType::Int32, EdmType::DateTime, EdmType::Int64, EdmType::Double,
                         EdmType::Boolean, EdmType::Guid, EdmType::Binary})
        if (name == EdmTypeName(type))
            return type;
    return EdmType::String;
}

// Strings come back unquoted, booleans as "true" or "false", null as empty text, and numbers and
// anything else through dump(), e.g. 42 gives "42".
std::string ValueText(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_null())
        return std::string();
    return value.dump();
}
} // namespace

// ordered_json keeps insertion order, so the body lists PartitionKey, RowKey, then the properties
// in the order of entity.Properties.
std::string TableEntityToJson(const CTableEntity& entity)
{
    Json body = Json::object();
    body["PartitionKey"] = entity.PartitionKey;
    body["RowKey"] = entity.RowKey;
    for (const auto& property : entity.Properties)
    {
        switch (property.Type)
        {
        case EdmType::String:
            body[property.Name] = property.Value;
            break;
        // Written as a JSON number, which needs no annotation; the parsed value is stored rather
        // than the text, so "-012" goes out as -12.
        case EdmType::Int32:
            body[property.Name] = ParseInteger(property, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max());
            break;
        case EdmType::Int64:
            // Parsed only to check it; the value travels as its original text, and the annotation
            // tells the service its type.
            ParseInteger(property, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
            body[property.Name + std::string(TypeSuffix)] = EdmTypeName(property.Type);
            body[property.Name] = property.Value;
            break;
        // The empty check is needed because strtod on "" leaves end at the terminator; trailing
        // text such as "1.5x" stops end early and is refused.
        case EdmType::Double: {
            char* end = nullptr;
            const double value = std::strtod(property.Value.c_str(), &end);
            if (property.Value.empty() || *end != '\0')
                Invalid(property);
            body[property.Name + std::string(TypeSuffix)] = EdmTypeName(property.Type);
            body[property.Name] = value;
            break;
        }
        // Only the exact lowercase words pass; "True" or "1" throws.
        case EdmType::Boolean:
            if (property.Value != "true" && property.Value != "false")
                Invalid(property);
            body[property.Name] = property.Value == "true";
            break;
        // A DateTime that matches the form falls through to the annotated-text writing shared with
        // Guid and Binary, whose texts are not checked here.
        case EdmType::DateTime:
            if (!IsDateTime(property.Value))
                Invalid(property);
            [[fallthrough]];
        case EdmType::Guid:
        case EdmType::Binary:
            body[property.Name + std::string(TypeSuffix)] = EdmTypeName(property.Type);
            body[property.Name] = property.Value;
            break;
        }
    }
    // dump() without an indent gives compact JSON for the request body.
    return body.dump();
}

CTableEntity TableEntityFromJson(const std::string& json)
{
    // Non-JSON text comes back discarded, which is not an object and is refused below; too deep
    // nesting throws ResponseTooDeepCode out of this function.
    const Json object = ParseStorageJson(json);
    if (!object.is_object())
        throw CStorageException("ClientError", "the service sent an entity that is not a JSON object");
    CTableEntity entity;
    // items() follows the text's order because the value is ordered_json, so Properties keep the
    // order the service sent.
    for (const auto& [name, value] : object.items())
    {
        if (name == "PartitionKey")
            entity.PartitionKey = ValueText(value);
        else if (name == "RowKey")
            entity.RowKey = ValueText(value);
        else if (name == "Timestamp")
            entity.Timestamp = ValueText(value);
        else if (name == "odata.etag")
            entity.ETag = ValueText(value);
        else if (name.rfind("odata.", 0) == 0 || name.find('@') != std::string::npos)
            continue;
        else
        {
            // Starts as String holding the value's text. The annotation is looked up in the whole
            // object, so it is found whether it comes before or after the value.
            CTableEntityProperty property{name, EdmType::String, ValueText(value)};
            const auto annotation = object.find(name + std::string(TypeSuffix));
            if (annotation != object.end() && annotation->is_string())
                property.Type = TypeFromName(annotation->get<std::string>());
            else if (value.is_boolean())
                property.Type = EdmType::Boolean;
            else if (value.is_number_integer())
                property.Type = EdmType::Int32;
            else if (value.is_number())
                property.Type = EdmType::Double;
            entity.Properties.push_back(std::move(property));
        }
    }
    return entity;
}
} // namespace vh::rest::detail
