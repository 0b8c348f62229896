/*
 * Builds the canonical Shared Key string-to-sign of a request, plus the HMAC-SHA256 and Base64
 * helpers used to sign it and decode the key. GetSharedKeyStringToSign splits the URL, parses the
 * query into lower-cased, decoded parameters, then joins method, selected headers and resource
 * with newlines in the Table or Blob layout; it reads only the request, so every signed header
 * must already be set when it runs.
 */
#include "rest/detail/sharedkeysigning.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "rest/detail/httprequest.h"
#include "rest/detail/storageexception.h"
#include "rest/detail/urlencoding.h"

namespace vh::rest::detail
{
namespace
{
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

/// Splits an absolute URL into its path (still encoded) and its query (without "?").
void SplitUrl(const std::string& url, std::string& path, std::string& query)
{
    std::size_t start = url.find("://");
    start = (start == std::string::npos) ? 0 : url.find('/', start + 3);
    if (start == std::string::npos)
    {
        // A host with no slash after it canonicalizes to the path "/" with no query.
        path = "/";
        query.clear();
        return;
    }
    const std::size_t mark = url.find('?', start);
    path = url.substr(start, mark == std::string::npos ? std::string::npos : mark - start);
    query = mark == std::string::npos ? std::string() : url.substr(mark + 1);
    if (path.empty())
        path = "/";
}

/// Query parameters by lower-case name, values decoded, in order of appearance.
std::map<std::string, std::vector<std::string>> ParseQuery(const std::string& query)
{
    std::map<std::string, std::vector<std::string>> parameters;
    std::size_t pos = 0;
    while (pos < query.size())
    {
        std::size_t end = query.find('&', pos);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(pos, end - pos);
        // Empty pairs from "&&" or a trailing "&" are skipped, and a name without "=" gets an
        // empty value, so "a=1&A=2&b" gives a:[1,2] and b:[""].
        if (!pair.empty())
        {
            const std::size_t eq = pair.find('=');
            const std::string name = PercentDecode(pair.substr(0, eq));
            const std::string value = eq == std::string::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
            parameters[Lower(name)].push_back(value);
        }
        pos = end + 1;
    }
    return parameters;
}
} // namespace

std::string GetSharedKeyStringToSign(StorageService service, const CHttpRequest& request, std::string_view accountName)
{
    std::string path;
    std::string query;
    SplitUrl(request.Url(), path, query);
    const auto parameters = ParseQuery(query);
    std::string resource = "/" + std::string(accountName) + path;

    if (service == StorageService::Table)
    {
        std::string text = request.Method() + "\n" + request.Header("content-md5") + "\n" +
                           request.Header("content-type") + "\n" + request.Header("x-ms-date") + "\n" + resource;
        // Table signs only the first comp value; every other query parameter is left out.
        const auto comp = parameters.find("comp");
        if (comp != parameters.end() && !comp->second.empty())
            text += "?comp=" + comp->second.front();
        return text;
    }

    const std::uint64_t length = request.ContentLength();
    std::string text = request.Method() + "\n";
    text += request.Header("content-encoding") + "\n";
    text += request.Header("content-language") + "\n";
    // A zero length is written as an empty line, not "0".
    text += (length == 0 ? std::string() : std::to_string(length)) + "\n";
    text += request.Header("content-md5") + "\n";
    text += request.Header("content-type") + "\n";
    text += request.Header("date") + "\n";
    text += request.Header("if-modified-since") + "\n";
    text += request.Header("if-match") + "\n";
    text += request.Header("if-none-match") + "\n";
    text += request.Header("if-unmodified-since") + "\n";
    text += request.Header("range") + "\n";
    // Headers() is a map of lower-case names, so x-ms-* come out sorted.
    for (const auto& [name, value] : request.Headers())
        if (name.rfind("x-ms-", 0) == 0)
            text += name + ":" + value + "\n";
    text += resource;
    // The map orders parameters by name and each value list is sorted, so
    // "restype=container&comp=list" ends the text with "\ncomp:list\nrestype:container".
    for (const auto& [name, values] : parameters)
    {
        std::vector<std::string> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        text += "\n" + name + ":";
        for (std::size_t i = 0; i < sorted.size(); ++i)
            text += (i ? "," : "") + sorted[i];
    }
    return text;
}

std::string HmacSha256Base64(std::string_view key, std::string_view message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-256 gives 32 digest bytes, whose Base64 is 44 characters; a failed HMAC becomes a
    // ClientError.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length))
        throw CStorageException("ClientError", "HMAC-SHA256 failed");
    return EncodeBase64(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string EncodeBase64(std::string_view bytes)
{
    // EVP_EncodeBlock writes 4 characters per 3 input bytes, padding the last group, plus a
    // terminating NUL, hence the extra byte; 32 bytes need 45 and come back as 44.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string DecodeBase64(std::string_view text)
{
    const auto invalid = [] { return CStorageException("ClientError", "the storage account key is not valid Base64"); };
    // Checks the text before decoding: a length that is a multiple of 4, only letters, digits, "+"
    // and "/", and "=" only as the last character or the last two.
    if (text.size() % 4 != 0)
        throw invalid();
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool padding = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!std::isalnum(c) && c != '+' && c != '/' && !padding)
            throw invalid();
    }
    std::string bytes(3 * (text.size() / 4) + 1, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // A negative length means OpenSSL rejected the text despite the character check.
    if (length < 0)
        throw invalid();
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t size = static_cast<std::size_t>(length);
    // Each trailing "=" removes one counted byte: "QQ==" decodes to 3 bytes and is cut to 1.
    if (!text.empty() && text.back() == '=')
        --size;
    if (text.size() > 1 && text[text.size() - 2] == '=')
        --size;
    bytes.resize(size);
    return bytes;
}
} // namespace vh::rest::detail
