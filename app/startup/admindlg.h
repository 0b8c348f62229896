/**
 * @file admindlg.h
 * @brief The company choice of the maker's workstation, on template 134.
 *
 * Lists the companies of the product database's table DBPASSWD by name; confirming one loads its
 * name and the passwords of its two cost databases into the application object and sets the cloud
 * manager's company code.
 *
 * Ownership: a local object of its caller, run modally. Thread rule: user-interface thread.
 */
#pragma once

#include "app/gui/dialogex.h"

class CDAOCombo;

/// The company-choice dialog.
class CAdminDlg : public CDialogEx
{
public:
    /// @brief On template 134.
    explicit CAdminDlg(wxWindow* parent = nullptr);

    /**
     * @brief "->": takes the selected company (-1 when none), reads its row of DBPASSWD into the
     *        application object when its number is above 0, and ends the dialog with IDOK, or with
     *        -1 when the company's row cannot be queried.
     */
    void OnBnClickedOk();

    CDAOCombo* m_comboCompany = nullptr; ///< control 1003, the companies by name

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    /// @brief Opens the product database and lists its companies.
    /// @return true when the list got at least one company
    bool OnInitDialog() override;
    /// @brief The OK button and Enter run OnBnClickedOk.
    void OnOK() override;
};
