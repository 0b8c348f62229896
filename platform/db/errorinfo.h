/**
 * @file errorinfo.h
 * @brief The error records of the last failed data-access call on this thread.
 *
 * Every call of the layer that can fail first clears the thread's records and, when it fails,
 * leaves one record per problem (the provider's source and description), as an OLE DB provider
 * leaves its error object. The records stay until the next call of the layer or until they are
 * taken with CDBErrorInfo::Get.
 *
 * Thread rule: the records belong to the calling thread.
 */
#pragma once

#include <vector>

#include <wx/string.h>

#include "db/oledbtypes.h"

/// One error record: what failed, in the provider's words.
struct CDBErrorRecord
{
    HRESULT hr = E_FAIL;  ///< the result of the failed call
    wxString source;      ///< the component that reports, e.g. "SQLCipher"
    wxString description; ///< the provider's message
    wxString helpFile;    ///< always empty here
    unsigned long helpContext = 0;
    wxString guid;       ///< the interface that failed, in registry form with braces
    int nativeError = 0; ///< SQLite's extended result code, 0 when none
};

/// What a failure comes down to, where a message can name it to the user.
enum class DBFailure
{
    Other,        ///< anything else: the record's description tells it
    Busy,         ///< another connection or program holds a lock on the database
    ReadOnly,     ///< the database file cannot be written
    DiskFull,     ///< the disk (or the file's size limit) is full
    NotADatabase, ///< the file is not a database, or the password is not its key
    CannotOpen,   ///< the file cannot be opened (missing, a folder, no access)
    PathTooLong,  ///< the path is longer than SQLite takes
};

/**
 * @brief The kind of failure a record tells, from its SQLite code.
 * @param[in] record an error record of this layer
 * @return DBFailure::Other for a record without a code of these kinds
 */
DBFailure GetDBFailure(const CDBErrorRecord& record);

/// The thread's error records.
class CDBErrorInfo
{
public:
    /// @brief Forgets the thread's records.
    static void Clear();

    /// @brief Appends a record for the thread.
    static void Add(const CDBErrorRecord& record);

    /**
     * @brief Takes the thread's records and forgets them, as GetErrorInfo does.
     * @param[out] records the records, in the order they were added
     * @return false when there were none
     */
    static bool Get(std::vector<CDBErrorRecord>& records);

    /// @return true while the thread has records.
    static bool Has();
};
