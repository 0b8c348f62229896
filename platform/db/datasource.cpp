/*
 * Opens a data source by parsing an initialisation string, or by loading one from a data link file
 * first, and hands its path and password to CConnection::Open; the connection it gets is shared,
 * so Close drops only this reference.
 */
#include "db/datasource.h"

#include "db/detail/connection.h"
#include "db/connectionstring.h"
#include "db/datalinkfile.h"
#include "db/errorinfo.h"

namespace
{
// The one provider that connection strings and data link files name; this data source opens its files.
const wchar_t* const kJetProviderName = L"Microsoft.Jet.OLEDB.4.0";
} // namespace

HRESULT CDataSource::OpenFromInitializationString(const wxString& initString)
{
    // Closing and clearing first means a failed open leaves the data source closed and the error
    // records about this attempt only.
    Close();
    CDBErrorInfo::Clear();
    CConnectionString parts;
    if (!parts.Parse(initString))
        return vh::db::detail::RecordError(E_INVALIDARG, wxS("The initialization string is malformed."),
                                           vh::db::detail::kGuidIDataInitialize);
    const wxString provider = parts.Get(wxS("Provider"));
    // A missing Provider key gives the empty text, which fails this comparison too.
    if (provider.CmpNoCase(kJetProviderName) != 0)
        return vh::db::detail::RecordError(REGDB_E_CLASSNOTREG,
                                           wxString::Format(wxS("Provider '%s' is not registered."), provider),
                                           vh::db::detail::kGuidIDataInitialize);
    const wxString path = parts.Get(wxS("Data Source"));
    const wxString password = parts.Get(wxS("Jet OLEDB:Database Password"));
    // Missing keys give empty texts: an empty Data Source is refused by the open, and an empty
    // password opens an unkeyed file.
    return vh::db::detail::CConnection::Open(path, password, m_connection);
}

HRESULT CDataSource::OpenFromFileName(const wxString& path)
{
    Close();
    CDBErrorInfo::Clear();
    wxString initString;
    const HRESULT hr = CDataLinkFile::LoadStringFromStorage(path, initString);
    if (FAILED(hr))
        return hr;
    return OpenFromInitializationString(initString);
}

void CDataSource::Close()
{
    m_connection.reset();
}

wxString CDataSource::GetDatabasePath() const
{
    return m_connection ? m_connection->Path() : wxString();
}

HRESULT CDataSource::BackupTo(const wxString& path) const
{
    if (!m_connection)
    {
        // Only this branch clears: Backup clears the records itself.
        CDBErrorInfo::Clear();
        return vh::db::detail::RecordError(E_UNEXPECTED, wxS("The data source is not initialized."),
                                           vh::db::detail::kGuidIDBInitialize);
    }
    return m_connection->Backup(path);
}
