#include "app/gui/dialogex.h"

#include <algorithm>
#include <utility>

#include <wx/combo.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "app/gui/dataexchange.h"
#include "app/gui/statictext.h"
#include "core/messagebox.h"

namespace
{
int RunWxModalLoop(CDialogEx& dialog)
{
    const int code = dialog.ShowModal();
    // wx's own paths (a stock button without a handler of ours) end with its stock ids.
    if (code == wxID_OK)
        return IDOK;
    if (code == wxID_CANCEL)
        return IDCANCEL;
    return code;
}

/// The text of a template's parameter, empty when it has none.
wxString TemplateParam(const wxXmlNode* dialog, const wxString& name)
{
    for (const wxXmlNode* child = dialog->GetChildren(); child != nullptr; child = child->GetNext())
    {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
            return child->GetNodeContent().Strip(wxString::both);
    }
    return wxString();
}

ModalRunner& Runner()
{
    static ModalRunner runner;
    return runner;
}

/// Space left between a label and the control its words stop at, in dialog units.
constexpr int kLabelGapDu = 2;
/// What an edit field needs around its line of text: GTK's frame and the least padding that keeps
/// the text off it, in pixels.
constexpr int kEditFramePx = 10;

/// @return true once @p visit answers true for a window below @p parent (depth first).
template <class Visit>
bool AnyDescendant(const wxWindow* parent, Visit visit)
{
    for (wxWindow* child : parent->GetChildren())
        if (visit(child) || AnyDescendant(child, visit))
            return true;
    return false;
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogEx, wxDialog)
    EVT_BUTTON(wxID_OK, CDialogEx::OnOKButton)
    EVT_BUTTON(wxID_CANCEL, CDialogEx::OnCancelButton)
    EVT_CLOSE(CDialogEx::OnClose)
    EVT_CHAR_HOOK(CDialogEx::OnCharHook)
    EVT_SHOW(CDialogEx::OnShow)
    EVT_COMMAND(wxID_ANY, EVT_TEMPLATE_LABEL_CHANGED, CDialogEx::OnTemplateLabelChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    CDialogEx::CDialogEx(int templateId, wxWindow* parent)
    : m_nIDTemplate(templateId), m_pParentWnd(parent)
{
}

bool CDialogEx::Create()
{
    if (m_bCreated)
        return true;
    const wxString name = wxString::Format("%d", m_nIDTemplate);
    m_bCreated = wxXmlResource::Get()->LoadDialog(this, m_pParentWnd, name);
    if (!m_bCreated)
        return false;
    // The loader sizes a dialog in the units of the font it had before the template's font was
    // set; the template means units of the dialog's own font, as its controls use.
    const wxXmlNode* node = wxXmlResource::Get()->GetResourceNode(name);
    const wxString size = node != nullptr ? TemplateParam(node, wxS("size")) : wxString();
    long width = 0;
    long height = 0;
    if (size.EndsWith(wxS("d")) && size.BeforeFirst(',').ToLong(&width) &&
        size.AfterFirst(',').BeforeLast('d').ToLong(&height))
    {
        SetClientSize(ConvertDialogToPixels(wxSize(static_cast<int>(width), static_cast<int>(height))));
        if (TemplateParam(node, wxS("centered")) == wxS("1"))
            Centre();
    }
    FitControls();
    return true;
}

void CDialogEx::FitControls()
{
    for (wxWindow* child : GetChildren())
        FitControl(child);
}

int CDialogEx::DoModal()
{
    if (!Create())
        return -1;
    m_nEndCode = -1;
    try
    {
        OnInitDialog();
    }
    catch (const std::exception& e)
    {
        // A template whose controls do not match the exchange cannot run; the caller sees -1.
        AfxMessageBox(wxString::FromUTF8(e.what()), MB_ICONERROR);
        return -1;
    }
    const ModalRunner& runner = Runner();
    return runner ? runner(*this) : RunWxModalLoop(*this);
}

void CDialogEx::EndDialog(int result)
{
    m_nEndCode = result;
    if (IsModal())
        EndModal(result);
    else
        Hide();
}

bool CDialogEx::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return true;
}

wxWindow* CDialogEx::GetDlgItem(int id) const
{
    wxWindow* control = FindWindow(id);
    return control == this ? nullptr : control;
}

wxSize CDialogEx::BestSizeOf(wxWindow* control)
{
    // The template's size is the control's minimum, so the best size is never below it.
    const wxSize least = control->GetMinSize();
    // GTK answers an edit field's best height from the height the field has (its padding added
    // on top), so it would grow at every fit; the field needs a line of its font in its frame.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control); edit != nullptr && edit->IsSingleLine())
        return wxSize(least.x, std::max(least.y, edit->GetCharHeight() + kEditFramePx));
    control->InvalidateBestSize();
    return control->GetBestSize();
}

void CDialogEx::FitControl(wxWindow* control)
{
    // While the template loads, fonts and neighbours are not all there yet.
    if (!m_bCreated || control == nullptr || control->GetParent() != this || control->IsTopLevel())
        return;
    wxSize best = BestSizeOf(control);
    auto* label = dynamic_cast<wxStaticText*>(control);
    if (label != nullptr && best.x > control->GetMinSize().x)
    {
        const int room = RoomToTheRight(control);
        if (best.x > room)
        {
            if (auto* templateLabel = dynamic_cast<CStaticText*>(label))
                templateLabel->WrapAt(room);
            else
                label->Wrap(room);
            label->InvalidateBestSize();
            best = label->GetBestSize();
        }
    }
    if (control->GetSize() != best)
        control->SetSize(best);
}

int CDialogEx::RoomToTheRight(const wxWindow* control) const
{
    const wxRect own(control->GetPosition(), control->GetMinSize());
    const int gap = ConvertDialogToPixels(wxSize(kLabelGapDu, 0)).x;
    int right = GetClientSize().x;
    for (const wxWindow* other : GetChildren())
    {
        if (other == control)
            continue;
        const wxRect rect(other->GetPosition(), other->GetMinSize());
        if (dynamic_cast<const wxStaticBox*>(other) != nullptr)
        {
            // The group box around the label: its words stay inside it.
            if (rect.Contains(own.GetTopLeft()) && rect.GetRight() > own.GetLeft())
                right = std::min(right, rect.GetRight() - gap);
            continue;
        }
        const bool beside = rect.GetTop() <= own.GetBottom() && own.GetTop() <= rect.GetBottom();
        if (beside && rect.GetLeft() > own.GetLeft())
            right = std::min(right, rect.GetLeft() - gap);
    }
    return std::max(right - own.GetLeft(), own.GetWidth());
}

bool CDialogEx::DismissOpenDropDown()
{
    return AnyDescendant(this, [](wxWindow* window) {
        auto* combo = dynamic_cast<wxComboCtrl*>(window);
        if (combo == nullptr || !combo->IsPopupShown())
            return false;
        combo->Dismiss();
        return true;
    });
}

ModalRunner CDialogEx::SetModalRunner(ModalRunner runner)
{
    return std::exchange(Runner(), std::move(runner));
}

void CDialogEx::RunHandler(const std::function<void()>& body) noexcept
{
    try
    {
        body();
        return;
    }
    catch (const std::exception& e)
    {
        try
        {
            AfxMessageBox(wxString::FromUTF8(e.what()), MB_ICONERROR);
        }
        catch (...)
        {
        }
    }
    catch (...)
    {
        try
        {
            AfxMessageBox(wxS("An unexpected error occurred."), MB_ICONERROR);
        }
        catch (...)
        {
        }
    }
}

bool CDialogEx::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialogEx::DoDataExchange(CDataExchange* /*pDX*/) {}

void CDialogEx::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialogEx::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialogEx::OnClose(wxCloseEvent& /*event*/)
{
    RunHandler([this] { OnCancel(); });
}

void CDialogEx::OnOKButton(wxCommandEvent& /*event*/)
{
    RunHandler([this] { OnOK(); });
}

void CDialogEx::OnCancelButton(wxCommandEvent& /*event*/)
{
    RunHandler([this] { OnCancel(); });
}

void CDialogEx::OnShow(wxShowEvent& event)
{
    event.Skip();
    // The toolkit knows the theme's padding only once the window is on the screen.
    if (event.IsShown())
        RunHandler([this] { FitControls(); });
}

void CDialogEx::OnTemplateLabelChanged(wxCommandEvent& event)
{
    RunHandler([this, &event] { FitControl(dynamic_cast<wxWindow*>(event.GetEventObject())); });
}

void CDialogEx::OnCharHook(wxKeyEvent& event)
{
    // Escape ends a dialog as Cancel does, also one without a Cancel button; with a drop-down
    // list open it only closes the list, as the list's own key would.
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
    {
        RunHandler([this] {
            if (!DismissOpenDropDown())
                OnCancel();
        });
        return;
    }
    event.Skip();
}
