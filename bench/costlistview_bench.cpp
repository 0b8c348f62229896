// The main dialog's list filled with PREZZI and LAMIERATI rows through the list view's fillers
// into a real list control on a display, beside the load of the same rows into the record array
// (the loader's row copy through the table's accessor) in the same run.
// Prints the fill / load ratio, the peak memory with 100,000 PREZZI rows shown, and the time to
// scroll to the last row. Needs a display: xvfb-run -a bench_costlistview [prices = 100000]
// [lamierati = 10000] [repeats = 3] [plain rows = 10000]
#include <cstdio>
#include <stdexcept>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>

#include "app/controls/costlistview.h"
#include "app/controls/listctrl.h"
#include "benchsupport.h"
#include "costdata/costarrays.h"
#include "costdata/costdatabase.h"
#include "costdata/lamieratiaccessor.h"
#include "costdata/priceaccessor.h"
#include "db/command.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"

namespace
{
/// PREZZI's row copy, as the table loader makes it.
void LoadPrices(CCostDatabase& db, CPriceArray& prices)
{
    prices.RemoveAll();
    CCommand<CAccessor<CPriceAccessor>> command;
    if (FAILED(command.Open(db.m_session, CPriceAccessor::kQuery)))
        throw std::runtime_error("cannot open the PREZZI query");
    for (HRESULT hr = command.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = command.MoveNext())
    {
        InfoPrice rec;
        rec.Clear();
        rec.IdPrezzo = command.m_IdPrezzo;
        rec.CodInterno.Assign(command.m_CodInterno, 49);
        rec.Prezzo = command.m_Prezzo;
        rec.Data = COleDateTime(command.m_Data);
        rec.DESCR.Assign(command.m_DESCR, 254);
        rec.CODART.Assign(command.m_CODART, 49);
        prices.Add(rec);
    }
}

/// LAMIERATI's row copy, as the table loader makes it: all 48 columns.
void LoadLamierati(CCostDatabase& db, CLamieratiArray& sheets)
{
    sheets.RemoveAll();
    CCommand<CAccessor<CLamieratiAccessor>> c;
    if (FAILED(c.Open(db.m_session, CLamieratiAccessor::kQuery)))
        throw std::runtime_error("cannot open the LAMIERATI query");
    for (HRESULT hr = c.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = c.MoveNext())
    {
        InfoLamierati r;
        r.EXTRA = c.m_EXTRA;
        r.REGOLAZIONE = c.m_REGOLAZIONE;
        r.IDLAMIERA = c.m_IDLAMIERA;
        r.IDSEZIONE = c.m_IDSEZIONE;
        r.TIPO = c.m_TIPO;
        r.IDMACCHINA = c.m_IDMACCHINA;
        r.CODICE = c.m_CODICE;
        r.ORDER = c.m_ORDER;
        r.L = c.m_L;
        r.H = c.m_H;
        r.P1 = c.m_P1;
        r.P2 = c.m_P2;
        r.P3 = c.m_P3;
        r.P4 = c.m_P4;
        r.H1 = c.m_H1;
        r.H2 = c.m_H2;
        r.H3 = c.m_H3;
        r.H4 = c.m_H4;
        r.H5 = c.m_H5;
        r.SC1 = c.m_SC1;
        r.SC2 = c.m_SC2;
        r.SC3 = c.m_SC3;
        r.SC4 = c.m_SC4;
        r.SC5 = c.m_SC5;
        r.SC6 = c.m_SC6;
        r.SC7 = c.m_SC7;
        r.SC8 = c.m_SC8;
        r.QTA = c.m_QTA;
        r.MATER = c.m_MATER;
        r.SPESSORE = c.m_SPESSORE;
        r.CODPREZZO = c.m_CODPREZZO;
        r.IDDESCRDB = c.m_IDDESCRDB;
        r.UM = c.m_UM;
        r.COND = c.m_COND;
        r.CODICEQUOTE = c.m_CODICEQUOTE;
        r.NOMELAMSALVATO = c.m_NOMELAMSALVATO;
        r.NOMEDWG = c.m_NOMEDWG;
        r.NOMEBLOCCO = c.m_NOMEBLOCCO;
        r.VAL1 = c.m_VAL1;
        r.VAL2 = c.m_VAL2;
        r.VAL3 = c.m_VAL3;
        r.VAL4 = c.m_VAL4;
        r.VAL411 = c.m_VAL411;
        r.DESCR = c.m_DESCR;
        r.RICARICO = c.m_RICARICO;
        r.TIPOLAMIERA = c.m_TIPOLAMIERA;
        r.LP = c.m_LP;
        r.COND1 = c.m_COND1;
        sheets.Add(r);
    }
}

/// The list as the dialog shows it: a report list on a shown window, its first screen painted.
class CListWindow
{
public:
    explicit CListWindow(bool virtualRows)
    {
        // The frame and the list keep the same sizes in every run, so each timed first screen has
        // the same area to draw.
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxPoint(0, 0), wxSize(1000, 400));
        list = new CListCtrl;
        list->Create(m_frame, 1021, wxDefaultPosition, wxSize(980, 380),
                     wxLC_REPORT | wxBORDER_SUNKEN | (virtualRows ? wxLC_VIRTUAL : 0));
        // The window is shown and painted before the view gets the list, so its first showing and
        // drawing fall outside every timed block.
        m_frame->Show();
        Paint();
        view.list = list;
    }
    // Destroying the frame also takes the list with it, since the list is the frame's child
    // window.
    ~CListWindow() { m_frame->Destroy(); }

    /// Draws what is pending now, as the next trip through the event loop would.
    void Paint()
    {
        // Update redraws the invalidated areas at once; Yield then handles the events still
        // pending, and its true argument lets it return quietly if a yield is already under way.
        list->Update();
        wxTheApp->Yield(true);
    }

    CListCtrl* list;
    CCostListView view;

private:
    wxFrame* m_frame;
};

// One load and one fill time per repeat, and a single scroll time taken after the last fill.
struct Figures
{
    bench::Runs load;
    bench::Runs fill;
    double scroll;
};

template <class TArray>
Figures Measure(int repeats, CListWindow& window, TArray& shown, void (*load)(CCostDatabase&, TArray&),
                CCostDatabase& db, void (CCostListView::*setColumns)(), void (CCostListView::*fill)(const TArray&))
{
    Figures f{};
    // The shown array is loaded once, outside the timings; every fill draws from it, while each
    // timed load copies into a scratch array that is thrown away afterwards.
    load(db, shown);
    // The load and a reload of the list, in turn: rows deleted, the table's columns, the filler,
    // the first screen drawn.
    for (int i = 0; i < repeats; ++i)
    {
        f.load.seconds.push_back(bench::BestSeconds(1, [&] {
            TArray scratch;
            load(db, scratch);
            // Adding the row count to the sink keeps the timed load from being optimised away.
            bench::g_sink = bench::g_sink + static_cast<long>(scratch.GetSize());
        }));
        f.fill.seconds.push_back(bench::BestSeconds(1, [&] {
            // Each fill starts from an empty list, as a reload in the dialog would: rows deleted,
            // columns set, rows filled, first screen drawn.
            window.list->DeleteAllItems();
            (window.view.*setColumns)();
            (window.view.*fill)(shown);
            window.Paint();
        }));
    }
    // Checked after the last fill for either kind of list: 100,000 PREZZI rows must give 100,000
    // items, otherwise the figures would be of a partial list.
    if (window.list->GetItemCount() != shown.GetSize())
        throw std::runtime_error("the list does not show every record");
    f.scroll = bench::BestSeconds(1, [&] {
        // The last index is the count less one, 99,999 for 100,000 rows; the scroll includes
        // drawing the screen that it reaches.
        window.list->EnsureVisible(window.list->GetItemCount() - 1);
        window.Paint();
    });
    return f;
}

// Medians and bests come from the runs in turn; the first entry is the process's first, cold run.
// A median fill of 30 ms over a median load of 120 ms prints a ratio of 0.250.
void Print(const char* table, long rows, const char* list, const Figures& f)
{
    std::printf("%s, %ld rows, %s list (ms: median, best, first run of the process)\n", table, rows, list);
    std::printf("  load into the record array:  %8.1f %8.1f %8.1f\n", f.load.Median() * 1e3, f.load.Best() * 1e3,
                f.load.seconds.front() * 1e3);
    std::printf("  fill the list (first screen): %8.1f %8.1f %8.1f\n", f.fill.Median() * 1e3, f.fill.Best() * 1e3,
                f.fill.seconds.front() * 1e3);
    std::printf("  ratio fill / load, median:    %8.3f (best %.3f)\n", f.fill.Median() / f.load.Median(),
                f.fill.Best() / f.load.Best());
    std::printf("  scroll to the last row:       %8.1f ms\n", f.scroll * 1e3);
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        // Positional options 1 to 4, each with the default given in the usage line.
        const long prices = bench::Option(argc, argv, 1, 100000);
        const long lamierati = bench::Option(argc, argv, 2, 10000);
        const int repeats = static_cast<int>(bench::Option(argc, argv, 3, 3));
        const long plainRows = bench::Option(argc, argv, 4, 10000);

        // The app object is set before wxEntryStart so that wx initialises it; wxEntryStart fails
        // when no display can be opened.
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, argv))
            throw std::runtime_error("no display (run under xvfb-run -a)");

        CScratchDir dir;
        {
            // The fixtures live in their own block, so they are gone before the databases are
            // opened through the data-access layer.
            CCostFixture fixture(dir.File("Prezzi.mdb"), CostSchema::Prezzi, bench::kKey);
            fixture.AddSampleRows("PREZZI", static_cast<std::size_t>(prices));
            CCostFixture machines(dir.File("Macchine.mdb"), CostSchema::Macchine, bench::kKey);
            machines.AddSampleRows("LAMIERATI", static_cast<std::size_t>(lamierati));
        }
        CCostDatabase prezzi, macchine;
        if (!prezzi.Open(wxString::FromUTF8(dir.File("Prezzi.mdb")), bench::kKey) ||
            !macchine.Open(wxString::FromUTF8(dir.File("Macchine.mdb")), bench::kKey))
            throw std::runtime_error("cannot open the databases");

        {
            // Each window lives in its own block and is destroyed before the next measurement
            // starts.
            CListWindow window(true);
            CPriceArray shown;
            const Figures f = Measure<CPriceArray>(repeats, window, shown, &LoadPrices, prezzi,
                                                   &CCostListView::SetPriceColumns, &CCostListView::FillPrices);
            Print("PREZZI", prices, "virtual", f);
            // Read here, before the LAMIERATI and plain-list runs, so that later runs cannot raise
            // the peak that is reported for the filled PREZZI list.
            std::printf("  peak resident memory, list filled: %.1f MiB\n", bench::PeakResidentMiB());
        }
        {
            CListWindow window(true);
            CLamieratiArray shown;
            const Figures f =
                Measure<CLamieratiArray>(repeats, window, shown, &LoadLamierati, macchine,
                                         &CCostListView::SetLamieratiColumns, &CCostListView::FillLamierati);
            Print("LAMIERATI", lamierati, "virtual", f);
        }
        {
            // For comparison: the same filler inserting every row and cell into a plain list.
            CCostDatabase small;
            CCostFixture fixture(dir.File("Small.mdb"), CostSchema::Prezzi, bench::kKey);
            fixture.AddSampleRows("PREZZI", static_cast<std::size_t>(plainRows));
            // This fixture stays in scope, so it is closed explicitly before the layer opens the
            // same file.
            fixture.Close();
            if (!small.Open(wxString::FromUTF8(dir.File("Small.mdb")), bench::kKey))
                throw std::runtime_error("cannot open the small database");
            CListWindow window(false);
            CPriceArray shown;
            // One repeat only for the plain list, whatever the repeats option says.
            const Figures f = Measure<CPriceArray>(1, window, shown, &LoadPrices, small,
                                                   &CCostListView::SetPriceColumns, &CCostListView::FillPrices);
            Print("PREZZI", plainRows, "plain (rows inserted)", f);
        }
        // Pairs with wxEntryStart and is reached only when every step has succeeded.
        wxEntryCleanup();
        return 0;
    }
    catch (const std::exception& e)
    {
        // A failure at any step ends the run with its message and exit code 1.
        std::fprintf(stderr, "list view benchmark: %s\n", e.what());
        return 1;
    }
}
