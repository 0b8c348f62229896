/**
 * @file storagetext.h
 * @brief Text helpers shared by the storage operations: UTF-8 property values, filter texts,
 *        leading integers and time stamps.
 */
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include <wx/string.h>

/// Size of the buffer that receives a UTF-8 property value, terminating zero included.
constexpr std::size_t kUtf8ValueBufferBytes = 1024;

/**
 * @brief Writes the UTF-8 form of a UTF-16 text, NUL-terminated, into @p output.
 *
 * A high surrogate followed by a low one forms one code point; an unpaired surrogate becomes
 * U+FFFD. Output that would not fit is cut at the last whole character.
 * @param[in] text UTF-16 units, read up to the first zero unit or the view's end
 * @param[out] output the buffer
 * @return always 0
 */
int Utf16ToUtf8(std::u16string_view text, char (&output)[kUtf8ValueBufferBytes]);

/**
 * @brief Quotes a value as an OData string literal: between apostrophes, each apostrophe doubled.
 *
 * A value that holds an apostrophe then still compares as one literal and cannot change what
 * the filter selects.
 */
wxString QuoteFilterValue(const wxString& value);

/**
 * @brief The query-string setting of a filter, as the table client's Config takes it.
 *
 * Every blank becomes "%20" and every "%" becomes "%25", so the table client can decode the
 * text back exactly; no other character is encoded.
 * @param[in] filter the plain filter text
 * @return "QueryString=$filter=" followed by the encoded filter
 */
wxString MakeFilterSetting(const wxString& filter);

/**
 * @brief The text's leading decimal integer, as the C library's atoi reads it.
 *
 * Leading white space and one sign are taken; a text without leading digits gives 0, and a
 * value beyond the range of int is held at its end.
 */
int LeadingInt(const wxString& text);

/**
 * @brief A storage time stamp "%04d-%02d-%02dT%02d:%02d:%02dZ".
 * @param[in] fields broken-down time (local or UTC; the suffix is "Z" either way)
 */
wxString FormatStorageTime(const std::tm& fields);

/**
 * @brief The current moment to the second as local time and as UTC, with the zone in force.
 * @param[out] local the local time
 * @param[out] utc the same moment in UTC
 */
void CurrentLocalAndUtc(std::tm& local, std::tm& utc);

/**
 * @brief Converts a local time to UTC with the time zone in force (the TZ variable included).
 * @param[in] local the local time; its daylight-saving flag may be -1 (unknown)
 * @param[out] utc the same moment in UTC
 * @return false when the local time cannot be represented
 */
bool LocalTimeToUtc(const std::tm& local, std::tm& utc);
