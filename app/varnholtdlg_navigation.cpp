// Main dialog: sign-in, sign-out, browsing for the files, category navigation, company change.
#include "app/varnholtdlg.h"

#include <wx/filefn.h>
#include <wx/textctrl.h>

#include "app/filedialog.h"
#include "app/resource.h"
#include "core/messagebox.h"

void CVarnholtDlg::OnBnClickedSignIn() {}

void CVarnholtDlg::OnBnClickedSignOut() {}

void CVarnholtDlg::OnBnClickedBrowseDatabase()
{
    // Only an existing file can be picked; cancelling leaves m_strDbPath unchanged.
    CFileDialog dlg(true, wxS("mdb"), wxS("*.mdb"), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    wxS("MDB Files (*.mdb)|*.mdb|All Files (*.*)|*.*||"));
    if (dlg.DoModal() != IDOK)
        return;
    m_strDbPath = dlg.GetPathName();
    // ChangeValue sends no text-change event. If the control is not a wxTextCtrl, only the member
    // is updated.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_DATABASE_PATH)))
        edit->ChangeValue(m_strDbPath);
}

void CVarnholtDlg::OnBnClickedBrowseExcel()
{
    CFileDialog dlg(true, wxS("xlsx"), wxS("*.xlsx"), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    wxS("XLSX Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*||"));
    // This dialog opens in the working folder, while the database dialog gets no initial folder.
    dlg.m_strInitialDir = wxGetCwd();
    if (dlg.DoModal() != IDOK)
        return;
    m_strExcelPath = dlg.GetPathName();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_EXCEL_PATH)))
        edit->ChangeValue(m_strExcelPath);
}

void CVarnholtDlg::OnCbnSelchangeCategory1() {}

void CVarnholtDlg::OnCbnSelchangeCategory2() {}

void CVarnholtDlg::OnCbnSelchangeCategory3() {}

void CVarnholtDlg::OnBnClickedClearCategory2() {}

void CVarnholtDlg::OnBnClickedClearCategory3() {}

void CVarnholtDlg::OnBnClickedChange() {}
