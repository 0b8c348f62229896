// LAMIERATI read through its accessor into the record array, against the raw SQLite step loop
// that reads the same 48 columns of the same query on the same keyed database into plain
// variables. Usage: bench_readlamierati [rows = 10000] [repeats = 5]
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "benchsupport.h"
#include "readscenario.h"
#include "costdata/costarrays.h"
#include "costdata/lamieratiaccessor.h"
#include "db/command.h"
#include "db/jetdialect.h"

namespace
{
const wchar_t* const kQuery = CLamieratiAccessor::kQuery;

class CReadLamieratiBench : public bench::CReadScenario
{
public:
    explicit CReadLamieratiBench(long rows) : CReadScenario(rows) {}

    /// Builds the keyed database and opens it through the data-access layer.
    void Setup() { Build("Macchine.mdb", CostSchema::Macchine, "LAMIERATI"); }

    /// The row copy of the table loader: SetSize to one more, then copy into the last element.
    long RunAccessor(bool intoArray)
    {
        CLamieratiArray sheets;
        long rows = 0;
        CCommand<CAccessor<CLamieratiAccessor>> command;
        if (FAILED(command.Open(m_db.m_session, kQuery)))
            throw std::runtime_error("the accessor cannot open the query");
        for (HRESULT hr = command.MoveFirst(); SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = command.MoveNext())
        {
            InfoLamierati rec;
            rec.Clear();
            rec.EXTRA = command.m_EXTRA;
            rec.REGOLAZIONE = command.m_REGOLAZIONE;
            rec.IDLAMIERA = command.m_IDLAMIERA;
            rec.IDSEZIONE = command.m_IDSEZIONE;
            rec.TIPO = command.m_TIPO;
            rec.IDMACCHINA = command.m_IDMACCHINA;
            rec.CODICE = command.m_CODICE;
            rec.ORDER = command.m_ORDER;
            rec.L = command.m_L;
            rec.H = command.m_H;
            rec.P1 = command.m_P1;
            rec.P2 = command.m_P2;
            rec.P3 = command.m_P3;
            rec.P4 = command.m_P4;
            rec.H1 = command.m_H1;
            rec.H2 = command.m_H2;
            rec.H3 = command.m_H3;
            rec.H4 = command.m_H4;
            rec.H5 = command.m_H5;
            rec.SC1 = command.m_SC1;
            rec.SC2 = command.m_SC2;
            rec.SC3 = command.m_SC3;
            rec.SC4 = command.m_SC4;
            rec.SC5 = command.m_SC5;
            rec.SC6 = command.m_SC6;
            rec.SC7 = command.m_SC7;
            rec.SC8 = command.m_SC8;
            rec.QTA = command.m_QTA;
            rec.MATER = command.m_MATER;
            rec.SPESSORE = command.m_SPESSORE;
            rec.CODPREZZO = command.m_CODPREZZO;
            rec.IDDESCRDB = command.m_IDDESCRDB;
            rec.UM = command.m_UM;
            rec.COND = command.m_COND;
            rec.CODICEQUOTE = command.m_CODICEQUOTE;
            rec.NOMELAMSALVATO = command.m_NOMELAMSALVATO;
            rec.NOMEDWG = command.m_NOMEDWG;
            rec.NOMEBLOCCO = command.m_NOMEBLOCCO;
            rec.VAL1 = command.m_VAL1;
            rec.VAL2 = command.m_VAL2;
            rec.VAL3 = command.m_VAL3;
            rec.VAL4 = command.m_VAL4;
            rec.VAL411 = command.m_VAL411;
            rec.DESCR = command.m_DESCR;
            rec.RICARICO = command.m_RICARICO;
            rec.TIPOLAMIERA = command.m_TIPOLAMIERA;
            rec.LP = command.m_LP;
            rec.COND1 = command.m_COND1;
            ++rows;
            if (!intoArray)
            {
                m_sink += rec.ORDER + rec.COND1.c_str()[0];
                continue;
            }
            sheets.SetSize(sheets.GetSize() + 1);
            sheets[sheets.GetSize() - 1] = rec;
        }
        if (intoArray)
            m_capacity = sheets.GetCapacity();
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
            extra = sqlite3_column_double(s, 0);
            ints[0] = sqlite3_column_int(s, 1);
            ints[1] = sqlite3_column_int(s, 2);
            ints[2] = sqlite3_column_int(s, 3);
            ints[3] = sqlite3_column_int(s, 4);
            ints[4] = sqlite3_column_int(s, 5);
            bench::CopyText(s, 6, texts[0], 100);
            ints[5] = sqlite3_column_int(s, 7);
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
            ints[6] = sqlite3_column_int(s, 31);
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
