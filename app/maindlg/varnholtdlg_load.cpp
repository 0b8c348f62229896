// Main dialog: the list reload, the dispatch on the table type, the column set-up, the nine loaders,
// their query builders and row copies.
#include "app/maindlg/varnholtdlg.h"

#include <utility>

#include "app/controls/daocombo.h"
#include "app/maindlg/tablequeries.h"
#include "core/messagebox.h"
#include "costdata/costtables.h"
#include "db/transaction.h"

namespace
{
// Texts of the three failures a load can report: a query that will not open, an exception during a
// guarded load, and a failed commit after a reload.
const wchar_t* const kOpenFailedText = L"An error occured while the opening of the database";
const wchar_t* const kLoadExceptionText = L"An error occurred while writing the file \"AHU_Costs.xlsx\"";
const wchar_t* const kCommitFailedText = L"An error occurred during the committing of AHU_Costs.xlsx";

/// The item data of a combo box's selected item; -1 when nothing is selected.
int SelectedItemData(const CDAOCombo* combo)
{
    // A missing combo counts as having no selection, so its category stays -1.
    if (combo == nullptr)
        return -1;
    const int selected = combo->GetCurSel();
    // wxNOT_FOUND becomes -1, the marker ReloadList tests for category 1. Otherwise the item data
    // is narrowed to int.
    return selected == wxNOT_FOUND ? -1 : static_cast<int>(combo->GetItemData(selected));
}

} // namespace

/**
 * One loader: opens @p query through the command, copies the rows into the array and fills the
 * list. A failed open rolls the load's read transaction back and leaves the array alone; with
 * @p guarded, an exception while opening, copying or filling is reported, and the caller's commit
 * follows. Both answer whether the rows were read.
 */
template <class TCommand, class TLoad>
bool CVarnholtDlg::RunLoader(CCostDatabase& db, const wxString& query, TLoad load)
{
    // The command is local to one load, so each load opens its own rowset and closes it on both
    // the failure path and the success path.
    TCommand command;
    // A command binds through a copy of the session, as the loaders always did.
    const HRESULT hr = command.Open(CSession(db.m_session), query);
    // Any HRESULT other than S_OK is treated as a failed open, even another success code.
    if (hr != S_OK)
    {
        command.Close();
        AfxMessageBox(kOpenFailedText, 0);
        // The read ends with the failure, so the commit that closes the load fails too.
        if (m_pReadTransaction != nullptr)
            m_pReadTransaction->Abort();
        return false;
    }
    // The copy and the fill run while the rowset is open. If they throw, the Close below is
    // skipped and the exception goes on to RunGuardedLoader.
    load(command);
    command.Close();
    return true;
}

template <class TCommand, class TLoad>
bool CVarnholtDlg::RunGuardedLoader(CCostDatabase& db, const wxString& query, TLoad load)
{
    // The catch covers the open as well as the copy and fill. A throwing load therefore returns
    // false instead of unwinding through LoadInReadTransaction, and that transaction's commit
    // still runs.
    try
    {
        return RunLoader<TCommand>(db, query, load);
    }
    catch (...)
    {
        AfxMessageBox(kLoadExceptionText, MB_OK);
        return false;
    }
}

// Begins a read transaction on the cost session and publishes it in m_pReadTransaction while the
// load runs, so a failing RunLoader can abort it. It then answers whether the commit succeeded. If
// the load throws, the guard still restores the pointer, but nothing is committed.
bool CVarnholtDlg::LoadInReadTransaction(const std::function<void()>& load)
{
    CTransaction read(m_costDb.m_session);
    // Whatever leaves the load, the read transaction does not outlive it.
    struct CCurrentRead
    {
        // slot refers to the dialog's member. outer is the pointer that was there before, so a
        // nested load hands the enclosing transaction back when it ends.
        CTransaction*& slot;
        CTransaction* outer;
        ~CCurrentRead() { slot = outer; }
    } current{m_pReadTransaction, std::exchange(m_pReadTransaction, &read)};
    load();
    // The load's own result is not consulted; only the commit decides the answer.
    return SUCCEEDED(read.Commit());
}

void CVarnholtDlg::ReloadList()
{
    // The categories are re-read from the combos on every reload, so a cleared combo turns back
    // into -1 here.
    m_nCategory1 = SelectedItemData(m_comboCategory1);
    m_nCategory2 = SelectedItemData(m_comboCategory2);
    m_nCategory3 = SelectedItemData(m_comboCategory3);
    // Without a category 1 nothing happens: the list keeps both its rows and its columns.
    if (m_nCategory1 == -1)
        return;
    // SetupListColumns runs before the load because, for a price table, it may replace
    // m_nTableType from the categories. LoadCurrentTable then dispatches on that new type.
    SetupListColumns();
    if (!LoadInReadTransaction([this] { LoadCurrentTable(); }))
        AfxMessageBox(kCommitFailedText, MB_OK | MB_ICONEXCLAMATION);
}

void CVarnholtDlg::LoadCurrentTable()
{
    // Reloads from the dialog are always filtered by the chosen categories.
    LoadTable(m_nTableType, false);
}

bool CVarnholtDlg::LoadTable(int type, bool unfiltered)
{
    // The loader of each table type, indexed by CostTableType; only the price tables filter.
    using Loader = bool (*)(CVarnholtDlg&, bool);
    // The entries must follow the order of the CostTableType values, since the type indexes the
    // array directly. The machine tables ignore the unfiltered flag.
    static const Loader kLoaders[kCostTableCount] = {
        [](CVarnholtDlg& dlg, bool all) { return dlg.LoadPrices(all); },
        [](CVarnholtDlg& dlg, bool all) { return dlg.LoadComponentPrices(all); },
        [](CVarnholtDlg& dlg, bool all) { return dlg.LoadMixtureChambersPrices(all); },
        [](CVarnholtDlg& dlg, bool) { return dlg.LoadLamierati(); },
        [](CVarnholtDlg& dlg, bool) { return dlg.LoadFori(); },
        [](CVarnholtDlg& dlg, bool) { return dlg.LoadLenSezioni(); },
        [](CVarnholtDlg& dlg, bool) { return dlg.LoadPressureDrops(); },
        [](CVarnholtDlg& dlg, bool) { return dlg.LoadAttenuations(); },
        [](CVarnholtDlg& dlg, bool) { return dlg.LoadEurovent(); },
    };
    // Whatever the load gives, the list no longer shows what it showed.
    m_listHolds.reset();
    // The range check comes first, so an unknown type returns false without reading the array.
    const bool loaded = IsCostTableType(type) && kLoaders[type](*this, unfiltered);
    // Only a filtered load that succeeded records which categories the list now shows. An
    // unfiltered or failed load leaves m_listHolds empty.
    if (loaded && !unfiltered)
        m_listHolds = GetChosenSelection();
    return loaded;
}

CVarnholtDlg::CListSelection CVarnholtDlg::GetChosenSelection() const
{
    // Read straight from the combos rather than from the m_nCategory members, so it reflects the
    // combos as they are at the moment of the call.
    return CListSelection{SelectedItemData(m_comboCategory1), SelectedItemData(m_comboCategory2),
                          SelectedItemData(m_comboCategory3)};
}

void CVarnholtDlg::SetupListColumns()
{
    // The rows are cleared for every table type, even when no column set applies below.
    if (m_list != nullptr)
        m_list->DeleteAllItems();
    if (IsPriceTable(m_nTableType))
    {
        // For a price table, the three categories choose which price table is shown. The result
        // overwrites m_nTableType, so the next reload starts from it.
        m_nTableType = ConvertPriceCategories(m_nCategory1, m_nCategory2, m_nCategory3);
        if (m_nTableType == ctPrezziCameraDiMiscela)
        {
            // The mixing-box columns are rebuilt using m_nMixturePriceColumns, the count stored by
            // FetchMixtureChambersPrices.
            m_listView.Clear();
            m_listView.InsertMixtureChambersColumns(m_nMixturePriceColumns);
            return;
        }
    }
    // The column set of each fixed table, indexed by CostTableType (the mixing boxes have none).
    using ColumnSet = void (CCostListView::*)();
    // The null entry is the mixing boxes, which return early above. The order follows
    // CostTableType, just as kLoaders does.
    static const ColumnSet kColumnSets[kCostTableCount] = {
        &CCostListView::SetPriceColumns,
        &CCostListView::SetComponentPriceColumns,
        nullptr,
        &CCostListView::SetLamieratiColumns,
        &CCostListView::SetForiColumns,
        &CCostListView::SetLenSezioniColumns,
        &CCostListView::SetPressureDropColumns,
        &CCostListView::SetAttenuationColumns,
        &CCostListView::SetEuroventColumns,
    };
    // An unknown type, or the null slot, leaves the list emptied but keeps its current columns.
    if (IsCostTableType(m_nTableType) && kColumnSets[m_nTableType] != nullptr)
        (m_listView.*kColumnSets[m_nTableType])();
}

// The table combo loads machine tables through LoadInReadTransaction without passing through
// ReloadList, so each machine loader sets up its own columns here first.
void CVarnholtDlg::BeginMachineLoad()
{
    // The read transaction is the caller's (LoadInReadTransaction), which ends it with the load.
    SetupListColumns();
}

// ---------------------------------------------------------------- price database

wxString CVarnholtDlg::BuildPricesQuery(bool unfiltered)
{
    // The query text is built from the categories that ReloadList last stored. The unfiltered flag
    // is passed through to the builder.
    return BuildPricesQueryText(unfiltered, m_nCategory1, m_nCategory2, m_nCategory3);
}

wxString CVarnholtDlg::BuildMixtureChambersPricesQuery(bool unfiltered)
{
    // Only categories 2 and 3 shape the mixing-box query; category 1 is not passed.
    return BuildMixtureChambersPricesQueryText(unfiltered, m_nCategory2, m_nCategory3);
}

bool CVarnholtDlg::LoadPrices(bool unfiltered)
{
    const wxString query = BuildPricesQuery(unfiltered);
    // The fill reads m_arPrices after FetchPrices has copied this query's rows into it.
    return RunGuardedLoader<CCommand<CAccessor<CPriceAccessor>>>(m_costDb, query, [this](auto& command) {
        FetchPrices(command);
        m_listView.FillPrices(m_arPrices);
    });
}

bool CVarnholtDlg::LoadComponentPrices(bool unfiltered)
{
    // Whether category 2 has a selection is read from the combo and passed separately from its
    // value, which is -1 when nothing is chosen.
    const bool category2Selected = m_comboCategory2 != nullptr && m_comboCategory2->GetCurSel() != wxNOT_FOUND;
    const wxString query = BuildComponentPricesQueryText(unfiltered, category2Selected, m_nCategory2);
    return RunGuardedLoader<CCommand<CAccessor<CComponentPriceAccessor>>>(m_costDb, query, [this](auto& command) {
        FetchComponentPrices(command);
        m_listView.FillComponentPrices(m_arComponentPrices);
    });
}

bool CVarnholtDlg::LoadMixtureChambersPrices(bool unfiltered)
{
    const wxString query = BuildMixtureChambersPricesQuery(unfiltered);
    // Guarded like the others, so that a failure is reported and the caller's commit still runs.
    return RunGuardedLoader<CCommand<CDynamicAccessor>>(m_costDb, query, [this](auto& command) {
        // The fetch also records how many price columns the dynamic accessor returned.
        FetchMixtureChambersPrices(command);
        m_listView.FillMixtureChambersPrices(m_arMixtureChambersPrices);
    });
}

void CVarnholtDlg::FetchPrices(CCommand<CAccessor<CPriceAccessor>>& command)
{
    CopyRows(command, m_arPrices);
}

void CVarnholtDlg::FetchComponentPrices(CCommand<CAccessor<CComponentPriceAccessor>>& command)
{
    CopyRows(command, m_arComponentPrices);
}

void CVarnholtDlg::FetchMixtureChambersPrices(CCommand<CDynamicAccessor>& command)
{
    // The returned count is kept for SetupListColumns, which uses it to lay out the mixing-box
    // list.
    m_nMixturePriceColumns = CopyMixtureChambersPriceRows(command, m_arMixtureChambersPrices);
}

// ---------------------------------------------------------------- machine database

wxString CVarnholtDlg::BuildLamieratiQuery()
{
    // The machine queries are fixed: each is its accessor's kQuery text, whatever the categories
    // are.
    return CLamieratiAccessor::kQuery;
}

wxString CVarnholtDlg::BuildForiQuery()
{
    return CForiAccessor::kQuery;
}

wxString CVarnholtDlg::BuildLenSezioniQuery()
{
    return CLenSezioniAccessor::kQuery;
}

wxString CVarnholtDlg::BuildPressureDropsQuery()
{
    return CPCaricoAccessor::kQuery;
}

wxString CVarnholtDlg::BuildAttenuationsQuery()
{
    return CAttAccessor::kQuery;
}

wxString CVarnholtDlg::BuildEuroventQuery()
{
    return CEuroventAccessor::kQuery;
}

bool CVarnholtDlg::LoadLamierati()
{
    // The list is emptied and its column set changed before the open, so a failed open leaves an
    // empty list with the Lamierati columns.
    BeginMachineLoad();
    return RunGuardedLoader<CCommand<CAccessor<CLamieratiAccessor>>>(m_costDb, BuildLamieratiQuery(),
                                                                     [this](auto& command) {
                                                                         FetchLamierati(command);
                                                                         m_listView.FillLamierati(m_arLamierati);
                                                                     });
}

bool CVarnholtDlg::LoadFori()
{
    BeginMachineLoad();
    return RunGuardedLoader<CCommand<CAccessor<CForiAccessor>>>(m_costDb, BuildForiQuery(), [this](auto& command) {
        FetchFori(command);
        m_listView.FillFori(m_arFori);
    });
}

bool CVarnholtDlg::LoadLenSezioni()
{
    BeginMachineLoad();
    return RunGuardedLoader<CCommand<CAccessor<CLenSezioniAccessor>>>(m_costDb, BuildLenSezioniQuery(),
                                                                      [this](auto& command) {
                                                                          FetchLenSezioni(command);
                                                                          m_listView.FillLenSezioni(m_arLenSezioni);
                                                                      });
}

bool CVarnholtDlg::LoadPressureDrops()
{
    BeginMachineLoad();
    return RunGuardedLoader<CCommand<CAccessor<CPCaricoAccessor>>>(m_costDb, BuildPressureDropsQuery(),
                                                                   [this](auto& command) {
                                                                       FetchPressureDrops(command);
                                                                       m_listView.FillPressureDrops(m_arPCarico);
                                                                   });
}

bool CVarnholtDlg::LoadAttenuations()
{
    BeginMachineLoad();
    return RunGuardedLoader<CCommand<CAccessor<CAttAccessor>>>(m_costDb, BuildAttenuationsQuery(),
                                                               [this](auto& command) {
                                                                   FetchAttenuations(command);
                                                                   m_listView.FillAttenuations(m_arAtt);
                                                               });
}

bool CVarnholtDlg::LoadEurovent()
{
    BeginMachineLoad();
    return RunGuardedLoader<CCommand<CAccessor<CEuroventAccessor>>>(m_costDb, BuildEuroventQuery(),
                                                                    [this](auto& command) {
                                                                        FetchEurovent(command);
                                                                        m_listView.FillEurovent(m_arEurovent);
                                                                    });
}

void CVarnholtDlg::FetchLamierati(CCommand<CAccessor<CLamieratiAccessor>>& command)
{
    // Each Fetch method copies the open command's rows into the array that its Fill call reads
    // next; this is the same pattern as in the price fetches above.
    CopyRows(command, m_arLamierati);
}

void CVarnholtDlg::FetchFori(CCommand<CAccessor<CForiAccessor>>& command)
{
    CopyRows(command, m_arFori);
}

void CVarnholtDlg::FetchLenSezioni(CCommand<CAccessor<CLenSezioniAccessor>>& command)
{
    CopyRows(command, m_arLenSezioni);
}

void CVarnholtDlg::FetchPressureDrops(CCommand<CAccessor<CPCaricoAccessor>>& command)
{
    CopyRows(command, m_arPCarico);
}

void CVarnholtDlg::FetchAttenuations(CCommand<CAccessor<CAttAccessor>>& command)
{
    CopyRows(command, m_arAtt);
}

void CVarnholtDlg::FetchEurovent(CCommand<CAccessor<CEuroventAccessor>>& command)
{
    // The Eurovent rows go into m_arEurovent, which LoadEurovent passes to FillEurovent.
    CopyRows(command, m_arEurovent);
}
