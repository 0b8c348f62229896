/**
 * @file storageresultcode.h
 * @brief The error code and text that MyTable and MyBlob give for a failed storage result
 *        (internal to cloud/).
 */
#pragma once

#include <wx/string.h>

#include "cloud/mytable.h"
#include "rest/storageresult.h"

/**
 * @brief The code of a failed result: its HTTP status when the service answered, otherwise why
 *        no answer came.
 * @param[in] result the failed result
 * @param[in] clientErrorCode the code of a failure on this side ("ClientError"); the blob client
 *            reads and writes local files, the table client does not
 */
inline int StorageErrorCode(const CStorageResult& result, int clientErrorCode)
{
    if (result.ErrorCode == "ClientError")
        return clientErrorCode;
    if (result.HttpStatus != 0)
        return int(result.HttpStatus);
    return result.ErrorCode == "TlsVerificationFailed" ? kStorageTlsVerification : kStorageTransport;
}

/// @return the result's error code and message as one readable text (never holds the key)
inline wxString StorageErrorText(const CStorageResult& result)
{
    wxString text = wxString::FromUTF8(result.ErrorCode);
    if (!result.Message.empty())
        text += wxS(": ") + wxString::FromUTF8(result.Message);
    return text;
}
