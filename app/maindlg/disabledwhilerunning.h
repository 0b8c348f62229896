/**
 * @file disabledwhilerunning.h
 * @brief A scope that keeps a control disabled while a command runs: the upload and the download
 *        keep "Sign Out" from closing the database under them.
 *
 * Thread rule: user-interface thread.
 */
#pragma once

#include <wx/window.h>

/// Disables a control for its lifetime and gives it back its former state on every way out,
/// an exception included.
class CDisabledWhileRunning
{
public:
    /// @param[in] control the control; nothing happens for none
    explicit CDisabledWhileRunning(wxWindow* control)
        : m_control(control), m_wasEnabled(control != nullptr && control->IsThisEnabled())
    {
        if (m_control != nullptr)
            m_control->Enable(false);
    }
    ~CDisabledWhileRunning()
    {
        if (m_control != nullptr)
            m_control->Enable(m_wasEnabled);
    }
    CDisabledWhileRunning(const CDisabledWhileRunning&) = delete;
    CDisabledWhileRunning& operator=(const CDisabledWhileRunning&) = delete;

private:
    wxWindow* m_control;
    bool m_wasEnabled;
};
