/**
 * @file listctrl.h
 * @brief The report-view list control of the main dialog, able to show rows on demand.
 *
 * With the style wxLC_VIRTUAL the control keeps no row of its own: AppendRows records where the
 * rows come from (a cell source over a record array) and the control asks for the text of each
 * cell only when it draws it, so a table of 100,000 rows costs no more to show than one screen.
 * Without that style AppendRows inserts every row and sets every cell, as a plain list does.
 * Either way the rows read the same through GetItemText(row, column).
 *
 * A virtual list reads its record arrays when it draws: the arrays must outlive the rows, and a
 * caller that changes an array deletes the list's rows first (DeleteAllItems) or refills them.
 * Rows of a virtual list are deleted all at once (DeleteAllItems), not one by one.
 *
 * From a template: a wxListCtrl with subclass="CListCtrl" and the style
 * wxLC_REPORT|wxLC_VIRTUAL (plus the border).
 * Ownership: a window, owned by its parent. Thread rule: user-interface thread only.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <wx/listctrl.h>

/// A list control whose rows can come from cell sources.
class CListCtrl : public wxListCtrl
{
public:
    /// Gives the text of one cell: the source's row (0-based, in its own numbering) and the column.
    using CellSource = std::function<wxString(std::size_t row, long column)>;

    /// @brief A control not yet created (Create, or a template, makes its window).
    CListCtrl();
    ~CListCtrl() override;

    /**
     * @brief Appends @p count rows whose cells @p source gives.
     * @param[in] count the number of rows (0 appends nothing)
     * @param[in] source the cells, asked with rows 0 to count - 1
     * @return the index of the last row appended; -1 when nothing was appended
     */
    long AppendRows(std::size_t count, CellSource source);

    /// @return true when the control shows its rows on demand.
    bool IsVirtual() const { return HasFlag(wxLC_VIRTUAL); }

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    struct Block
    {
        long first;        ///< index of its first row in the list
        std::size_t count; ///< number of rows
        CellSource source; ///< the cells
    };

    void DropBlocksFrom(long row);
    void OnDeleteAllItems(wxListEvent& event);

    std::vector<Block> m_blocks; ///< the rows of a virtual list, in row order

    wxDECLARE_DYNAMIC_CLASS(CListCtrl);
};
