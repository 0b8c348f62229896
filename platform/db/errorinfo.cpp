#include "db/errorinfo.h"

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
