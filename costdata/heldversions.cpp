/*
 * Keeps, inside the cost database itself, the exchange version held for each cloud slot, in the
 * table [VERSIONI SCAMBIO] with one row per slot. Reading turns the rows into a map. Writing
 * creates the table if it is missing and then inserts or replaces one row per map entry, inside
 * the caller's open transaction or else in one of its own.
 */
#include "costdata/heldversions.h"

#include <optional>

#include "costdata/costdatabase.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"
#include "db/transaction.h"

namespace
{
const wxString kCreate = wxS("CREATE TABLE IF NOT EXISTS [VERSIONI SCAMBIO] (TipoTabella INTEGER PRIMARY KEY, "
                             "Versione TEXT NOT NULL)");
const wxString kUpsert = wxS("INSERT OR REPLACE INTO [VERSIONI SCAMBIO] (TipoTabella, Versione) VALUES (?, ?)");
} // namespace

bool IsExchangeVersion(const wxString& versione)
{
    return !versione.empty() && versione != wxS("0");
}

HeldVersions ReadHeldVersions(const CSession& session)
{
    HeldVersions held;
    CCommand<CDynamicAccessor> command;
    // A database that never took part in an exchange has no such table: it holds no known version.
    if (FAILED(command.Open(session, wxS("SELECT TipoTabella, Versione FROM [VERSIONI SCAMBIO]"))))
        return held;
    for (HRESULT hr = command.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = command.MoveNext())
    {
        long slot = 0;
        // A row whose slot text does not parse as a number is skipped, not reported.
        if (command.GetValueText(1).ToLong(&slot))
            held[static_cast<int>(slot)] = command.GetValueText(2);
    }
    return held;
}

bool RecordHeldVersions(CSession& session, const HeldVersions& versions, wxString& reason)
{
    reason.clear();
    std::optional<CTransaction> own;
    // A transaction is started only when none is open, so these writes join the caller's and the
    // commit below is left to the caller.
    if (!session.InTransaction())
    {
        own.emplace(session);
        if (FAILED(own->StartResult()))
        {
            reason = TakeDatabaseFailureReason();
            return false;
        }
    }
    bool ok = ExecuteSql(session, kCreate);
    // The table is created before any upsert so the statements have a target, and the loop stops
    // at the first statement that fails.
    for (auto it = versions.begin(); ok && it != versions.end(); ++it)
        ok = ExecuteSql(session, kUpsert, {it->first, it->second});
    if (ok && own)
        ok = SUCCEEDED(own->Commit());
    if (!ok)
        reason = TakeDatabaseFailureReason();
    return ok;
}
