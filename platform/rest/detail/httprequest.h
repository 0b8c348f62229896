/**
 * @file httprequest.h
 * @brief One HTTP request as the pipeline's policies and the transport see it.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vh::rest::detail
{
/**
 * @brief Method, URL, headers and body of a request.
 *
 * Header names are stored in lower case. The body is either the text in Body or the file named
 * by BodyFilePath (streamed, BodyFileSize bytes). A response body can be sent to a file instead
 * of memory with ResponseBodyFilePath; it is written there only for a success status.
 */
class CHttpRequest
{
public:
    /// @param[in] method e.g. "GET", "MERGE"
    /// @param[in] url the absolute URL, already percent-encoded
    CHttpRequest(std::string method, std::string url) : m_method(std::move(method)), m_url(std::move(url)) {}

    const std::string& Method() const { return m_method; }
    const std::string& Url() const { return m_url; }

    /// @brief Sets a header, replacing one of the same name (names are case-insensitive).
    void SetHeader(const std::string& name, const std::string& value);
    /// @return the header's value, or the empty text when it is not set
    std::string Header(const std::string& name) const;
    /// @return every header, names in lower case
    const std::map<std::string, std::string>& Headers() const { return m_headers; }

    /// @return the body's length in bytes (text or file)
    std::uint64_t ContentLength() const { return m_bodyFilePath.empty() ? m_body.size() : m_bodyFileSize; }

    /// @brief Sends @p body as the request's body.
    void SetBody(std::string body) { m_body = std::move(body); }
    const std::string& Body() const { return m_body; }

    /// @brief Streams the file's @p size bytes as the request's body.
    void SetBodyFile(std::string path, std::uint64_t size)
    {
        m_bodyFilePath = std::move(path);
        m_bodyFileSize = size;
    }
    const std::string& BodyFilePath() const { return m_bodyFilePath; }

    /// @brief Writes a success response's body into this file instead of memory.
    void SetResponseBodyFile(std::string path) { m_responseBodyFilePath = std::move(path); }
    const std::string& ResponseBodyFilePath() const { return m_responseBodyFilePath; }

private:
    std::string m_method;
    std::string m_url;
    std::map<std::string, std::string> m_headers;
    std::string m_body;
    std::string m_bodyFilePath;
    std::uint64_t m_bodyFileSize = 0;
    std::string m_responseBodyFilePath;
};
} // namespace vh::rest::detail
