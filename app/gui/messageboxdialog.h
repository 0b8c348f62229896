/**
 * @file messageboxdialog.h
 * @brief The GUI's answer to the message-box seam (core/messagebox.h): a message box with the
 *        buttons and icon that the Windows flags ask for.
 *
 * Thread rule: user-interface thread only.
 */
#pragma once

#include "core/messagebox.h"

/**
 * @brief The wxMessageDialog style for a request: its buttons, and its icon, or the framework's
 *        default icon where an AfxMessageBox names none.
 * @param[in] request the box as asked for
 * @return wxOK, wxYES_NO, wxCANCEL and one wxICON_* flag
 */
long MessageBoxDialogStyle(const MessageBoxRequest& request);

/**
 * @brief The Windows answer for the code that a wxMessageDialog returned.
 * @param[in] wxAnswer wxID_OK, wxID_CANCEL, wxID_YES or wxID_NO
 * @return IDOK, IDCANCEL, IDYES or IDNO (IDCANCEL for anything else)
 */
int MessageBoxAnswer(int wxAnswer);

/**
 * @brief Shows a request as a modal message box over the active window.
 *
 * GTK's own message dialog shows no icon for its message type, so the box is wx's generic one,
 * which draws the theme's error, warning, question or information icon.
 * @return the Windows answer
 */
int ShowMessageBoxDialog(const MessageBoxRequest& request);

/// @brief Makes every message box of the process a wxMessageDialog.
void InstallMessageBoxDialogs();
