/*
 * Prepares the GUI in order: it registers the PNG and XRC handlers, loads the compiled-in
 * resources, sets the application's name for windows and message boxes, then installs the
 * message-box dialogs and the drop-button width.
 */
#include "app/guiplatform.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "app/flatcombobox.h"
#include "app/messageboxdialog.h"
#include "core/messagebox.h"

extern void InitXmlResource();

void InitGuiPlatform()
{
    // The check keeps a second PNG handler from being added.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxXmlResource::Get()->InitAllHandlers();
    InitXmlResource();
    if (wxTheApp != nullptr)
        wxTheApp->SetAppDisplayName(wxString::FromUTF8(kAppName));
    SetMessageBoxAppName(wxString::FromUTF8(kAppName));
    InstallMessageBoxDialogs();
    CFlatComboBox::InitDropButtonWidth();
}
