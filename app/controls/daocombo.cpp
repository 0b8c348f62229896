/*
 * A flat combo box that lists the rows of a query. OpenSession creates the box's own session once.
 * OpenQuery closes the previous command and runs a statement on that session. FillList then walks
 * the rowset, adding each row's text column as an item and its key column as item data.
 * FormatColumnValue turns the text column into a string according to its OLE DB type. After
 * filling, FillList moves back to the first row and closes the rowset, so only the accessor's copy
 * of that row remains.
 */
#include "app/controls/daocombo.h"

#include <cstdint>

#include "core/coledatetime.h"
#include "core/messagebox.h"
#include "costdata/costdatabase.h"
#include "db/datasource.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDAOCombo, CFlatComboBox);

// clang-format off
wxBEGIN_EVENT_TABLE(CDAOCombo, CFlatComboBox)
    EVT_SYS_COLOUR_CHANGED(CDAOCombo::OnSysColorChange)
wxEND_EVENT_TABLE()
    // clang-format on

    CDAOCombo::CDAOCombo()
{
    m_bDarkFrame = true;
    m_bEdgeLines = true;
    // m_clrHilite was already set by the base constructor's InitColors, so the edge lines take the
    // highlight colour instead of the window colour.
    m_clrEdge = m_clrHilite;
}

CDAOCombo::~CDAOCombo()
{
    // The command is closed before the session it was opened on.
    m_command.Close();
    m_session.Close();
}

void CDAOCombo::OpenSession(const CDataSource& dataSource)
{
    if (m_bSessionOpen)
        return;
    if (!dataSource.IsOpen())
        return;
    // The column choice is reset to key 1 and text 2 only when a session is first made.
    m_nKeyColumn = 1;
    m_nTextColumn = 2;
    m_bSessionOpen = SUCCEEDED(m_session.Open(dataSource));
}

bool CDAOCombo::OpenQuery(const wxString& statement)
{
    // The old rowset is closed even when there is no session, so a failed call leaves no stale
    // rows.
    m_command.Close();
    if (!m_bSessionOpen)
        return false;
    const HRESULT hr = m_command.Open(m_session, statement);
    if (FAILED(hr))
    {
        AtlTraceErrorRecords(hr);
        return false;
    }
    return true;
}

bool CDAOCombo::FillList()
{
    ResetContent();
    bool result = false;
    try
    {
        HRESULT hr = m_command.MoveFirst();
        // The result is true only when the first MoveFirst returned S_OK, meaning the query gave
        // at least one row.
        result = hr == S_OK;
        while (hr == S_OK)
        {
            wxString text;
            FormatColumnValue(m_nTextColumn, text);
            std::int32_t value = 0;
            m_command.GetValue(static_cast<DBORDINAL>(m_nKeyColumn), &value);
            const int index = AddString(text);
            // AddString returns -1 on failure, and the item data is set only for a real index.
            if (index >= 0)
                SetItemData(index, value);
            hr = m_command.MoveNext();
        }
    }
    catch (...)
    {
        AfxMessageBox(wxS("Error in daocombo"), MB_OK);
    }
    // With no items, SetCurSel(0) clears the selection instead.
    SetCurSel(0);
    // The accessor keeps the first row's values; the statement goes, because a statement left
    // on a row holds a read lock that would keep every other connection from writing the file.
    if (m_command.MoveFirst() == S_OK)
        m_command.GetRowset().Close();
    return result;
}

void CDAOCombo::FormatColumnValue(int column, wxString& text)
{
    const auto ordinal = static_cast<DBORDINAL>(column);
    DBTYPE type = 0;
    if (!m_command.GetColumnType(ordinal, &type))
        return;
    switch (type)
    {
    case DBTYPE_I2: {
        std::int16_t value = 0;
        m_command.GetValue(ordinal, &value);
        text = wxString::Format(wxS("%d"), value);
        break;
    }
    case DBTYPE_I4:
    case DBTYPE_I8: {
        std::int32_t value = 0; // the low 32 bits of an I8
        m_command.GetValue(ordinal, &value);
        text = wxString::Format(wxS("%d"), value);
        break;
    }
    case DBTYPE_R4: {
        float value = 0;
        m_command.GetValue(ordinal, &value);
        // The float is shown with two decimals and a decimal point, whatever the locale.
        text = wxString::FromCDouble(value, 2);
        break;
    }
    case DBTYPE_R8: {
        double value = 0;
        m_command.GetValue(ordinal, &value);
        text = wxString::FromCDouble(value, 2);
        break;
    }
    case DBTYPE_STR: {
        const auto* value = static_cast<const char*>(m_command.GetValue(ordinal));
        text = value ? wxString::FromUTF8(value) : wxString();
        break;
    }
    case DBTYPE_WSTR:
        text = m_command.GetValueText(ordinal);
        break;
    case DBTYPE_DBTIMESTAMP: {
        DBSTATUS status = DBSTATUS_S_OK;
        m_command.GetStatus(ordinal, &status);
        // A NULL timestamp shows kNullDateText and its value is not read.
        if (status == DBSTATUS_S_ISNULL)
        {
            text = kNullDateText;
            break;
        }
        DBTIMESTAMP value;
        m_command.GetValue(ordinal, &value);
        const COleDateTime date(value.year, value.month, value.day, value.hour, value.minute, value.second);
        text = date.Format(wxS("%m-%d-%Y %H:%M:%S"));
        break;
    }
    default:
        break;
    }
}

void CDAOCombo::OnSysColorChange(wxSysColourChangedEvent& event)
{
    CFlatComboBox::OnSysColorChange(event); // does the default processing too
    // The base handler's InitColors put the window colour back into m_clrEdge, so the highlight
    // edge look is restored here after it.
    m_clrEdge = m_clrHilite;
    m_bEdgeLines = true;
}
