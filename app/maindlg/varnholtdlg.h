/**
 * @file varnholtdlg.h
 * @brief The main dialog: the tool's one window, on template 102.
 *
 * It owns what the commands work on: the signed-in cost database, the nine record arrays, the
 * three category combo boxes, the list control with its column sets and rows (m_listView), the
 * paths chosen by the user and the progress bar. Its handlers are split by command group:
 * varnholtdlg_navigation.cpp (sign-in, sign-out, browse, categories, company change),
 * varnholtdlg_workbook.cpp (export and import), varnholtdlg_upload.cpp (upload of a new version),
 * varnholtdlg_cloud.cpp (download, share, change request) and varnholtdlg_ftp.cpp (master cost
 * import).
 *
 * Every handler bound to an event runs inside CDialogEx::RunHandler, so no exception leaves it.
 *
 * Ownership: a local object of the start-up, run modally. Thread rule: user-interface thread.
 */
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <wx/datetime.h>
#include <wx/icon.h>
#include <wx/string.h>

#include "app/controls/costlistview.h"
#include "app/controls/listctrl.h"
#include "app/gui/dialogex.h"
#include "app/maindlg/exchangestate.h"
#include "app/maindlg/tablequeries.h"
#include "costdata/costarrays.h"
#include "costdata/costdatabase.h"
#include "costdata/costtables.h"
#include "costdata/costtabletype.h"
#include "costdata/heldversions.h"

class CDAOCombo;
struct CMasterCostTally;
class CTransaction;
class wxButton;
class wxCheckBox;
class wxGauge;

/// The main dialog.
class CVarnholtDlg : public CDialogEx
{
public:
    /// @brief Members at their start values, on template 102, no parent.
    CVarnholtDlg();
    ~CVarnholtDlg() override;

    /// @return the "Category 1" label, the first label of the template without an id.
    wxWindow* GetCategory1Label() const;

    /// @name Handlers (bound to their controls; callable from other commands)
    /// @{
    void OnCbnSelchangeCategory1();
    void OnCbnSelchangeCategory2();
    void OnCbnSelchangeCategory3();
    void OnBnClickedExportToExcel();
    void OnBnClickedImportFromExcel();
    void OnBnClickedDownloadLastVersion();
    void OnBnClickedSignIn();
    void OnBnClickedSignOut();
    void OnBnClickedBrowseDatabase();
    void OnBnClickedBrowseExcel();
    void OnBnClickedClearCategory2();
    void OnBnClickedClearCategory3();
    void OnBnClickedChange();
    void OnBnClickedUploadNewVersion();
    void OnBnClickedSendRequest();
    void OnBnClickedShareVersion();
    void OnBnClickedImportFromFtp();
    /// @}

    /**
     * @brief Writes the records of the current table type into the upload workbook of a slot,
     *        "Download/AHU_Costs<slot>.xlsx".
     * @param[in] slot the cloud slot, 1 to 9
     * @param[out] reason when not null and the workbook was not written: why, for the user
     * @return true when the workbook was made and saved; false after the workbook's message
     */
    bool WriteUploadWorkbook(int slot, wxString* reason = nullptr);

    /**
     * @brief Imports the workbook at m_strExcelPath into the signed-in database, in one
     *        transaction, after backing the database file up into "./Backup" (ImportCostWorkbook),
     *        and tells the user how it went.
     * @param[in] silent true leaves out the success message only (a download's import)
     * @return true when the workbook's values were committed
     */
    bool ImportFromExcel(bool silent);

    /**
     * @brief Applies one downloaded master cost file to PREZZI, all or nothing.
     * @param[in] path the local copy
     * @param[out] tally when not null and the file was committed: its lines, those applied and
     *             the codes that reached no row
     * @return true when every line was applied and committed; false after telling the user
     *         which file and line failed (nothing of the file is then applied)
     */
    bool ApplyMasterCostFile(const wxString& path, CMasterCostTally* tally = nullptr);

    /**
     * @brief Imports workbooks of the other side's version into the signed-in database: one
     *        backup first, then every workbook inside one transaction, so that the database takes
     *        all of them or none. No version question and no success message; a failure is shown
     *        as the import shows it.
     * @param[in] paths the workbooks
     * @param[in] held the exchange versions the database holds once they are in (same transaction)
     * @param[out] reason why they were not imported, for the user; empty after a success
     * @param[out] unreadable when not null: the workbook that could not be read, if that stopped it
     * @return true when every workbook was committed
     */
    bool ImportDownloadedWorkbooks(const std::vector<wxString>& paths, const HeldVersions& held, wxString& reason,
                                   wxString* unreadable = nullptr);

    /**
     * @brief Tells that the storage no longer has the version offered to this side (@p tables
     *        names them with the cause) and offers to hand the database back to the other side.
     */
    void OfferHandBack(const CExchangeState& state, const wxString& tables);

    /**
     * @brief Fetches the version that waits for this workstation in the cloud slots of the
     *        signed-in database and imports it whole. The slots are judged together: nothing is
     *        fetched unless every one waits (or was fetched before). One question; the workbooks
     *        wait in CPendingDownload's folder until all are imported, so a failed fetch or
     *        import can be finished by running the download again.
     */
    void DownloadLastVersion();

    /**
     * @brief Switches combo 1003 between the categories of the price database (false) and the
     *        six tables of the machine database (true), with its label and the controls of the
     *        category mode.
     */
    void FillTableCombo(bool tableList);

    /// @brief Shows the signed-in database's cloud state and versions, and enables the workbook
    ///        and cloud commands that the state allows.
    void RefreshCloudState();

    /// @brief Disables every command that works on a signed-in database (workbook, cloud, FTP and
    ///        category commands) while none is signed in; the display calls it after each refresh.
    void DisableCommandsWithoutDatabase();

    /// The item data of the selected items of the boxes 1003, 1004 and 1005 (-1 for none).
    struct CListSelection
    {
        int category1 = -1;
        int category2 = -1;
        int category3 = -1;
        bool operator==(const CListSelection&) const = default;
    };

    /// @return the selection the three boxes show now
    CListSelection GetChosenSelection() const;

    /// @name Table loading (varnholtdlg_load.cpp)
    /// Every loader runs on the signed-in database; the price loaders read the whole table when
    /// @p unfiltered, otherwise the category filters. A machine loader sets up the columns. The
    /// commands run the loads inside a read transaction of their own (LoadInReadTransaction). A
    /// loader answers whether it read the table (false after telling the user; the array is then
    /// not the table's).
    /// @{
    /// @brief Reads the category selections and loads the current table inside one read transaction.
    void ReloadList();
    /// @brief Runs the loader of m_nTableType.
    void LoadCurrentTable();
    /// @brief Runs the loader of a table type; the price loaders read the whole table when @p unfiltered.
    bool LoadTable(int type, bool unfiltered);
    /// @brief Empties the list and gives it the column set of the current table, turning the
    ///        price database's category items into filter values first.
    void SetupListColumns();
    bool LoadPrices(bool unfiltered);
    bool LoadComponentPrices(bool unfiltered);
    bool LoadMixtureChambersPrices(bool unfiltered);
    bool LoadLamierati();
    bool LoadFori();
    bool LoadLenSezioni();
    bool LoadPressureDrops();
    bool LoadAttenuations();
    bool LoadEurovent();
    wxString BuildPricesQuery(bool unfiltered);
    wxString BuildMixtureChambersPricesQuery(bool unfiltered);
    wxString BuildLamieratiQuery();
    wxString BuildForiQuery();
    wxString BuildLenSezioniQuery();
    wxString BuildPressureDropsQuery();
    wxString BuildAttenuationsQuery();
    wxString BuildEuroventQuery();
    void FetchPrices(CCommand<CAccessor<CPriceAccessor>>& command);
    void FetchComponentPrices(CCommand<CAccessor<CComponentPriceAccessor>>& command);
    /// @brief Also sets m_nMixturePriceColumns from the rowset's column count.
    void FetchMixtureChambersPrices(CCommand<CDynamicAccessor>& command);
    void FetchLamierati(CCommand<CAccessor<CLamieratiAccessor>>& command);
    void FetchFori(CCommand<CAccessor<CForiAccessor>>& command);
    void FetchLenSezioni(CCommand<CAccessor<CLenSezioniAccessor>>& command);
    void FetchPressureDrops(CCommand<CAccessor<CPCaricoAccessor>>& command);
    void FetchAttenuations(CCommand<CAccessor<CAttAccessor>>& command);
    void FetchEurovent(CCommand<CAccessor<CEuroventAccessor>>& command);
    /// @}

    /**
     * @brief A system-menu command: passed to the default processing, so the about item does
     *        nothing. GTK gives a dialog no system menu, so no event reaches it.
     * @param[in] nID the command
     */
    void OnSysCommand(unsigned nID);

    /**
     * @brief The icon shown while the window is dragged minimised. No event asks for it on GTK,
     *        where the window manager draws minimised windows.
     * @return m_hIcon
     */
    wxIcon OnQueryDragIcon() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    /// @return the nine record arrays, in the order the workbook functions take them
    CCostArrays Arrays();

    /// Tells the user that the database could not be backed up before an import, and why.
    void ShowBackupFailure(const wxString& reason);

    /// Empties the three price arrays after an import that failed.
    void ForgetImportedPrices();

    /**
     * Runs @p load (a loader, or the dispatch on the table type) inside a read transaction that
     * ends with it, whatever leaves it; a loader whose query cannot open rolls it back.
     * @return true when the transaction was committed
     */
    bool LoadInReadTransaction(const std::function<void()>& load);

    /// The loader's steps around its row copy and fill (varnholtdlg_load.cpp).
    template <class TCommand, class TLoad>
    bool RunLoader(CCostDatabase& db, const wxString& query, TLoad load);
    template <class TCommand, class TLoad>
    bool RunGuardedLoader(CCostDatabase& db, const wxString& query, TLoad load);

    /// The read transaction of the load that runs now; null between loads.
    CTransaction* m_pReadTransaction = nullptr;

    /// The tests and benchmarks drive the dialog as the user does and look at what it holds
    /// (tests/support/varnholtdlgtesting.h); the program never uses it.
    friend struct CVarnholtDlgTesting;

    /// The local time that names an import's backup; tests fix it.
    std::function<wxDateTime()> m_backupClock = [] { return wxDateTime::Now(); };

    /// The selection whose rows the list and the current table's array hold; none after a failed
    /// load, a sign-in or sign-out, and once an import has replaced an array. Export writes only
    /// what the list holds for the chosen selection.
    std::optional<CListSelection> m_listHolds;

    wxIcon m_hIcon;                                       ///< the small icon (128 until OnInitDialog sets 132)
    wxIcon m_hBigIcon;                                    ///< the big icon (133), set by OnInitDialog
    CPriceArray m_arPrices;                               ///< rows of PREZZI
    CLamieratiArray m_arLamierati;                        ///< rows of LAMIERATI
    CForiArray m_arFori;                                  ///< rows of FORI PER LAMIERE
    CPCaricoArray m_arPCarico;                            ///< rows of PERDITE DI CARICO VAR
    CLenSezioniArray m_arLenSezioni;                      ///< rows of INFO LEN SEZIONI
    CAttArray m_arAtt;                                    ///< rows of ATTENUAZIONI_SEZ
    CEuroventArray m_arEurovent;                          ///< rows of CARATTERISTICHE_STRUTTURALI
    CComponentPriceArray m_arComponentPrices;             ///< rows of COMPONENTI STRUTTURA
    CMixtureChambersPriceArray m_arMixtureChambersPrices; ///< rows of PREZZI CAMERA DI MISCELA
    int m_nMixturePriceColumns = 45;                      ///< price columns of the mixing-box table
    CCostDatabase m_costDb;                               ///< the signed-in cost database
    int m_nTableType = ctPrezzi;                          ///< the current CostTableType
    CCostListView m_listView;                             ///< column sets and rows of list control 1021
    CListCtrl* m_list = nullptr;                          ///< control 1021
    CDAOCombo* m_comboCategory1 = nullptr;                ///< control 1003
    CDAOCombo* m_comboCategory2 = nullptr;                ///< control 1004
    CDAOCombo* m_comboCategory3 = nullptr;                ///< control 1005
    int m_nCategory1 = -1;                                ///< item value of category 1 at the last reload; -1 none
    int m_nCategory2 = -1;                                ///< the same for category 2
    int m_nCategory3 = -1;                                ///< the same for category 3
    wxString m_strDbPath;                                 ///< path of the cost database (control 1015)
    wxString m_strExcelPath;                              ///< path of the workbook to import (control 1018)
    wxString m_strDbPassword;                             ///< password of the last sign-in
    wxCheckBox* m_btnAppend = nullptr;                    ///< check box 1017
    wxButton* m_btnSignIn = nullptr;                      ///< button 1011
    wxButton* m_btnSignOut = nullptr;                     ///< button 1014
    wxButton* m_btnClearCategory2 = nullptr;              ///< button 1022
    wxButton* m_btnClearCategory3 = nullptr;              ///< button 1023
    wxButton* m_btnUpload = nullptr;                      ///< button 1024
    wxGauge* m_progress = nullptr;                        ///< progress bar 1038

    /// Forgets what the list was loaded for and the category values of the last reload.
    void ForgetListSelection();

    /// Column set-up of a machine loader.
    void BeginMachineLoad();

    /// Binds a command event to a handler without arguments, inside the handler boundary.
    template <void (CVarnholtDlg::*Handler)()>
    void OnCommandEvent(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
