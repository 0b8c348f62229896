/*
 * After each new label, asks a CDialogEx parent to refit this control; m_bFitting stops a SetLabel
 * made during FitControl from refitting again.
 */
#include "app/statictext.h"

#include "app/dialogex.h"

wxIMPLEMENT_DYNAMIC_CLASS(CStaticText, wxStaticText);

void CStaticText::SetLabel(const wxString& label)
{
    wxStaticText::SetLabel(label);
    auto* dialog = dynamic_cast<CDialogEx*>(GetParent());
    if (dialog == nullptr || m_bFitting)
        return;
    m_bFitting = true;
    dialog->FitControl(this);
    m_bFitting = false;
}
