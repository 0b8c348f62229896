/**
 * @file apptesting.h
 * @brief Helpers of the GUI tests: modal runs and file dialogs answered by the test.
 */
#pragma once

#include <functional>
#include <utility>

#include "app/gui/dialogex.h"
#include "app/gui/filedialog.h"
#include "core/messagebox.h"

/// Makes every modal run call @p script on the initialised dialog instead of a modal loop, for
/// its lifetime. The run returns the code the dialog ended with (EndDialog), -1 when it did not end.
class CScriptedModalRun
{
public:
    explicit CScriptedModalRun(std::function<void(CDialogEx&)> script)
        : m_previous(CDialogEx::SetModalRunner([script = std::move(script)](CDialogEx& dialog) {
              script(dialog);
              return dialog.GetEndCode();
          }))
    {
    }
    ~CScriptedModalRun() { CDialogEx::SetModalRunner(std::move(m_previous)); }
    CScriptedModalRun(const CScriptedModalRun&) = delete;
    CScriptedModalRun& operator=(const CScriptedModalRun&) = delete;

private:
    ModalRunner m_previous;
};

/// Answers every file dialog with @p answer for its lifetime, recording each request.
class CScriptedFileDialog
{
public:
    /// @param[in] path the chosen path; empty: the user cancels
    explicit CScriptedFileDialog(wxString path)
        : m_previous(CFileDialog::SetHandler([this, path = std::move(path)](CFileDialog& dialog) {
              m_defaultExt = dialog.GetDefaultExt();
              m_fileName = dialog.GetInitialFileName();
              m_filter = dialog.GetFilter();
              m_initialDir = dialog.m_strInitialDir;
              m_flags = dialog.GetFlags();
              m_open = dialog.IsOpenDialog();
              ++m_count;
              if (path.empty())
                  return IDCANCEL;
              dialog.SetPathName(path);
              return IDOK;
          }))
    {
    }
    ~CScriptedFileDialog() { CFileDialog::SetHandler(std::move(m_previous)); }
    CScriptedFileDialog(const CScriptedFileDialog&) = delete;
    CScriptedFileDialog& operator=(const CScriptedFileDialog&) = delete;

    int m_count = 0;
    bool m_open = false;
    wxString m_defaultExt, m_fileName, m_filter, m_initialDir;
    std::uint32_t m_flags = 0;

private:
    FileDialogHandler m_previous;
};
