/**
 * @file odatafilter.h
 * @brief Quoting of values placed into OData $filter texts.
 */
#pragma once

#include <string>
#include <string_view>

/**
 * @brief Quotes a text as an OData string literal: between apostrophes, each apostrophe doubled.
 * @param[in] value the value, e.g. O'Brien
 * @return e.g. 'O''Brien'
 */
std::string QuoteODataString(std::string_view value);
