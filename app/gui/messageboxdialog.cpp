/*
 * Turns a Windows-style message-box request into wx's generic message dialog and turns its answer
 * back into a Windows code. InstallMessageBoxDialogs makes ShowMessageBoxDialog the handler of the
 * core message-box seam.
 */
#include "app/gui/messageboxdialog.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

long MessageBoxDialogStyle(const MessageBoxRequest& request)
{
    long style = 0;
    const unsigned buttons = request.flags & MB_TYPEMASK;
    // Any button type other than the three listed gets a single OK button.
    switch (buttons)
    {
    case MB_OKCANCEL:
        style = wxOK | wxCANCEL;
        break;
    case MB_YESNO:
        style = wxYES_NO;
        break;
    case MB_YESNOCANCEL:
        style = wxYES_NO | wxCANCEL;
        break;
    default:
        style = wxOK;
        break;
    }
    // An explicit icon flag wins over the default icon.
    switch (request.flags & MB_ICONMASK)
    {
    case MB_ICONERROR:
        return style | wxICON_ERROR;
    case MB_ICONQUESTION:
        return style | wxICON_QUESTION;
    case MB_ICONEXCLAMATION:
        return style | wxICON_WARNING;
    case MB_ICONINFORMATION:
        return style | wxICON_INFORMATION;
    default:
        break;
    }
    if (!request.defaultIcon)
        return style | wxICON_NONE;
    // Example: MB_YESNO with defaultIcon set gives wxYES_NO | wxICON_QUESTION; MB_OK gives wxOK |
    // wxICON_WARNING.
    const bool question = buttons == MB_YESNO || buttons == MB_YESNOCANCEL;
    return style | (question ? wxICON_QUESTION : wxICON_WARNING);
}

int MessageBoxAnswer(int wxAnswer)
{
    switch (wxAnswer)
    {
    case wxID_OK:
        return IDOK;
    case wxID_YES:
        return IDYES;
    case wxID_NO:
        return IDNO;
    default:
        // wxID_CANCEL and any unexpected code both count as IDCANCEL.
        return IDCANCEL;
    }
}

int ShowMessageBoxDialog(const MessageBoxRequest& request)
{
    wxWindow* owner = wxGetActiveWindow();
    // The box is owned by the active window, or by the app's top window when none is active.
    if (owner == nullptr && wxTheApp != nullptr)
        owner = wxTheApp->GetTopWindow();
    // The generic box draws no picture when its style names no icon; wxICON_NONE would make it ask
    // the art provider for one.
    wxGenericMessageDialog dialog(owner, request.text, request.caption, MessageBoxDialogStyle(request) & ~wxICON_NONE);
    return MessageBoxAnswer(dialog.ShowModal());
}

void InstallMessageBoxDialogs()
{
    SetMessageBoxHandler(ShowMessageBoxDialog);
}
