#include "app/startup/guiplatform.h"

#include <clocale>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "app/controls/flatcombobox.h"
#include "core/messagebox.h"
#include "res/resources.h"

void InitGuiPlatform()
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxXmlResource::Get()->InitAllHandlers();
    InitVarnholtResources();
    if (wxTheApp != nullptr)
        wxTheApp->SetAppDisplayName(wxString::FromUTF8(kAppName));
    SetMessageBoxAppName(wxString::FromUTF8(kAppName));
    CFlatComboBox::InitDropButtonWidth();
    AdoptUserTimeLocale();
}

void AdoptUserTimeLocale()
{
    // GTK is told to leave the locale alone, so the list's dates would stay in the C locale's form.
    std::setlocale(LC_TIME, "");
}
