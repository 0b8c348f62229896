#include "app/dialogex.h"

#include <utility>

#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "app/dataexchange.h"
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
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogEx, wxDialog)
    EVT_BUTTON(wxID_OK, CDialogEx::OnOKButton)
    EVT_BUTTON(wxID_CANCEL, CDialogEx::OnCancelButton)
    EVT_CLOSE(CDialogEx::OnClose)
    EVT_CHAR_HOOK(CDialogEx::OnCharHook)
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
    return true;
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

void CDialogEx::OnCharHook(wxKeyEvent& event)
{
    // Escape ends a dialog as Cancel does, also one without a Cancel button.
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
    {
        RunHandler([this] { OnCancel(); });
        return;
    }
    event.Skip();
}
