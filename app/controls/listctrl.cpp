#include "app/controls/listctrl.h"

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CListCtrl, wxListCtrl);

CListCtrl::CListCtrl()
{
    Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &CListCtrl::OnDeleteAllItems, this);
}

CListCtrl::~CListCtrl()
{
    // The base destructor empties the list once this part of the object, the blocks included, is
    // gone: its event must not reach the handler then.
    Unbind(wxEVT_LIST_DELETE_ALL_ITEMS, &CListCtrl::OnDeleteAllItems, this);
}

void CListCtrl::OnDeleteAllItems(wxListEvent& event)
{
    event.Skip();
    m_blocks.clear();
}

long CListCtrl::AppendRows(std::size_t count, CellSource source)
{
    if (count == 0)
        return -1;
    const long first = GetItemCount();
    if (IsVirtual())
    {
        DropBlocksFrom(first);
        m_blocks.push_back(Block{first, count, std::move(source)});
        SetItemCount(first + static_cast<long>(count));
        Refresh();
        return first + static_cast<long>(count) - 1;
    }
    long last = -1;
    for (std::size_t row = 0; row < count; ++row)
    {
        last = InsertItem(first + static_cast<long>(row), source(row, 0));
        if (last < 0)
            continue;
        const int columns = GetColumnCount();
        for (int column = 1; column < columns; ++column)
            SetItem(last, column, source(row, column));
    }
    return last;
}

wxString CListCtrl::OnGetItemText(long item, long column) const
{
    auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), item,
                                  [](long row, const Block& block) { return row < block.first; });
    if (after == m_blocks.begin())
        return wxString();
    const Block& block = *(after - 1);
    const auto row = static_cast<std::size_t>(item - block.first);
    if (row >= block.count)
        return wxString();
    return block.source(row, column);
}

// Rows past the list's count were deleted (e.g. by a count set directly); their sources go too.
void CListCtrl::DropBlocksFrom(long row)
{
    while (!m_blocks.empty() && m_blocks.back().first >= row)
        m_blocks.pop_back();
    if (!m_blocks.empty())
    {
        Block& last = m_blocks.back();
        last.count = std::min<std::size_t>(last.count, static_cast<std::size_t>(row - last.first));
    }
}
