/**
 * @file exchangeworkbooks.h
 * @brief Where the workbooks of the cloud exchange lie on this workstation, relative to the
 *        current directory: an upload writes each slot's workbook to
 *        "Download/AHU_Costs<slot>.xlsx", and a download keeps the workbooks of the other side's
 *        version in "Download/Pending/<company code>/AHU_Costs<slot>.xlsx" until every one of
 *        them is imported.
 *
 * No other command writes to the pending folder, so a version that was fetched but not imported
 * survives a failed import and a restart, and the download can finish it later without fetching
 * it again. Beside each workbook a note ("AHU_Costs<slot>.xlsx.fetched") says which blob it was
 * fetched from, its size and its SHA-256: a workbook that is missing, cut, changed or of another
 * version does not match its note and is fetched again. Whether a download is pending is the
 * storage's and the database's to say (exchangestate.h), never the folder's. The company's own
 * folder keeps the maker's companies apart.
 *
 * Thread rule: user-interface thread.
 */
#pragma once

#include <wx/string.h>

/**
 * @brief The workbook an upload writes for a slot and sends up (it is moved away by the upload).
 * @param[in] slot the cloud slot, 1 to 9
 * @return "Download/AHU_Costs<slot>.xlsx"
 */
wxString UploadWorkbookPath(int slot);

/// The pending workbooks of one company, relative to the current directory.
class CPendingDownload
{
public:
    /// @param[in] companyCode the company code, "%05d"
    explicit CPendingDownload(const wxString& companyCode);

    /// @return "Download/Pending/<company code>"
    const wxString& Folder() const { return m_folder; }

    /// @return the pending workbook of a slot, "<Folder>/AHU_Costs<slot>.xlsx"
    wxString Path(int slot) const;

    /// @brief Makes the folder (and "Download", "Download/Pending") when missing, each mode 0700;
    ///        an existing one is restricted to its owner. @return false when it cannot be made
    bool Prepare() const;

    /**
     * @brief Notes what a slot's workbook holds right after its fetch.
     * @param[in] blobName the blob it was fetched from (the slot's RowKey and version)
     * @return false when the workbook cannot be read or the note cannot be written
     */
    bool NoteFetched(int slot, const wxString& blobName) const;

    /// @return whether a slot's workbook is the one fetched from @p blobName, whole and unchanged
    bool IsFetched(int slot, const wxString& blobName) const;

    /// @brief Deletes a slot's workbook (once imported) and its note. @return false when one stays
    bool Remove(int slot) const;

    /// @brief Removes the company's folder, and "Download/Pending", when they are empty.
    void Tidy() const;

private:
    wxString m_folder;
};
