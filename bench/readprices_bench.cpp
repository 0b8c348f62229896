// PREZZI read through its accessor into the record array, against the raw SQLite step loop that
// reads the same columns of the same query on the same keyed database into plain variables.
// Usage: bench_readprices [rows = 100000] [repeats = 3]
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "benchsupport.h"
#include "readscenario.h"
#include "costdata/costarrays.h"
#include "costdata/priceaccessor.h"
#include "db/command.h"
#include "db/jetdialect.h"

namespace
{
const wchar_t* const kQuery = CPriceAccessor::kQuery;

class CReadPricesBench : public bench::CReadScenario
{
public:
    explicit CReadPricesBench(long rows) : CReadScenario(rows) {}

    /// Builds the keyed database and opens it through the data-access layer.
    void Setup() { Build("Prezzi.mdb", CostSchema::Prezzi, "PREZZI"); }

    /// The row copy of the table loader: one cleared record per row, appended to the array.
    long RunAccessor(bool intoArray)
    {
        CPriceArray prices;
        long rows = 0;
        CCommand<CAccessor<CPriceAccessor>> command;
        if (FAILED(command.Open(m_db.m_session, kQuery)))
            throw std::runtime_error("the accessor cannot open the query");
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
            ++rows;
            if (!intoArray)
            {
                m_sink += rec.IdPrezzo + rec.CODART.c_str()[0];
                continue;
            }
            prices.Add(rec);
        }
        if (intoArray)
            m_capacity = prices.GetCapacity();
        return rows;
    }

    /// The reference: the same columns into plain variables.
    long RunRaw()
    {
        auto statement = bench::Prepare(m_raw.get(), CJetDialect::ToSqlite(kQuery));
        long count = 0;
        std::int32_t id = 0;
        double price = 0;
        char16_t codInterno[256], descr[256], codart[51];
        char date[32];
        auto text16 = [&](int column, char16_t* out, std::size_t width) {
            const void* p = sqlite3_column_text16(statement.get(), column);
            std::size_t bytes = static_cast<std::size_t>(sqlite3_column_bytes16(statement.get(), column));
            bytes = bytes < (width - 1) * 2 ? bytes : (width - 1) * 2;
            std::memcpy(out, p ? p : u"", p ? bytes : 0);
            out[p ? bytes / 2 : 0] = 0;
        };
        while (sqlite3_step(statement.get()) == SQLITE_ROW)
        {
            id = sqlite3_column_int(statement.get(), 0);
            text16(1, codInterno, 256);
            price = sqlite3_column_double(statement.get(), 2);
            const unsigned char* d = sqlite3_column_text(statement.get(), 3);
            std::snprintf(date, sizeof date, "%s", d ? reinterpret_cast<const char*>(d) : "");
            text16(4, descr, 256);
            text16(5, codart, 51);
            ++count;
        }
        // Keeps the reads from being optimised away.
        m_sink += id + static_cast<long>(price) + codInterno[0] + descr[0] + codart[0] + date[0];
        return count;
    }

    /// What the machine alone needs to provide the array's memory.
    void RunFirstTouch() { m_sink += bench::FirstTouch(static_cast<std::size_t>(m_capacity) * sizeof(InfoPrice)); }
};
} // namespace

int main(int argc, char** argv)
{
    return bench::RunReadBenchmark<CReadPricesBench>(argc, argv, "PREZZI", 100000);
}
