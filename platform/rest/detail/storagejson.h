/**
 * @file storagejson.h
 * @brief The one way a storage answer's JSON is parsed: with its nesting bounded.
 */
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vh::rest::detail
{
/// Deepest nesting of arrays and objects accepted in a storage answer. The service's answers nest
/// three deep; the JSON library's dump, copy and comparison recurse once a level, so a deeper
/// text is refused while it is parsed, before any of them sees it.
constexpr int MaxJsonNestingDepth = 32;

/**
 * @brief Parses a storage answer, refusing it as soon as it nests deeper than MaxJsonNestingDepth.
 * @param[in] text the answer's body
 * @return the value; a discarded value (is_discarded()) when the text is not JSON
 * @throw CStorageException (ResponseTooDeepCode) when arrays and objects nest deeper
 */
nlohmann::ordered_json ParseStorageJson(const std::string& text);
} // namespace vh::rest::detail
