/**
 * @file storagefailure.h
 * @brief The cause of a failed storage request as the user is told it (internal to cloud/).
 */
#pragma once

#include <wx/string.h>

#include "rest/storageresult.h"

/// A service whose clock differs from this computer's by more than this refuses the requests.
constexpr long long kStorageClockToleranceSeconds = 15 * 60;

/**
 * @brief A short text for the user that says why a storage request failed ("the storage did not
 *        answer", "the transfer stalled", "the storage answered 404 BlobNotFound", "the disk is
 *        full"...). Never holds the key.
 * @param[in] result the failed result
 * @param[in] transfer true for a blob transfer, whose stall is told as "the transfer stalled"
 */
wxString DescribeStorageFailure(const CStorageResult& result, bool transfer);
