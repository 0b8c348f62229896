/**
 * @file storagecall.h
 * @brief How the cloud's storage clients call the platform's clients: each call counted, no
 *        exception let through.
 */
#pragma once

#include <exception>

namespace vh::cloud::detail
{
/// Counts one request of a storage client of this process (see MyTable::RequestCount).
void CountStorageRequest();

/**
 * @brief Runs one storage client call: counts it and turns an escaped exception into a failed
 *        result, so that the manager's operations never throw.
 * @param[in] call returns a CStorageResult or CStorageValueResult
 */
template <class Call>
auto CallStorage(Call call) -> decltype(call())
{
    CountStorageRequest();
    try
    {
        return call();
    }
    catch (const std::exception& error)
    {
        decltype(call()) failed;
        failed.ErrorCode = "ClientError";
        failed.Message = error.what();
        return failed;
    }
}
} // namespace vh::cloud::detail
