/**
 * @file tableentityjson.h
 * @brief The Table service's JSON form of an entity (OData minimal metadata).
 */
#pragma once

#include <string>

#include "rest/tableentity.h"

namespace vh::rest::detail
{
/**
 * @brief Writes an entity as the JSON body of an insert or merge: PartitionKey, RowKey, then the
 *        properties in order. Int32 and Double become numbers, Boolean a JSON boolean, the other
 *        types strings; types that a JSON value cannot tell carry a "<name>@odata.type" annotation.
 * @throw CStorageException ("ClientError") when a value does not fit its type (e.g. Int32 "12a")
 */
std::string TableEntityToJson(const CTableEntity& entity);

/**
 * @brief Reads one entity object of a response.
 * @param[in] json the object's JSON text
 * @throw CStorageException ("ClientError") when the text is not an entity object, (ResponseTooDeepCode)
 *        when it nests deeper than MaxJsonNestingDepth
 */
CTableEntity TableEntityFromJson(const std::string& json);
} // namespace vh::rest::detail
