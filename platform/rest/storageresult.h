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

#include <optional>
#include <string>
#include <utility>

/// Why a request got no answer from the service (the failures on this side of the wire).
enum class StorageFailureKind
{
    None,            ///< the service answered (or the request succeeded)
    Unreachable,     ///< the host could not be resolved, or it refused the connection
    NoAnswer,        ///< no connection (TCP connect plus TLS handshake) within the connect limit
    TlsFailed,       ///< the peer answered, but the TLS handshake failed (e.g. it speaks plain HTTP)
    TlsVerification, ///< the peer's certificate or host name did not verify
    Stalled,         ///< the transfer moved less than a byte a second for the stall limit
    OutOfTime,       ///< the request, or the operation it belongs to, ran out of time
    Dropped,         ///< the connection broke before the whole answer came
    LocalFile,       ///< a local file could not be read or written
    DiskFull,        ///< a local file could not be written: its disk is full
    Other,           ///< anything else on this side
};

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
    /// why no answer came; None when the service answered
    StorageFailureKind Failure = StorageFailureKind::None;
    /// for a refused request: the service's clock (its Date header) minus this computer's, in
    /// seconds; nothing when it sent no readable Date
    std::optional<long long> ServiceClockOffsetSeconds;

    /// @return Ok
    explicit operator bool() const { return Ok; }
};

/// Outcome of an operation that reads a value; Value is meaningful only when Ok is true.
template <class T>
struct CStorageValueResult : CStorageResult
{
    T Value{};
};
