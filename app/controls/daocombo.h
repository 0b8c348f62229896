/**
 * @file daocombo.h
 * @brief A flat combo box filled from a query: one item per row, a text column as the item's
 *        text and a key column as its item data.
 *
 * The box keeps a session of its own on the data source it was first given, for its whole
 * life; each query replaces the previous rowset, and a filling leaves the first row's values in
 * the accessor. Items go to their sorted place when the template gives the box wxCB_SORT.
 *
 * @code
 * combo.OpenSession(db.m_dataSource);
 * if (combo.OpenQuery(L"SELECT IDCAT, DESCRIZIONE from [CATEGORIA1]"))
 *     combo.FillList();
 * const int id = static_cast<int>(combo.GetItemData(combo.GetCurSel()));
 * @endcode
 *
 * From a template: a wxOwnerDrawnComboBox with subclass="CDAOCombo".
 * Ownership: a window, owned by its parent; owns its session and command.
 * Thread rule: user-interface thread only.
 */
#pragma once

#include <wx/string.h>

#include "app/controls/flatcombobox.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"
#include "db/session.h"

class CDataSource;

/// A combo box bound to a query.
class CDAOCombo : public CFlatComboBox
{
public:
    /// The text shown for a NULL date.
    static constexpr const wchar_t* kNullDateText = L"#12-31-88#";

    /// @brief A box without session, in its own look (dark inner frame, edge lines in the highlight colour).
    CDAOCombo();
    /// @brief Closes the command, then releases the session.
    ~CDAOCombo() override;

    /**
     * @brief Gives the box its own session on a data source, once: while a session is open,
     *        further calls keep it, whatever they pass. A closed data source changes nothing.
     * @param[in] dataSource the data source of an open cost database
     */
    void OpenSession(const CDataSource& dataSource);

    /**
     * @brief Runs a statement on the box's session with the dynamic accessor (closes the previous
     *        rowset first). A failure shows the error records.
     * @param[in] statement the query, e.g. "SELECT COMPANY, NOME FROM DBPASSWD"
     * @return false when the box has no session or the statement failed
     */
    bool OpenQuery(const wxString& statement);

    /**
     * @brief Replaces the items by the rows of the last query, selects the first item and reads
     *        the rowset's first row back into the accessor. An exception while reading shows
     *        "Error in daocombo" and keeps the items added so far.
     *
     * The statement is then released (the accessor keeps the first row's values), so the box
     * holds no read lock on the database file between fillings.
     * @return true when the query gave at least one row
     */
    bool FillList();

    /**
     * @brief The text of the current row's value in a column, by the column's type; for a type
     *        it does not know, @p text is left as it was.
     * @param[in] column 1-based column
     * @param[in,out] text receives the text
     */
    virtual void FormatColumnValue(int column, wxString& text);

    bool m_bSessionOpen = false;          ///< the box's own session has been made
    int m_nKeyColumn = 1;                 ///< 1-based column of the item data
    int m_nTextColumn = 2;                ///< 1-based column of the item text
    CCommand<CDynamicAccessor> m_command; ///< the last query and its rowset
    CSession m_session;                   ///< the box's own session

protected:
    void OnSysColorChange(wxSysColourChangedEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS(CDAOCombo);
    wxDECLARE_EVENT_TABLE();
};
