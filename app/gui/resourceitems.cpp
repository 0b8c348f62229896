/*
 * Looks up icons and strings by number in the loaded XRC resources, under names built from that
 * number, such as "icon128_16" for icon 128 at 16 pixels.
 */
#include "app/gui/resourceitems.h"

#include <wx/log.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

wxIcon LoadIconResource(int id, int sizePx)
{
    const wxString name = wxString::Format("icon%d_%d", id, sizePx);
    // A missing image gives an empty wxIcon without a load attempt.
    if (wxXmlResource::Get()->GetResourceNode(name) == nullptr)
        return wxIcon();
    return wxXmlResource::Get()->LoadIcon(name);
}

wxString LoadResourceString(int id)
{
    const wxXmlNode* node = wxXmlResource::Get()->GetResourceNode(wxString::Format("string%d", id));
    return node != nullptr ? node->GetNodeContent() : wxString();
}
