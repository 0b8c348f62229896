/*
 * Moves a text between a member and the control with an id, by the control's kind: an edit field's
 * value, a wxControl's label text, or another window's raw label.
 */
#include "app/gui/dataexchange.h"

#include <wx/control.h>
#include <wx/textctrl.h>

void DDX_Text(CDataExchange* pDX, int id, wxString& value)
{
    wxWindow* control = pDX->PrepareCtrl(id);
    // Tested first because a wxTextCtrl is also a wxControl; after the label test, an edit field
    // would take the label branch.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
    {
        if (pDX->m_bSaveAndValidate)
            value = edit->GetValue();
        else
            edit->ChangeValue(value);
        return;
    }
    auto* label = dynamic_cast<wxControl*>(control);
    if (label == nullptr)
    {
        if (pDX->m_bSaveAndValidate)
            value = control->GetLabel();
        else
            control->SetLabel(value);
        return;
    }
    if (pDX->m_bSaveAndValidate)
        value = label->GetLabelText();
    else
        label->SetLabelText(value);
}
