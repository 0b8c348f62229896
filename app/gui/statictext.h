/**
 * @file statictext.h
 * @brief A label of a dialog template that keeps fitting its text.
 *
 * A command that puts a longer text into a label (a company name, a state) would otherwise have
 * it cut at the template's width: whenever the text changes, the label sends its parent
 * EVT_TEMPLATE_LABEL_CHANGED, on which the dialog base fits it again, so it grows or wraps as the
 * dialog's rule says. A wrapped label
 * still answers the text it was given (GetLabel), without the line breaks of its wrapping.
 *
 * From a template: a wxStaticText with subclass="CStaticText" and wxST_NO_AUTORESIZE.
 * Ownership: a window, owned by its parent. Thread rule: user-interface thread only.
 */
#pragma once

#include <wx/event.h>
#include <wx/stattext.h>

/// Sent (synchronously, to the parent) after a template label's text changed; the event object is
/// the label.
wxDECLARE_EVENT(EVT_TEMPLATE_LABEL_CHANGED, wxCommandEvent);

/// A template label that is fitted again after each change of its text.
class CStaticText : public wxStaticText
{
public:
    /// @brief A label not yet created (a template makes its window).
    CStaticText() = default;

    /// @brief Sets the text (mnemonics as wxStaticText takes them), then fits the label.
    void SetLabel(const wxString& label) override;

    /// @return the text as it was last set, without the line breaks of a wrapping
    wxString GetLabel() const override;

    /**
     * @brief Shows the text wrapped at word ends so that no line is wider than @p width; the
     *        text the label answers stays as it was set.
     * @param[in] width in pixels
     */
    void WrapAt(int width);

private:
    bool m_bFitting = false; ///< a fit is under way (its wrapping sets the text again)
    bool m_bWrapped = false; ///< the text shown holds line breaks that m_strLabel has not
    wxString m_strLabel;     ///< the text as set, while the label is wrapped

    wxDECLARE_DYNAMIC_CLASS(CStaticText);
};
