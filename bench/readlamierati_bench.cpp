// LAMIERATI read through its accessor into the record array by the table loader's row copy,
// against the raw SQLite step loop
// that reads the same 48 columns of the same query on the same keyed database into plain
// variables. Usage: bench_readlamierati [rows = 10000] [repeats = 5]
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "app/maindlg/tablequeries.h"
#include "benchsupport.h"
#include "costdata/costarrays.h"
#include "costdata/lamieratiaccessor.h"
#include "db/command.h"
#include "db/jetdialect.h"
#include "readscenario.h"

namespace
{
const wchar_t* const kQuery = CLamieratiAccessor::kQuery;

class CReadLamieratiBench : public bench::CReadScenario
{
public:
    explicit CReadLamieratiBench(long rows) : CReadScenario(rows) {}

    /// Builds the keyed database and opens it through the data-access layer.
    void Setup() { Build("Macchine.mdb", CostSchema::Macchine, "LAMIERATI"); }

    /// The table loader's row copy into the record array, or (without the array) the accessor's
    /// reads alone.
    long RunAccessor(bool intoArray)
    {
        CCommand<CAccessor<CLamieratiAccessor>> command;
        if (FAILED(command.Open(m_db.m_session, kQuery)))
            throw std::runtime_error("the accessor cannot open the query");
        if (intoArray)
        {
            CLamieratiArray sheets;
            CopyRows(command, sheets);
            m_capacity = sheets.GetCapacity();
            return static_cast<long>(sheets.GetSize());
        }
        long rows = 0;
        for (HRESULT hr = command.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = command.MoveNext())
        {
            m_sink += command.m_ORDER + command.m_COND1[0];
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
        double extra = 0;
        std::int32_t ints[7] = {};
        static char texts[40][256];
        while (sqlite3_step(s) == SQLITE_ROW)
        {
            extra = bench::ColumnDouble(s, 0);
            ints[0] = bench::ColumnInt(s, 1);
            ints[1] = bench::ColumnInt(s, 2);
            ints[2] = bench::ColumnInt(s, 3);
            ints[3] = bench::ColumnInt(s, 4);
            ints[4] = bench::ColumnInt(s, 5);
            bench::CopyText(s, 6, texts[0], 100);
            ints[5] = bench::ColumnInt(s, 7);
            bench::CopyText(s, 8, texts[1], 100);
            bench::CopyText(s, 9, texts[2], 100);
            bench::CopyText(s, 10, texts[3], 100);
            bench::CopyText(s, 11, texts[4], 100);
            bench::CopyText(s, 12, texts[5], 100);
            bench::CopyText(s, 13, texts[6], 100);
            bench::CopyText(s, 14, texts[7], 100);
            bench::CopyText(s, 15, texts[8], 100);
            bench::CopyText(s, 16, texts[9], 100);
            bench::CopyText(s, 17, texts[10], 100);
            bench::CopyText(s, 18, texts[11], 100);
            bench::CopyText(s, 19, texts[12], 100);
            bench::CopyText(s, 20, texts[13], 100);
            bench::CopyText(s, 21, texts[14], 100);
            bench::CopyText(s, 22, texts[15], 100);
            bench::CopyText(s, 23, texts[16], 100);
            bench::CopyText(s, 24, texts[17], 100);
            bench::CopyText(s, 25, texts[18], 100);
            bench::CopyText(s, 26, texts[19], 100);
            bench::CopyText(s, 27, texts[20], 100);
            bench::CopyText(s, 28, texts[21], 100);
            bench::CopyText(s, 29, texts[22], 50);
            bench::CopyText(s, 30, texts[23], 100);
            ints[6] = bench::ColumnInt(s, 31);
            bench::CopyText(s, 32, texts[24], 10);
            bench::CopyText(s, 33, texts[25], 200);
            bench::CopyText(s, 34, texts[26], 100);
            bench::CopyText(s, 35, texts[27], 100);
            bench::CopyText(s, 36, texts[28], 100);
            bench::CopyText(s, 37, texts[29], 100);
            bench::CopyText(s, 38, texts[30], 100);
            bench::CopyText(s, 39, texts[31], 100);
            bench::CopyText(s, 40, texts[32], 100);
            bench::CopyText(s, 41, texts[33], 100);
            bench::CopyText(s, 42, texts[34], 255);
            bench::CopyText(s, 43, texts[35], 255);
            bench::CopyText(s, 44, texts[36], 100);
            bench::CopyText(s, 45, texts[37], 100);
            bench::CopyText(s, 46, texts[38], 255);
            bench::CopyText(s, 47, texts[39], 200);
            ++count;
        }
        // Keeps the reads from being optimised away.
        m_sink += static_cast<long>(extra) + ints[6] + texts[39][0];
        return count;
    }

    /// What the machine alone needs to provide the array's memory.
    void RunFirstTouch() { m_sink += bench::FirstTouch(static_cast<std::size_t>(m_capacity) * sizeof(InfoLamierati)); }
};
} // namespace

int main(int argc, char** argv)
{
    return bench::RunReadBenchmark<CReadLamieratiBench>(argc, argv, "LAMIERATI", 10000);
}
