#include "rest/detail/storageresponse.h"

#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

namespace vh::rest::detail
{
namespace
{
/// The text between <tag> and </tag> of a small XML error body.
std::string XmlElement(const std::string& body, const std::string& tag)
{
    const std::string open = "<" + tag + ">";
    const std::size_t start = body.find(open);
    if (start == std::string::npos)
        return std::string();
    const std::size_t end = body.find("</" + tag + ">", start);
    if (end == std::string::npos)
        return std::string();
    return body.substr(start + open.size(), end - start - open.size());
}
} // namespace

CStorageResult MakeStorageResult(const CHttpResponse& response, std::initializer_list<long> expected)
{
    CStorageResult result;
    result.HttpStatus = response.Status;
    result.RequestId = response.Header("x-ms-request-id");
    for (const long status : expected)
        if (status == response.Status)
        {
            result.Ok = true;
            return result;
        }

    result.ErrorCode = response.Header("x-ms-error-code");
    // A service refuses requests whose date is too far from its own; the offset tells the user why.
    if (const auto serviceTime = ParseHttpDate(response.Header("date")))
        result.ServiceClockOffsetSeconds = *serviceTime - static_cast<long long>(std::time(nullptr));
    std::string message;
    const auto json = nlohmann::json::parse(response.Body, nullptr, false);
    if (json.is_object() && json.contains("odata.error"))
    {
        const auto& error = json["odata.error"];
        if (result.ErrorCode.empty() && error.contains("code") && error["code"].is_string())
            result.ErrorCode = error["code"].get<std::string>();
        if (error.contains("message") && error["message"].is_object() && error["message"].contains("value") &&
            error["message"]["value"].is_string())
            message = error["message"]["value"].get<std::string>();
    }
    else if (response.Body.find("<Error>") != std::string::npos)
    {
        if (result.ErrorCode.empty())
            result.ErrorCode = XmlElement(response.Body, "Code");
        message = XmlElement(response.Body, "Message");
    }
    // The service's messages end with request details on further lines; the first line says it.
    message = message.substr(0, message.find('\n'));
    result.Message = "HTTP " + std::to_string(response.Status);
    if (!result.ErrorCode.empty())
        result.Message += " " + result.ErrorCode;
    if (!message.empty())
        result.Message += ": " + message;
    return result;
}

CStorageResult MakeStorageResult(const CStorageException& error)
{
    CStorageResult result;
    result.ErrorCode = error.ErrorCode();
    result.Message = error.what();
    result.Failure = error.Kind();
    return result;
}

std::optional<long long> ParseHttpDate(const std::string& text)
{
    // "Sun, 06 Nov 1994 08:49:37 GMT", the one form the services send; names in English.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char day[4] = {};
    char month[4] = {};
    char zone[4] = {};
    std::tm fields{};
    if (std::sscanf(text.c_str(), "%3s, %d %3s %d %d:%d:%d %3s", day, &fields.tm_mday, month, &fields.tm_year,
                    &fields.tm_hour, &fields.tm_min, &fields.tm_sec, zone) != 8 ||
        std::string(zone) != "GMT")
        return std::nullopt;
    fields.tm_mon = -1;
    for (int i = 0; i < 12; ++i)
        if (std::string(month) == months[i])
            fields.tm_mon = i;
    if (fields.tm_mon < 0 || fields.tm_mday < 1 || fields.tm_mday > 31 || fields.tm_hour > 23 || fields.tm_min > 59 ||
        fields.tm_sec > 60)
        return std::nullopt;
    fields.tm_year -= 1900;
    return static_cast<long long>(timegm(&fields));
}
} // namespace vh::rest::detail
