/*
 * Carries one file-open or file-save request to the installed handler and keeps the path it chose.
 * By default the handler is a wxFileDialog built from the request's flags, filter and initial
 * name. DoModal clears the path, calls the handler (a test's one or ShowWxFileDialog), and reports
 * IDOK only when the answer is IDOK and a path was set. Handlers report a choice through
 * SetPathName, which may add the default extension. There is one handler, a function-local static
 * shared by every request.
 */
#include "app/gui/filedialog.h"

#include <utility>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include "core/messagebox.h"

namespace
{
bool IsPattern(const wxString& name)
{
    return name.find_first_of(wxS("*?")) != wxString::npos;
}

int ShowWxFileDialog(CFileDialog& request)
{
    const bool open = request.IsOpenDialog();
    // OFN_FILEMUSTEXIST is honoured only when opening, and OFN_OVERWRITEPROMPT only when saving.
    long style = open ? wxFD_OPEN : wxFD_SAVE;
    if (open && (request.GetFlags() & OFN_FILEMUSTEXIST))
        style |= wxFD_FILE_MUST_EXIST;
    if (!open && (request.GetFlags() & OFN_OVERWRITEPROMPT))
        style |= wxFD_OVERWRITE_PROMPT;

    // An initial name with wildcards only filters; the filter list already offers it.
    const wxString& name = request.GetInitialFileName();
    wxString wildcard = CFileDialog::ToWildcard(request.GetFilter());
    if (wildcard.empty())
        wildcard = IsPattern(name) ? name + wxS("|") + name : wxString(wxFileSelectorDefaultWildcardStr);

    wxFileDialog dialog(request.GetParentWnd(), open ? wxS("Open") : wxS("Save As"), request.m_strInitialDir,
                        IsPattern(name) ? wxString() : name, wildcard, style);
    // Any result but wxID_OK, closing the dialog included, counts as cancel and leaves the path
    // empty.
    if (dialog.ShowModal() != wxID_OK)
        return IDCANCEL;
    request.SetPathName(dialog.GetPath());
    return IDOK;
}

FileDialogHandler& Handler()
{
    // An empty function here means DoModal shows the wx dialog.
    static FileDialogHandler handler;
    return handler;
}
} // namespace

CFileDialog::CFileDialog(bool openFileDialog, const wxString& defaultExt, const wxString& fileName, std::uint32_t flags,
                         const wxString& filter, wxWindow* parent)
    : m_bOpenFileDialog(openFileDialog),
      m_strDefExt(defaultExt),
      m_strFileName(fileName),
      m_flags(flags),
      m_strFilter(filter),
      m_pParentWnd(parent)
{
}

int CFileDialog::DoModal()
{
    // A handler that answers IDOK without calling SetPathName therefore ends as IDCANCEL, and no
    // path from an earlier run survives.
    m_strPathName.clear();
    const FileDialogHandler& handler = Handler();
    const int answer = handler ? handler(*this) : ShowWxFileDialog(*this);
    return answer == IDOK && !m_strPathName.empty() ? IDOK : IDCANCEL;
}

wxString CFileDialog::GetFileName() const
{
    return wxFileName(m_strPathName).GetFullName();
}

void CFileDialog::SetPathName(const wxString& path)
{
    m_strPathName = path;
    // As the common dialog does: a name typed without extension gets the default one, unless an
    // existing file to open has exactly that name.
    if (m_strDefExt.empty() || path.empty() || !wxFileName(path).GetExt().empty())
        return;
    // Example: with default extension "mdb", "/x/data" becomes "/x/data.mdb", but "/x/data.old"
    // stays as it is.
    if (m_bOpenFileDialog && wxFileName::FileExists(path))
        return;
    m_strPathName += wxS(".") + m_strDefExt;
}

// Example: "MDB Files (*.mdb)|*.mdb|All Files (*.*)|*.*||" gives "MDB Files (*.mdb)|*.mdb|All
// Files (*.*)|*". The trailing "||" yields an empty description, which ends the loop. Descriptions
// are copied unchanged.
wxString CFileDialog::ToWildcard(const wxString& filter)
{
    wxString wildcard;
    wxStringTokenizer parts(filter, wxS("|"), wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens())
    {
        const wxString description = parts.GetNextToken();
        // A description with no pattern part after it also ends the scan, and anything that
        // follows is dropped.
        if (description.empty() || !parts.HasMoreTokens())
            break;
        wxString patterns;
        wxStringTokenizer each(parts.GetNextToken(), wxS(";"), wxTOKEN_RET_EMPTY_ALL);
        while (each.HasMoreTokens())
        {
            wxString pattern = each.GetNextToken();
            // Only a whole "*.*" pattern is replaced; "*.txt" is kept as it is.
            if (pattern == wxS("*.*"))
                pattern = wxS("*");
            if (!patterns.empty())
                patterns += wxS(";");
            patterns += pattern;
        }
        if (!wildcard.empty())
            wildcard += wxS("|");
        wildcard += description + wxS("|") + patterns;
    }
    return wildcard;
}

FileDialogHandler CFileDialog::SetHandler(FileDialogHandler handler)
{
    // The previous handler is returned so that a test can put it back.
    return std::exchange(Handler(), std::move(handler));
}
