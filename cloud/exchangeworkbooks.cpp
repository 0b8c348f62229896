/*
 * Lays out the exchange workbooks on disk and keeps a note beside each pending workbook.
 * NoteFetched records the blob name, size and SHA-256 right after a fetch. IsFetched recomputes
 * the digest and compares the whole note text, so a change to either the workbook or the blob name
 * breaks the match. Prepare makes the folder chain before anything is written into it, Remove
 * deletes a workbook together with its note, and Tidy prunes the folders once they are empty.
 */
#include "cloud/exchangeworkbooks.h"

#include <cstdio>
#include <optional>
#include <string>

#include <wx/dir.h>
#include <wx/filefn.h>

#include "core/runtempdir.h"

#include "core/filereplacement.h"
#include "core/uniquefile.h"
#include "crypto/filedigest.h"

namespace
{
const wxString kDownloadFolder = wxS("Download");
const wxString kPendingRoot = kDownloadFolder + wxS("/Pending");

/// A slot's workbook in a folder; the same name in each folder.
wxString SlotWorkbookPath(const wxString& folder, int slot)
{
    return wxString::Format(wxS("%s/AHU_Costs%d.xlsx"), folder, slot);
}

/// The note of a fetched workbook.
wxString NotePath(const wxString& workbook)
{
    return workbook + wxS(".fetched");
}

/// The note's text: the blob, then the workbook's size and digest, a line each.
std::string NoteText(const wxString& blobName, const FileDigest& digest)
{
    // IsFetched compares this text byte for byte with the stored note, so both sides must build it
    // the same way: "blob <name>\nsize <bytes>\nsha256 <digest>\n".
    return "blob " + blobName.utf8_string() + "\nsize " + std::to_string(digest.size) + "\nsha256 " + digest.sha256 +
           "\n";
}

std::optional<std::string> ReadSmallFile(const std::string& path)
{
    unique_FILE file = OpenFile(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    // At most 4096 bytes are read. A larger note is cut, so it cannot equal a shorter expected
    // text.
    std::string text(4096, '\0');
    // The string is shrunk to the count fread returns, so a read error leaves fewer bytes rather
    // than failing.
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    return text;
}

bool RemoveIfEmpty(const wxString& folder)
{
    // A folder is removed only when it has neither files nor subfolders. False covers a missing
    // folder, a non-empty one, or a failed removal.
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

// Each folder is made only when the one before it was made, so parents come before children. When
// the company folder is the root itself, it is not made a second time.
bool CPendingDownload::Prepare() const
{
    // The workbooks hold whole cost tables: each folder on the way is the user's alone (the
    // workbooks themselves are written 0600 by the download).
    return MakePrivateFolder(kDownloadFolder) && MakePrivateFolder(kPendingRoot) &&
           (m_folder == kPendingRoot || MakePrivateFolder(m_folder));
}

bool CPendingDownload::NoteFetched(int slot, const wxString& blobName) const
{
    // The digest is taken from the bytes now on disk before the note is written. A workbook that
    // cannot be read gets no note.
    const std::optional<FileDigest> digest = DigestFile(Path(slot).utf8_string());
    if (!digest)
        return false;
    const std::string text = NoteText(blobName, *digest);
    // The note is written beside itself and committed only when whole, so a cut note never passes
    // IsFetched.
    CFileReplacement note(NotePath(Path(slot)).utf8_string(), std::string(), 0600);
    if (!note.Create())
        return false;
    unique_FILE file = OpenFile(note.PartialPath().c_str(), "wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || !CloseFile(file))
        return false;
    return note.Commit();
}

bool CPendingDownload::IsFetched(int slot, const wxString& blobName) const
{
    const std::optional<std::string> note = ReadSmallFile(NotePath(Path(slot)).utf8_string());
    if (!note)
        return false;
    const std::optional<FileDigest> digest = DigestFile(Path(slot).utf8_string());
    return digest && *note == NoteText(blobName, *digest);
}

bool CPendingDownload::Remove(int slot) const
{
    const wxString note = NotePath(Path(slot));
    // The note goes first: if the workbook then cannot be deleted, it no longer matches any note
    // and is fetched again.
    const bool noteGone = !wxFileExists(note) || wxRemoveFile(note);
    // Both removals are tried even when the note's removal failed. A file that is already missing
    // counts as removed.
    return (!wxFileExists(Path(slot)) || wxRemoveFile(Path(slot))) && noteGone;
}

void CPendingDownload::Tidy() const
{
    // The pending root is tried only after the company folder was really removed, and never twice
    // when the two are the same folder.
    if (RemoveIfEmpty(m_folder) && m_folder != kPendingRoot)
        RemoveIfEmpty(kPendingRoot);
}
