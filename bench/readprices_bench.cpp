// PREZZI read through its accessor into the record array by the table loader's row copy, against
// the raw SQLite step loop that reads the same columns of the same query on the same keyed
// database into plain variables; twice: with the sample rows, and with descriptions of 130
// accented characters, as real ones are.
// Usage: bench_readprices [rows = 100000] [repeats = 5]
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/maindlg/tablequeries.h"
#include "benchsupport.h"
#include "costdata/costarrays.h"
#include "costdata/priceaccessor.h"
#include "db/command.h"
#include "db/jetdialect.h"
#include "readscenario.h"

namespace
{
const wchar_t* const kQuery = CPriceAccessor::kQuery;

class CReadPricesBench : public bench::CReadScenario
{
public:
    explicit CReadPricesBench(long rows) : CReadScenario(rows) {}

    /// Builds the keyed database and opens it through the data-access layer.
    void Setup() { Build("Prezzi.mdb", CostSchema::Prezzi, "PREZZI"); }

    /// The table loader's row copy into the record array, or (without the array) the accessor's
    /// reads alone.
    long RunAccessor(bool intoArray)
    {
        CCommand<CAccessor<CPriceAccessor>> command;
        if (FAILED(command.Open(m_db.m_session, kQuery)))
            throw std::runtime_error("the accessor cannot open the query");
        if (intoArray)
        {
            CPriceArray prices;
            CopyRows(command, prices);
            m_capacity = prices.GetCapacity();
            return static_cast<long>(prices.GetSize());
        }
        long rows = 0;
        for (HRESULT hr = command.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = command.MoveNext())
        {
            m_sink += command.m_IdPrezzo + command.m_CODART[0];
            ++rows;
        }
        return rows;
    }

    /// The reference: the fastest raw loop over the same columns, texts taken as stored (UTF-8).
    long RunRaw()
    {
        auto statement = bench::Prepare(m_raw.get(), CJetDialect::ToSqlite(kQuery));
        sqlite3_stmt* s = statement.get();
        long count = 0;
        std::int32_t id = 0;
        double price = 0;
        char codInterno[256], descr[256], codart[51], date[32];
        while (sqlite3_step(s) == SQLITE_ROW)
        {
            id = bench::ColumnInt(s, 0);
            bench::CopyText(s, 1, codInterno, sizeof codInterno);
            price = bench::ColumnDouble(s, 2);
            bench::CopyText(s, 3, date, sizeof date);
            bench::CopyText(s, 4, descr, sizeof descr);
            bench::CopyText(s, 5, codart, sizeof codart);
            ++count;
        }
        // Keeps the reads from being optimised away.
        m_sink += id + static_cast<long>(price) + codInterno[0] + descr[0] + codart[0] + date[0];
        return count;
    }

    /// What the machine alone needs to provide the array's memory.
    void RunFirstTouch() { m_sink += bench::FirstTouch(static_cast<std::size_t>(m_capacity) * sizeof(InfoPrice)); }
};

/// A description of 130 characters with accented letters, as an Italian price list holds them.
constexpr const char* kAccented =
    "Ventilatore centrifugo a pale rovesce, portata 12.500 m³/h, pressione 850 Pa: giranti in acciaio "
    "zincato, più silenzioso, così è: àèéìòù";

/// The same rows, each description 130 accented characters long.
class CReadAccentedPricesBench : public CReadPricesBench
{
public:
    explicit CReadAccentedPricesBench(long rows) : CReadPricesBench(rows)
    {
        m_rewrite = std::string("UPDATE PREZZI SET DESCR = substr('") + kAccented + " ' || IdPrezzo || ' " +
                    kAccented + "', 1, 130);";
    }
};
} // namespace

int main(int argc, char** argv)
{
    // Each row set in a process of its own, so that its peak memory is its own.
    if (argc > 1 && std::string(argv[1]) == "--accented")
        return bench::RunReadBenchmark<CReadAccentedPricesBench>(argc - 1, argv + 1,
                                                                 "PREZZI, 130-character accented descriptions", 100000);
    const int plain = bench::RunReadBenchmark<CReadPricesBench>(argc, argv, "PREZZI", 100000);
    if (plain != 0 || (argc > 1 && std::string(argv[1]) == "--cold"))
        return plain;
    std::fflush(stdout);
    std::string command = "'" + std::filesystem::canonical("/proc/self/exe").string() + "' --accented";
    for (int i = 1; i < argc; ++i)
        command += std::string(" '") + argv[i] + "'";
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
