/**
 * @file dataexchange.h
 * @brief Dialog data exchange: one pass over a dialog's controls in either direction.
 *
 * A dialog's DoDataExchange lists its exchanges in order; CDialogEx::UpdateData runs it, to the
 * controls (false) or from them (true). DDX_Control binds a member pointer to the control that
 * the template made; DDX_Text moves a text between a member and an edit control or a label.
 *
 * Thread rule: user-interface thread only.
 */
#pragma once

#include <stdexcept>
#include <string>

#include <wx/string.h>
#include <wx/window.h>

/// The direction and the dialog of one data-exchange pass.
class CDataExchange
{
public:
    /**
     * @param[in] dialog the dialog whose controls take part
     * @param[in] saveAndValidate true: controls to members; false: members to controls
     */
    CDataExchange(wxWindow* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    /**
     * @brief The control with an id.
     * @param[in] id the control's id
     * @return the control
     * @throw std::logic_error when the dialog has no control with that id
     */
    wxWindow* PrepareCtrl(int id) const
    {
        wxWindow* control = m_pDlgWnd->FindWindow(id);
        if (control == nullptr || control == m_pDlgWnd)
            throw std::logic_error("dialog data exchange: no control " + std::to_string(id));
        return control;
    }

    wxWindow* m_pDlgWnd;     ///< the dialog
    bool m_bSaveAndValidate; ///< true: from the controls into the members
};

/**
 * @brief Binds @p member to the control @p id (in both directions).
 * @throw std::logic_error when the control is missing or not a @p T
 */
template <class T>
void DDX_Control(CDataExchange* pDX, int id, T*& member)
{
    wxWindow* control = pDX->PrepareCtrl(id);
    T* typed = dynamic_cast<T*>(control);
    if (typed == nullptr)
        throw std::logic_error("dialog data exchange: control " + std::to_string(id) + " has another kind");
    member = typed;
}

/**
 * @brief Exchanges the text of an edit control or a label with @p value.
 *
 * A label shows the text as it is ("&" is not a mnemonic), and setting an edit control's text
 * sends no change event, as the data exchange sends none.
 * @throw std::logic_error when the control is missing
 */
void DDX_Text(CDataExchange* pDX, int id, wxString& value);
