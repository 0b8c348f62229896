/*
 * SetLabel tells the parent after each change of text so the dialog fits the label again. The
 * m_bFitting flag keeps the refit's own SetLabel, which comes through Wrap, from clearing the wrap
 * state or sending another event. While the label is wrapped, GetLabel answers the unwrapped text
 * saved by WrapAt.
 */
#include "app/gui/statictext.h"

wxDEFINE_EVENT(EVT_TEMPLATE_LABEL_CHANGED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(CStaticText, wxStaticText);

void CStaticText::SetLabel(const wxString& label)
{
    if (!m_bFitting)
        m_bWrapped = false;
    wxStaticText::SetLabel(label);
    // A nested call made during a fit returns here, so one change sends only one event.
    if (GetParent() == nullptr || m_bFitting)
        return;
    m_bFitting = true;
    wxCommandEvent changed(EVT_TEMPLATE_LABEL_CHANGED, GetId());
    changed.SetEventObject(this);
    GetParent()->ProcessWindowEvent(changed);
    m_bFitting = false;
}

wxString CStaticText::GetLabel() const
{
    return m_bWrapped ? m_strLabel : wxStaticText::GetLabel();
}

void CStaticText::WrapAt(int width)
{
    const wxString label = GetLabel();
    const bool fitting = m_bFitting;
    m_bFitting = true;
    // Wrap takes the text from GetLabel, which is the unwrapped one, and shows it wrapped.
    Wrap(width);
    m_bFitting = fitting;
    m_strLabel = label;
    // The label counts as wrapped only when the wrap actually inserted line breaks.
    m_bWrapped = wxStaticText::GetLabel() != label;
}
