#include "rest/detail/storageresponse.h"

#include <ctime>

#include "core/rfc1123date.h"
#include "rest/detail/storagejson.h"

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
    if (const auto serviceTime = ParseRfc1123Date(response.Header("date")))
        result.ServiceClockOffsetSeconds = *serviceTime - static_cast<long long>(std::time(nullptr));
    std::string message;
    nlohmann::ordered_json json;
    try
    {
        json = ParseStorageJson(response.Body);
    }
    catch (const CStorageException&)
    {
        // Too deep to be the service's error: the status and its code still tell the failure.
    }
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

CStorageResult MakeStorageResult(const CStorageException& error, const std::string& subject)
{
    CStorageResult result = MakeStorageResult(error);
    if (error.ErrorCode() == ResponseTooLargeCode || error.ErrorCode() == ResponseTooDeepCode)
        result.Message += " for " + subject;
    return result;
}
} // namespace vh::rest::detail
