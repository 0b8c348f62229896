/**
 * @file command.h
 * @brief A command: a statement opened on a session and read through an accessor.
 *
 * @code
 * CCommand<CAccessor<CPriceAccessor>> command;
 * if (SUCCEEDED(command.Open(session, L"SELECT IdPrezzo, ... FROM [PREZZI]"))) {
 *     for (HRESULT hr = command.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET;
 *          hr = command.MoveNext())
 *         use(command.m_IdPrezzo);
 * }
 * @endcode
 * The statement is prepared once per Open; the moves only step it and copy the row.
 *
 * Ownership: owns its rowset; keeps the session's connection alive until closed.
 * Thread rule: one thread at a time.
 */
#pragma once

#include <vector>

#include <wx/string.h>

#include "db/accessor.h"
#include "db/dbvalue.h"
#include "db/oledbtypes.h"
#include "db/rowset.h"
#include "db/session.h"

/// A command over an accessor (CAccessor<T>, CDynamicAccessor or CNoAccessor).
template <class TAccessor = CNoAccessor>
class CCommand : public TAccessor
{
public:
    CCommand() = default;
    ~CCommand() = default;
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    /**
     * @brief Opens the statement on the session and binds the accessor (closes what was open).
     * @param[in] session an open session
     * @param[in] text the statement in the Jet dialect, "?" for each bound value
     * @param[in] params the bound values, in marker order
     * @return S_OK, or a failure with error records (the command is then closed)
     */
    HRESULT Open(const CSession& session, const wxString& text, const std::vector<CDBValue>& params = {})
    {
        Close();
        HRESULT hr = m_rowset.Open(session, text, params);
        if (FAILED(hr))
            return hr;
        hr = TAccessor::BindColumns(m_rowset);
        if (FAILED(hr))
            Close();
        return hr;
    }

    /// @return S_OK (or DB_S_ERRORSOCCURRED) on the first row, DB_S_ENDOFROWSET, or a failure.
    HRESULT MoveFirst() { return Read(m_rowset.MoveFirst()); }

    /// @return S_OK (or DB_S_ERRORSOCCURRED) on the next row, DB_S_ENDOFROWSET, or a failure.
    HRESULT MoveNext() { return Read(m_rowset.MoveNext()); }

    /// @brief Releases the rowset and the accessor's binding.
    void Close()
    {
        m_rowset.Close();
        TAccessor::ReleaseAccessor();
    }

    /// @return true while the command is open.
    bool IsOpen() const { return m_rowset.IsOpen(); }

    /// @return the rowset under the command.
    CRowset& GetRowset() { return m_rowset; }

private:
    HRESULT Read(HRESULT moved)
    {
        if (moved != S_OK)
            return moved;
        return TAccessor::GetData(m_rowset);
    }

    CRowset m_rowset;
};
