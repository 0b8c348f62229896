/**
 * @file storageresult.h
 * @brief Results of the storage clients' operations.
 *
 * Every operation of CTableServiceClient and CBlobServiceClient answers with a result instead of
 * throwing: whether it succeeded, the HTTP status (0 when no response arrived), the service's error
 * code (or a transport error name) and a message. No text of a result ever contains the account
 * key. Operations that read something carry it in CStorageValueResult::Value.
 */
#pragma once

#include <string>
#include <utility>

/// Outcome of one storage operation.
struct CStorageResult
{
    /// true when the service answered with a success status
    bool Ok = false;
    /// HTTP status of the final response; 0 when no response arrived (connection, TLS, timeout)
    long HttpStatus = 0;
    /// the service's error code (e.g. "EntityAlreadyExists", "BlobNotFound",
    /// "AuthenticationFailed"), or "TransportError" / "ClientError" for failures on this side;
    /// "TlsVerificationFailed" when the peer's certificate or host name did not verify
    std::string ErrorCode;
    /// a readable description of the failure; empty on success; never holds the account key
    std::string Message;
    /// the service's request id when it sent one (for support), else empty
    std::string RequestId;

    /// @return Ok
    explicit operator bool() const { return Ok; }
};

/// Outcome of an operation that reads a value; Value is meaningful only when Ok is true.
template <class T>
struct CStorageValueResult : CStorageResult
{
    T Value{};
};
