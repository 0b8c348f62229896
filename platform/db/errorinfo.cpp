/*
 * Keeps each thread's error records in a thread-local vector. Get hands them over by swapping, so
 * they can be taken only once. GetDBFailure maps a record's SQLite code to a DBFailure.
 */
#include "db/errorinfo.h"

#include <sqlite3.h>

namespace
{
thread_local std::vector<CDBErrorRecord> t_records;
}

void CDBErrorInfo::Clear()
{
    t_records.clear();
}

void CDBErrorInfo::Add(const CDBErrorRecord& record)
{
    t_records.push_back(record);
}

bool CDBErrorInfo::Get(std::vector<CDBErrorRecord>& records)
{
    records.clear();
    if (t_records.empty())
        return false;
    records.swap(t_records);
    return true;
}

bool CDBErrorInfo::Has()
{
    return !t_records.empty();
}

DBFailure GetDBFailure(const CDBErrorRecord& record)
{
    // SQLITE_CANTOPEN_FULLPATH is tested whole first because its low byte is SQLITE_CANTOPEN; the
    // mask then reduces other extended codes to their primary code.
    if (record.nativeError == SQLITE_CANTOPEN_FULLPATH)
        return DBFailure::PathTooLong;
    switch (record.nativeError & 0xFF)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DBFailure::Busy;
    case SQLITE_READONLY:
        return DBFailure::ReadOnly;
    case SQLITE_FULL:
        return DBFailure::DiskFull;
    case SQLITE_NOTADB:
        return DBFailure::NotADatabase;
    case SQLITE_CANTOPEN:
        return DBFailure::CannotOpen;
    default:
        return DBFailure::Other;
    }
}
