/**
 * @file messagebox.h
 * @brief The one seam through which every layer shows a modal message box.
 *
 * The code below app/ states the Windows flags and answers it was written with (MB_OK,
 * MB_YESNO, IDYES, ...). The GUI installs a handler that shows a wxMessageDialog; tests install
 * one that records each box and answers from a script. With no handler installed, the box is
 * written to standard error and answered with its default button (OK, or No for a question).
 *
 * Thread rule: user-interface thread only, like the boxes it stands for.
 */
#pragma once

#include <functional>

#include <wx/string.h>

/// @name Button and icon flags (values of the Windows API)
/// @{
constexpr unsigned MB_OK = 0x00000000u;
constexpr unsigned MB_OKCANCEL = 0x00000001u;
constexpr unsigned MB_YESNOCANCEL = 0x00000003u;
constexpr unsigned MB_YESNO = 0x00000004u;
constexpr unsigned MB_ICONERROR = 0x00000010u;
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
constexpr unsigned MB_ICONHAND = MB_ICONERROR;
constexpr unsigned MB_ICONQUESTION = 0x00000020u;
constexpr unsigned MB_ICONEXCLAMATION = 0x00000030u;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONINFORMATION = 0x00000040u;
constexpr unsigned MB_TYPEMASK = 0x0000000Fu; ///< selects the buttons
constexpr unsigned MB_ICONMASK = 0x000000F0u; ///< selects the icon
/// @}

/// @name Answers (values of the Windows API)
/// @{
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
/// @}

/// One message box as the caller asked for it.
struct MessageBoxRequest
{
    wxString text;
    wxString caption;
    unsigned flags = MB_OK; ///< as passed; no default icon added
    /// AfxMessageBox: where @ref flags name no icon, the framework shows its default one
    /// (exclamation for OK and OK/Cancel, question for Yes/No); MessageBoxW shows none.
    bool defaultIcon = false;
};

/// Shows (or records) a box and returns the answer (IDOK, IDYES, ...).
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

/**
 * @brief Installs the handler that answers every message box from now on.
 * @param[in] handler the new handler; an empty one restores the standard-error fallback
 * @return the handler that was installed before
 */
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

/// @brief Sets the caption of AfxMessageBox boxes (the application's name).
void SetMessageBoxAppName(const wxString& name);

/// @return the caption of AfxMessageBox boxes; "Varnholt Tool" until set.
wxString GetMessageBoxAppName();

/**
 * @brief A box captioned with the application's name, as MFC's AfxMessageBox.
 * @param[in] text the message
 * @param[in] flags buttons and icon, as the caller states them
 * @return the answer
 */
int AfxMessageBox(const wxString& text, unsigned flags = MB_OK);

/**
 * @brief A box with its own caption, as the Windows MessageBoxW.
 * @param[in] owner owner window; unused here, kept so calls read as written
 * @param[in] text the message
 * @param[in] caption the caption
 * @param[in] flags buttons and icon
 * @return the answer
 */
int MessageBoxW(void* owner, const wxString& text, const wxString& caption, unsigned flags);
