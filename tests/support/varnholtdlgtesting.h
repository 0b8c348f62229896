// The main dialog's members, for the tests and benchmarks that drive it as the user does and look
// at what it holds (the program reaches them only through the dialog's own functions).
#pragma once

#include "app/maindlg/varnholtdlg.h"

/// References to every data member of one main dialog, under the members' own names.
struct CVarnholtDlgTesting
{
    explicit CVarnholtDlgTesting(CVarnholtDlg& dlg)
        : m_backupClock(dlg.m_backupClock), m_listHolds(dlg.m_listHolds), m_hIcon(dlg.m_hIcon),
          m_hBigIcon(dlg.m_hBigIcon), m_arPrices(dlg.m_arPrices), m_arLamierati(dlg.m_arLamierati),
          m_arFori(dlg.m_arFori), m_arPCarico(dlg.m_arPCarico), m_arLenSezioni(dlg.m_arLenSezioni),
          m_arAtt(dlg.m_arAtt), m_arEurovent(dlg.m_arEurovent), m_arComponentPrices(dlg.m_arComponentPrices),
          m_arMixtureChambersPrices(dlg.m_arMixtureChambersPrices), m_nMixturePriceColumns(dlg.m_nMixturePriceColumns),
          m_costDb(dlg.m_costDb), m_nTableType(dlg.m_nTableType), m_listView(dlg.m_listView), m_list(dlg.m_list),
          m_comboCategory1(dlg.m_comboCategory1), m_comboCategory2(dlg.m_comboCategory2),
          m_comboCategory3(dlg.m_comboCategory3), m_nCategory1(dlg.m_nCategory1), m_nCategory2(dlg.m_nCategory2),
          m_nCategory3(dlg.m_nCategory3), m_strDbPath(dlg.m_strDbPath), m_strExcelPath(dlg.m_strExcelPath),
          m_strDbPassword(dlg.m_strDbPassword), m_btnAppend(dlg.m_btnAppend), m_btnSignIn(dlg.m_btnSignIn),
          m_btnSignOut(dlg.m_btnSignOut), m_btnClearCategory2(dlg.m_btnClearCategory2),
          m_btnClearCategory3(dlg.m_btnClearCategory3), m_btnUpload(dlg.m_btnUpload), m_progress(dlg.m_progress)
    {
    }

    std::function<wxDateTime()>& m_backupClock;
    std::optional<CVarnholtDlg::CListSelection>& m_listHolds;
    wxIcon& m_hIcon;
    wxIcon& m_hBigIcon;
    CPriceArray& m_arPrices;
    CLamieratiArray& m_arLamierati;
    CForiArray& m_arFori;
    CPCaricoArray& m_arPCarico;
    CLenSezioniArray& m_arLenSezioni;
    CAttArray& m_arAtt;
    CEuroventArray& m_arEurovent;
    CComponentPriceArray& m_arComponentPrices;
    CMixtureChambersPriceArray& m_arMixtureChambersPrices;
    int& m_nMixturePriceColumns;
    CCostDatabase& m_costDb;
    int& m_nTableType;
    CCostListView& m_listView;
    CListCtrl*& m_list;
    CDAOCombo*& m_comboCategory1;
    CDAOCombo*& m_comboCategory2;
    CDAOCombo*& m_comboCategory3;
    int& m_nCategory1;
    int& m_nCategory2;
    int& m_nCategory3;
    wxString& m_strDbPath;
    wxString& m_strExcelPath;
    wxString& m_strDbPassword;
    wxCheckBox*& m_btnAppend;
    wxButton*& m_btnSignIn;
    wxButton*& m_btnSignOut;
    wxButton*& m_btnClearCategory2;
    wxButton*& m_btnClearCategory3;
    wxButton*& m_btnUpload;
    wxGauge*& m_progress;
};

/// @return the members of @p dlg
inline CVarnholtDlgTesting Inside(CVarnholtDlg& dlg)
{
    return CVarnholtDlgTesting(dlg);
}
