#include "cloud/exchangeworkbooks.h"

#include <wx/dir.h>
#include <wx/filefn.h>

#include "core/runtempdir.h"

namespace
{
const wxString kDownloadFolder = wxS("Download");
const wxString kPendingRoot = kDownloadFolder + wxS("/Pending");

/// A slot's workbook in a folder; the same name in each folder.
wxString SlotWorkbookPath(const wxString& folder, int slot)
{
    return wxString::Format(wxS("%s/AHU_Costs%d.xlsx"), folder, slot);
}

bool RemoveIfEmpty(const wxString& folder)
{
    return wxDirExists(folder) && !wxDir(folder).HasFiles() && !wxDir(folder).HasSubDirs() && wxRmdir(folder);
}
} // namespace

CPendingDownload::CPendingDownload(const wxString& companyCode)
    : m_folder(companyCode.empty() ? kPendingRoot : kPendingRoot + wxS("/") + companyCode)
{
}

wxString UploadWorkbookPath(int slot)
{
    return SlotWorkbookPath(kDownloadFolder, slot);
}

wxString CPendingDownload::Path(int slot) const
{
    return SlotWorkbookPath(m_folder, slot);
}

std::set<int> CPendingDownload::Slots(int firstSlot, int lastSlot) const
{
    std::set<int> slots;
    for (int slot = firstSlot; slot <= lastSlot; ++slot)
        if (wxFileExists(Path(slot)))
            slots.insert(slot);
    return slots;
}

bool CPendingDownload::Prepare() const
{
    // The workbooks hold whole cost tables: each folder on the way is the user's alone (the
    // workbooks themselves are written 0600 by the download).
    return MakePrivateFolder(kDownloadFolder) && MakePrivateFolder(kPendingRoot) &&
           (m_folder == kPendingRoot || MakePrivateFolder(m_folder));
}

bool CPendingDownload::Remove(int slot) const
{
    return !wxFileExists(Path(slot)) || wxRemoveFile(Path(slot));
}

void CPendingDownload::Tidy() const
{
    if (RemoveIfEmpty(m_folder) && m_folder != kPendingRoot)
        RemoveIfEmpty(kPendingRoot);
}
