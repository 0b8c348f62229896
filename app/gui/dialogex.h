/**
 * @file dialogex.h
 * @brief The base of the tool's dialogs: a wxDialog made from a template in res/, with explicit
 *        data exchange, modal runs through a replaceable runner, and a catch at every handler.
 *
 * A dialog object is made first and gets its window when it runs (DoModal) or when Create is
 * called: the template named by the dialog's number is loaded, then OnInitDialog runs, which
 * binds the controls and fills them from the members (UpdateData(false)).
 *
 * The modal run goes through a runner. The program's runner shows the dialog with its own modal
 * loop; tests install one that works on the initialised dialog (fires events, reads controls)
 * and returns the result, so no test waits on a nested loop.
 *
 * Results are the Windows ones: IDOK, IDCANCEL, or -1 when the dialog could not be made.
 *
 * Layout: every control stays where its template puts it (dialog units) and is at least as
 * large as the template says; where the toolkit needs more room for its text and padding (a
 * larger font, another theme), the control grows to its best size from that position. A label
 * that would run into the next control on its right (or out of its group box) wraps its words
 * there instead. Labels made from a template (CStaticText) are fitted again whenever their text
 * changes.
 *
 * Ownership: a dialog is usually a local object; its window lives until the object ends.
 * Thread rule: user-interface thread only.
 */
#pragma once

#include <functional>

#include <wx/dialog.h>
#include <wx/string.h>

class CDataExchange;
class CDialogEx;

/// Runs a created and initialised dialog modally and returns its result (IDOK, IDCANCEL, ...).
using ModalRunner = std::function<int(CDialogEx& dialog)>;

/// A dialog on a template of res/.
class CDialogEx : public wxDialog
{
public:
    /**
     * @param[in] templateId the number of the dialog's template
     * @param[in] parent the owner window; none for a top-level dialog
     */
    explicit CDialogEx(int templateId, wxWindow* parent = nullptr);

    /**
     * @brief Makes the window from the template (once).
     * @return false when the template is missing or cannot be loaded
     */
    bool Create();

    /**
     * @brief Makes the window, initialises it and runs it modally through the current runner.
     * @return the code passed to EndDialog (IDOK, IDCANCEL, ...); -1 when the template could not
     *         be loaded or its controls do not match the data exchange
     */
    int DoModal();

    /**
     * @brief Ends the modal run with @p result (also when a test's runner drives the dialog).
     * @param[in] result the code that DoModal returns
     */
    void EndDialog(int result);

    /// @return the code of the last EndDialog; -1 before any
    int GetEndCode() const { return m_nEndCode; }

    /**
     * @brief Exchanges data between the members and the controls.
     * @param[in] saveAndValidate true: controls to members; false: members to controls
     * @return true (no exchange of this tool validates)
     * @throw std::logic_error when a control that DoDataExchange names is missing
     */
    bool UpdateData(bool saveAndValidate = true);

    /// @return the control with an id, or nullptr
    wxWindow* GetDlgItem(int id) const;

    /**
     * @brief Fits one control of the template to its text: the template's size, grown to the
     *        control's best size where that is larger; a label wraps at the room it has on its
     *        right instead of running into another control.
     * @param[in] control a child of this dialog
     */
    void FitControl(wxWindow* control);

    /// @brief FitControl for every control; done when the template is loaded and when shown.
    void FitControls();

    /**
     * @brief The size a control of a template needs: at least the template's size, and the
     *        toolkit's best size for its text, font and theme (an edit field: a line of its font
     *        in GTK's frame).
     * @param[in] control a control made from a template
     */
    static wxSize BestSizeOf(wxWindow* control);

    /**
     * @brief Installs the runner of every modal run from now on.
     * @param[in] runner the new runner; an empty one restores the wx modal loop
     * @return the runner that was installed before
     */
    static ModalRunner SetModalRunner(ModalRunner runner);

    /**
     * @brief Runs a handler's body and reports what escapes it in an error box, as the
     *        framework does at a message handler; nothing is thrown on.
     * @param[in] body the handler's work
     */
    static void RunHandler(const std::function<void()>& body) noexcept;

protected:
    /**
     * @brief Called once the window exists: binds the controls and fills them from the members.
     * @return TRUE (the focus is left to the platform)
     * @throw std::logic_error when a control that DoDataExchange names is missing
     */
    virtual bool OnInitDialog();

    /// @brief The dialog's exchanges, in order; the base exchanges nothing.
    virtual void DoDataExchange(CDataExchange* pDX);

    /// @brief OK: reads the controls back and ends with IDOK.
    virtual void OnOK();

    /// @brief Cancel, Escape and the close box: ends with IDCANCEL.
    virtual void OnCancel();

    /// @brief The default processing of a close request: as Cancel.
    void OnClose(wxCloseEvent& event);

private:
    void OnOKButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnShow(wxShowEvent& event);
    void OnTemplateLabelChanged(wxCommandEvent& event);
    /// @return the width a label may take: up to the next control beside it on its right, the
    ///         edge of its group box, or the dialog's edge
    int RoomToTheRight(const wxWindow* control) const;
    /// @brief Closes a drop-down list that is open in the dialog. @return true when one was open
    bool DismissOpenDropDown();

    int m_nIDTemplate;
    wxWindow* m_pParentWnd;
    bool m_bCreated = false;
    int m_nEndCode = -1;

    wxDECLARE_EVENT_TABLE();
};
