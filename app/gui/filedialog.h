/**
 * @file filedialog.h
 * @brief The file-open (and save) dialog, with the arguments of the Windows common dialog and a
 *        replaceable handler.
 *
 * The program's handler shows a wxFileDialog; tests install one that looks at the request
 * (default extension, initial name, filter, initial folder) and answers with a scripted path,
 * so no test waits on a real dialog.
 *
 * Thread rule: user-interface thread only.
 */
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

class wxWindow;

/// @name Flags of the request (values of the Windows API)
/// @{
constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x00000002u;
constexpr std::uint32_t OFN_HIDEREADONLY = 0x00000004u;
constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x00001000u;
/// @}

class CFileDialog;

/// Shows (or scripts) a file dialog; returns IDOK with the path set (SetPathName), or IDCANCEL.
using FileDialogHandler = std::function<int(CFileDialog& dialog)>;

/// One file-open or file-save request.
class CFileDialog
{
public:
    /**
     * @param[in] openFileDialog true: open a file; false: save one
     * @param[in] defaultExt the extension (without ".") added to a typed name that has none
     * @param[in] fileName the initial name; a name with "*" or "?" is a pattern that filters
     * @param[in] flags OFN_* flags
     * @param[in] filter pairs of description and patterns, each part ended by "|", the whole
     *            ended by a second "|": "MDB Files (*.mdb)|*.mdb|All Files (*.*)|*.*||"
     * @param[in] parent the owner window
     */
    CFileDialog(bool openFileDialog, const wxString& defaultExt = wxString(), const wxString& fileName = wxString(),
                std::uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wxString& filter = wxString(),
                wxWindow* parent = nullptr);

    /**
     * @brief Runs the request through the current handler.
     * @return IDOK when a file was chosen, otherwise IDCANCEL
     */
    int DoModal();

    /// @return the chosen file's full path
    wxString GetPathName() const { return m_strPathName; }

    /// @return the chosen file's name with its extension
    wxString GetFileName() const;

    /// @brief Sets the chosen path (a handler's answer); adds the default extension where due.
    void SetPathName(const wxString& path);

    bool IsOpenDialog() const { return m_bOpenFileDialog; }
    const wxString& GetDefaultExt() const { return m_strDefExt; }
    const wxString& GetInitialFileName() const { return m_strFileName; }
    std::uint32_t GetFlags() const { return m_flags; }
    const wxString& GetFilter() const { return m_strFilter; }
    wxWindow* GetParentWnd() const { return m_pParentWnd; }

    /// The folder the dialog opens in; empty: the platform's choice.
    wxString m_strInitialDir;

    /**
     * @brief The filter as wx's wildcard: the final "||" dropped, and "*.*" as "*" (on this
     *        platform a name need not have a dot).
     */
    static wxString ToWildcard(const wxString& filter);

    /**
     * @brief Installs the handler of every file dialog from now on.
     * @param[in] handler the new handler; an empty one restores the wx dialog
     * @return the handler that was installed before
     */
    static FileDialogHandler SetHandler(FileDialogHandler handler);

private:
    bool m_bOpenFileDialog;
    wxString m_strDefExt;
    wxString m_strFileName;
    std::uint32_t m_flags;
    wxString m_strFilter;
    wxWindow* m_pParentWnd;
    wxString m_strPathName;
};
