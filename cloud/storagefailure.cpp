/*
 * Turns a failed storage result into one sentence for the user. A failure that stopped the request
 * before an answer (connection, TLS, stall, timeout, local disk) is named by its kind. An answer
 * from the service is told by its HTTP status and error code. A 403 is first checked for a clock
 * offset and then for a refused key, because both reach the user as the same status.
 */
#include "cloud/storagefailure.h"

#include <cstdlib>

namespace
{
/// "62 minutes" or "3 hours", rounded down.
wxString Span(long long seconds)
{
    // The sign is dropped, so a clock that is ahead and one that is behind read the same: 7500 s
    // gives 125 minutes, which is at least 120, so "2 hours".
    const long long minutes = std::llabs(seconds) / 60;
    if (minutes < 120)
        return wxString::Format(wxS("%lld minutes"), minutes);
    return wxString::Format(wxS("%lld hours"), minutes / 60);
}

/// The service's answer: its status and error code.
wxString ServiceAnswer(const CStorageResult& result)
{
    wxString text = wxString::Format(wxS("%ld"), result.HttpStatus);
    if (!result.ErrorCode.empty())
        text += wxS(" ") + wxString::FromUTF8(result.ErrorCode);
    return text;
}
} // namespace

wxString DescribeStorageFailure(const CStorageResult& result, bool transfer)
{
    switch (result.Failure)
    {
    case StorageFailureKind::None:
        break;
    case StorageFailureKind::Unreachable:
        return wxS("the storage could not be reached");
    case StorageFailureKind::NoAnswer:
        return wxS("the storage did not answer");
    case StorageFailureKind::TlsFailed:
        // OpenSSL's word for a peer whose first answer is not TLS (a plain-HTTP service).
        if (result.Message.find("wrong version number") != std::string::npos)
            return wxS("the storage does not answer over HTTPS");
        return wxS("the secure connection to the storage failed");
    case StorageFailureKind::TlsVerification:
        return wxS("the storage's certificate was refused");
    case StorageFailureKind::Stalled:
        return transfer ? wxS("the transfer stalled") : wxS("the storage did not answer");
    case StorageFailureKind::OutOfTime:
        return wxS("the storage did not answer in time");
    case StorageFailureKind::Dropped:
        return wxS("the connection to the storage was dropped");
    case StorageFailureKind::LocalFile:
        return wxS("a local file could not be read or written");
    case StorageFailureKind::DiskFull:
        return wxS("the disk is full");
    case StorageFailureKind::Other:
        return result.Message.empty() ? wxString(wxS("the request could not be sent"))
                                      : wxString::FromUTF8(result.Message);
    }
    // With no failure kind and no HTTP status there is no service answer to quote, so the result's
    // own message is told as it stands.
    if (result.HttpStatus == 0)
        return wxString::FromUTF8(result.Message);
    if (result.HttpStatus == 403)
    {
        // The offset is checked before the key: 1200 s is over the 900 s tolerance and reads "20
        // minutes" off, even when the error code also names a refused key.
        if (result.ServiceClockOffsetSeconds &&
            std::llabs(*result.ServiceClockOffsetSeconds) > kStorageClockToleranceSeconds)
            return wxS("this computer's clock is ") + Span(*result.ServiceClockOffsetSeconds) +
                   wxS(" off the storage's time");
        if (result.ErrorCode == "AuthenticationFailed" || result.ErrorCode == "AuthorizationFailure")
            return wxS("the storage refused the account key (") + ServiceAnswer(result) + wxS(")");
    }
    return wxS("the storage answered ") + ServiceAnswer(result);
}
