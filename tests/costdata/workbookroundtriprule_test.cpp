// The rule of the exchange: importing an unchanged export leaves the database as it was (outer
// blanks of the machine tables' texts excepted, which the import trims), for every table, on data
// that strains every conversion on the way.

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "costdata/attaccessor.h"
#include "costdata/componentpriceaccessor.h"
#include "costdata/costdatabase.h"
#include "costdata/costworkbook.h"
#include "costdata/euroventaccessor.h"
#include "costdata/foriaccessor.h"
#include "costdata/lamieratiaccessor.h"
#include "costdata/lensezioniaccessor.h"
#include "costdata/pcaricoaccessor.h"
#include "costdata/priceaccessor.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"
#include "db/transaction.h"
#include "support/costfixture.h"
#include "support/messageboxscript.h"
#include "workbooktesting.h"
#include "xlsx/book.h"
#include "support/costarrayset.h"

using namespace wbtest;

namespace
{

// For each of the nine cost tables, builds an encrypted database from sample data and gives three
// rows extreme values. It then loads the table through its accessor into the shared record arrays,
// exports them to a workbook, dumps every row, imports the workbook in a transaction and dumps
// again. Load must run before Export, and Export before Import, because Import reads
// AHU_Costs.xlsx from the scratch folder into those same arrays. For machine tables the expected
// dump drops the outer blanks of text values.
const char* const kPassword = "wb-rule-key";
using Rows = std::vector<std::vector<std::string>>;

// Pairs a cost table type with its table name; the name drives the SQL of MakeAwkward and Dump,
// the type the accessor and the export.
struct TableCase
{
    CostTableType type;
    const char* table;
};

// Lets gtest print a case by its table name in failure messages.
void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.table;
}

/// A text as an SQL literal.
std::string Literal(const std::string& text)
{
    // Wraps the text in single quotes and doubles each inner quote, so O'K becomes 'O''K'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

/// The first @p units UTF-16 units of a text, never half a surrogate pair, as UTF-8.
std::string CutUtf16(const std::u16string& text, std::size_t units)
{
    // Keeps at most units code units and drops a trailing high surrogate. With the mixed text of
    // AwkwardText, the emoji takes units 11 and 12, so a cut at 12 keeps 11 units.
    std::u16string cut = text.substr(0, std::min(units, text.size()));
    if (!cut.empty() && cut.back() >= 0xD800 && cut.back() <= 0xDBFF)
        cut.pop_back();
    wxString wide;
    for (std::size_t i = 0; i < cut.size(); ++i)
    {
        // Joins a high and a low surrogate into one code point: 0xD83D with 0xDE42 gives 0x10000 +
        // (0x3D << 10) + 0x242 = 0x1F642.
        if (cut[i] >= 0xD800 && cut[i] <= 0xDBFF && i + 1 < cut.size())
        {
            wide += wxUniChar(0x10000 + ((cut[i] - 0xD800) << 10) + (cut[i + 1] - 0xDC00));
            ++i;
        }
        else
            wide += wxUniChar(cut[i]);
    }
    // The result is UTF-8 for use in SQL literals.
    return wide.utf8_string();
}

/// The text of a width-limited column on one of the three awkward rows.
std::string AwkwardText(int row, std::size_t width, bool outerBlanks)
{
    // Row 0 fills the column to its width, row 1 mixes characters that stress encoding and
    // escaping, and row 2 tempts a spreadsheet to read a number or formula.
    switch (row)
    {
    case 0: // all the column holds
        return std::string(width, 'W');
    case 1: // quotes, brackets, accents, a symbol, CJK, an emoji, inner tab and line feed, case
        return CutUtf16(u"Mix\"'[x]\u00e8\u20ac\u65e5\U0001F642\tA\nb", width);
    default: // looks like a number or a formula; blanks around it where the table allows them
        // The cut still applies, so a width of 4 gives "  00" with blanks and "0012" without them.
        return outerBlanks ? CutUtf16(u"  0012 =A1  ", width) : CutUtf16(u"0012 =A1", width);
    }
}

class WorkbookRoundTripRule : public ::testing::TestWithParam<TableCase>, protected CCostArraySet
{
protected:
    // Chooses the price or machine database from where the table lives. It fills five sample rows,
    // makes three of them awkward and closes the fixture before m_db opens the same file.
    void SetUp() override
    {
        const TableCase& c = GetParam();
        m_prices = std::string(CostTableOf(c.type)->databaseFile) == "Prezzi.mdb";
        m_path = m_dir.File(m_prices ? "Prezzi.mdb" : "Macchine.mdb");
        CCostFixture fixture(m_path, m_prices ? CostSchema::Prezzi : CostSchema::Macchine, kPassword);
        fixture.AddSampleData(5);
        MakeAwkward(fixture, c.table);
        fixture.Close();
        ASSERT_TRUE(m_db.Open(wxString(m_path), kPassword));
    }

    void TearDown() override { m_db.Close(); }

    /// Rows 1 to 3 of the table get awkward values in every column but the keys.
    void MakeAwkward(CCostFixture& fixture, const std::string& table)
    {
        const Rows columns = fixture.QueryRows("PRAGMA table_info([" + table + "])");
        // Only machine tables get outer blanks, since the test expects their import to trim texts.
        const bool machine = !m_prices;
        for (int row = 0; row < 3; ++row)
        {
            std::string set;
            for (const auto& column : columns)
            {
                const std::string& name = column[1];
                std::string type = column[2];
                std::transform(type.begin(), type.end(), type.begin(), ::toupper);
                // Any nonzero key position marks a key column.
                const bool key = column[5] != "0";
                std::string value;
                // Appending the row digit keeps the three keys distinct after the cut to 31 units.
                if (name == "CodInterno") // a key of PREZZI: short, no outer blanks, any case
                    value = Literal(CutUtf16(u"c\u00f3d\"'-", 31) + std::to_string(row));
                else if (name == "CODICE" && table == "COMPONENTI STRUTTURA") // key, taken as it stands
                    value = Literal(row == 2 ? " Cod-2 " : AwkwardText(row, 27, false) + std::to_string(row));
                else if (key || name == "Data")
                    continue;
                else if (type.rfind("VARCHAR(", 0) == 0)
                    value = Literal(AwkwardText(row, std::stoul(type.substr(8)), machine));
                else if (type == "INTEGER")
                    value = row == 0 ? "2147483647" : row == 1 ? "-2147483648" : "0";
                else if (type == "DOUBLE")
                    value = row == 0 ? "0.3333333333333333" : row == 1 ? "0.6" : "1.0000001e-7";
                else if (type == "CURRENCY")
                    value = row == 0 ? "12.3456" : row == 1 ? "123456789.1234" : "-1";
                else
                    continue;
                // Joins the assignments with commas into one SET clause.
                set += (set.empty() ? "" : ", ") + ("[" + name + "] = " + value);
            }
            // Picks the row-th row in order of the first column, using OFFSET 0, 1 or 2, so rows 1
            // to 3 are the ones changed.
            fixture.Exec("UPDATE [" + table + "] SET " + set + " WHERE rowid = (SELECT rowid FROM [" + table +
                         "] ORDER BY 1 LIMIT 1 OFFSET " + std::to_string(row) + ")");
        }
        // A NULL CODART checks that an empty cell comes back as NULL.
        if (table == "PREZZI")
            fixture.Exec("UPDATE PREZZI SET CODART = NULL WHERE IdPrezzo = 5");
    }

    /// Every row of the table, each value with its storage class; doubles to the last bit.
    Rows Dump()
    {
        // Reads through a separate connection, independent of m_db and its session.
        CCostFixture fixture = CCostFixture::OpenExisting(m_path, kPassword);
        const std::string table = GetParam().table;
        std::string select;
        for (const auto& column : fixture.QueryRows("PRAGMA table_info([" + table + "])"))
        {
            const std::string c = "[" + column[1] + "]";
            // Each value becomes "type:value". Reals use %.17g so they survive to the last bit,
            // and NULL becomes "null:" through COALESCE.
            select += (select.empty() ? "" : ", ") +
                      ("typeof(" + c + ") || ':' || COALESCE(CASE typeof(" + c + ") WHEN 'real' THEN printf('%.17g', " +
                       c + ") ELSE " + c + " END, '')");
        }
        // Ordering by the first column makes the two dumps comparable row by row.
        return fixture.QueryRows("SELECT " + select + " FROM [" + table + "] ORDER BY 1");
    }

    /// Fills the table's record array through its accessor, as the list load does.
    void Load()
    {
        switch (GetParam().type)
        {
        case ctPrezzi:
            LoadThrough<CPriceAccessor>(prices, [](const CPriceAccessor& a, InfoPrice& r) {
                r.IdPrezzo = a.m_IdPrezzo;
                r.CodInterno = a.m_CodInterno;
                r.Prezzo = a.m_Prezzo;
                // The accessor's date is converted to COleDateTime for the record.
                r.Data = COleDateTime(a.m_Data);
                r.DESCR = a.m_DESCR;
                r.CODART = a.m_CODART;
            });
            break;
        case ctComponentiStruttura:
            LoadThrough<CComponentPriceAccessor>(components,
                                                 [](const CComponentPriceAccessor& a, InfoComponentPrice& r) {
                                                     r.CODICE = a.m_CODICE;
                                                     r.CODARTICOLO = a.m_CODARTICOLO;
                                                     r.TIPOCOMP = a.m_TIPOCOMP;
                                                     r.PREZZO = a.m_PREZZO;
                                                     r.PESO = a.m_PESO;
                                                 });
            break;
        // Reads the mixture-chamber prices through a dynamic accessor. Ordinal 1 is IdSerranda and
        // 4 is Height, and every column from 5 to the last is pushed as a price in order.
        case 2: {
            CCommand<CDynamicAccessor> command;
            ASSERT_EQ(command.Open(m_db.m_session, "SELECT * FROM [PREZZI CAMERA DI MISCELA]"), S_OK);
            for (HRESULT hr = command.MoveFirst(); hr == S_OK; hr = command.MoveNext())
            {
                InfoMixtureChambersPrice r;
                command.GetValue(1, &r.IdSerranda);
                command.GetValue(4, &r.Height);
                for (DBORDINAL ordinal = 5; ordinal <= command.GetColumnCount(); ++ordinal)
                {
                    double price = 0;
                    command.GetValue(ordinal, &price);
                    r.Prices.push_back(price);
                }
                mixtures.Add(r);
            }
            break;
        }
        case ctLamierati:
            LoadThrough<CLamieratiAccessor>(lamierati, [](const CLamieratiAccessor& a, InfoLamierati& r) {
// F copies the accessor's m_-prefixed member into the record field of the same name; it stays
// defined for the later lambdas until the #undef.
#define F(name) r.name = a.m_##name;
                F(EXTRA)
                F(REGOLAZIONE)
                F(IDLAMIERA)
                F(IDSEZIONE) F(TIPO) F(IDMACCHINA) F(CODICE) F(ORDER) F(L) F(H) F(P1) F(P2) F(P3) F(P4) F(H1) F(H2)
                    F(H3) F(H4) F(H5) F(SC1) F(SC2) F(SC3) F(SC4) F(SC5) F(SC6) F(SC7) F(SC8) F(QTA) F(MATER)
                        F(SPESSORE) F(CODPREZZO) F(IDDESCRDB) F(UM) F(COND) F(CODICEQUOTE) F(NOMELAMSALVATO) F(NOMEDWG)
                            F(NOMEBLOCCO) F(VAL1) F(VAL2) F(VAL3) F(VAL4) F(VAL411) F(DESCR) F(RICARICO) F(TIPOLAMIERA)
                                F(LP) F(COND1)
            });
            break;
        case ctForiPerLamiere:
            LoadThrough<CForiAccessor>(fori, [](const CForiAccessor& a, InfoFori& r) {
                F(IDFORO)
                F(CODICELAM)
                F(XFOROINIZ)
                F(YFOROINIZ) F(PASSO) F(DIAMETRO) F(DIREZIONE) F(NUMERO) F(XFOROFINE) F(YFOROFINE) F(TIPO) F(DIAMETRO1)
                    F(COND) F(RIFX) F(RIFY) F(DESCRIZIONE) F(LENSMUSSO)
            });
            break;
        case ctInfoLenSezioni:
            LoadThrough<CLenSezioniAccessor>(len, [](const CLenSezioniAccessor& a, InfoLenSezioni& r) {
                F(idLEN) F(IDSEZIONE) F(IDMACCHINA) F(VAL) F(COND) F(order) F(INCREMENTO)
            });
            break;
        case ctPerditeDiCaricoVar:
            LoadThrough<CPCaricoAccessor>(pc, [](const CPCaricoAccessor& a, InfoPCarico& r) {
                F(IDSEZIONE)
                F(C15)
                F(C20)
                F(C25) F(C30) F(C35) F(C40) F(C45) F(C50) F(C55) F(C60) F(C70) F(C80) F(C90) F(C100) F(DESCR) F(IDSERIE)
            });
            break;
        case ctAttenuazioniSez:
            LoadThrough<CAttAccessor>(att, [](const CAttAccessor& a, InfoAtt& r) {
                F(IDATT)
                F(IDSEZIONE) F(db63) F(db125) F(db250) F(db500) F(db1000) F(db2000) F(db4000) F(db8000) F(DESCR)
            });
            break;
        default:
            LoadThrough<CEuroventAccessor>(eurovent, [](const CEuroventAccessor& a, InfoEurovent& r) {
                F(IDCARATTSTRUT)
                F(SERIEMAC)
                F(ISOLANTE)
                F(TIPOPROF) F(TIPOPANN) F(MATINT) F(MATEST) F(LAMINT) F(LAMEST) F(MODELBOX) F(RESISTENZAMECCANICA)
                    F(TRAFILAMENTO400_MB) F(TRAFILAMENTO700_MB) F(FATTOREBYPASSFILTRI) F(TRASMITTANZATERMICA)
                        F(TAGLIOTERMICO) F(TRAFILAMENTO400_RU) F(TRAFILAMENTO700_RU) F(DESCR_RIGA)
#undef F
            });
            break;
        }
    }

    // Opens the accessor's kQuery and copies each row into a new element of the array. It then
    // requires more than three records, so the three awkward rows and at least one sample row are
    // present.
    template <class Accessor, class Array, class Copy>
    void LoadThrough(Array& ar, Copy copy)
    {
        CCommand<CAccessor<Accessor>> command;
        ASSERT_EQ(command.Open(m_db.m_session, Accessor::kQuery), S_OK);
        for (HRESULT hr = command.MoveFirst(); hr == S_OK; hr = command.MoveNext())
        {
            // The element type is taken from ar[0] with reference and const removed.
            std::remove_cv_t<std::remove_reference_t<decltype(ar[0])>> record;
            copy(static_cast<const Accessor&>(command), record);
            ar.Add(record);
        }
        ASSERT_GT(ar.GetSize(), 3);
    }

    void Export()
    {
        CCostWorkbook workbook;
        // Prepares the output for this table type; the assertion stops the test if that fails.
        ASSERT_TRUE(workbook.PrepareFile(true, GetParam().type));
        workbook.LoadOutput();
        workbook.ExportTable(m_db.GetDbVersion(), GetParam().type, prices, components, mixtures, lamierati, fori, len,
                             pc, att, eurovent);
        workbook.Save(true);
        workbook.ReleaseBook();
    }

    /// The import as the command runs it; also keeps how many records reached no row.
    bool Import()
    {
        CCostWorkbook workbook;
        // Returns false before UpdateDatabase runs, so m_unmatched stays -1 if the load fails.
        if (!workbook.m_pBook->load(m_dir.File("AHU_Costs.xlsx")))
            return false;
        // Fills the same record arrays from the workbook before anything is written.
        if (!workbook.ReadWorkbook(m_db, prices, components, mixtures, lamierati, fori, len, pc, att, eurovent))
            return false;
        CTransaction transaction(m_db.m_session);
        // The update runs inside the transaction, and the commit happens only when the update
        // succeeded.
        const bool updated = workbook.UpdateDatabase(m_db, prices, components, m_db.m_session, mixtures, lamierati,
                                                     fori, len, pc, att, eurovent);
        m_unmatched = workbook.m_nUnmatchedRows;
        const bool committed = updated && SUCCEEDED(transaction.Commit());
        workbook.ReleaseBook();
        return committed;
    }

    CWorkbookDir m_dir;
    bool m_prices = true;
    std::string m_path;
    CCostDatabase m_db;
    // Collects any message boxes the tool shows, so the test can require that none appear.
    CMessageBoxScript boxes;
    // Stays -1 until Import reaches UpdateDatabase, which makes the zero check fail if the import
    // stopped early.
    int m_unmatched = -1;
};

/// A dumped text value without its outer blanks, as the machine tables' readers take texts.
std::string Trimmed(const std::string& value)
{
    // Values of any storage class other than text pass through unchanged.
    if (value.rfind("text:", 0) != 0)
        return value;
    // The search starts after the 5-character "text:" prefix. "text:  0012 =A1  " becomes
    // "text:0012 =A1", and a value of only blanks becomes "text:".
    const std::size_t first = value.find_first_not_of(' ', 5);
    const std::size_t last = value.find_last_not_of(' ');
    return first == std::string::npos ? "text:" : "text:" + value.substr(first, last - first + 1);
}

} // namespace

TEST_P(WorkbookRoundTripRule, UnchangedExportImportsWithoutChange)
{
    // The arrays are loaded and exported before the first dump, so that dump holds the awkward
    // values the export saw.
    Load();
    Export();
    const Rows before = Dump();
    ASSERT_TRUE(Import());
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts()[0];
    EXPECT_EQ(m_unmatched, 0);

    Rows expected = before;
    if (!m_prices)
        for (auto& row : expected)
            for (auto& value : row)
                value = Trimmed(value);
    EXPECT_EQ(Dump(), expected);
    // The trim is the only change, and the data had something to trim.
    EXPECT_EQ(expected != before, !m_prices);
}

// Names each instance "Type" followed by the number of its table type.
INSTANTIATE_TEST_SUITE_P(AllTables, WorkbookRoundTripRule,
                         ::testing::Values(TableCase{ctPrezzi, "PREZZI"},
                                           TableCase{ctComponentiStruttura, "COMPONENTI STRUTTURA"},
                                           TableCase{ctPrezziCameraDiMiscela, "PREZZI CAMERA DI MISCELA"},
                                           TableCase{ctLamierati, "LAMIERATI"},
                                           TableCase{ctForiPerLamiere, "FORI PER LAMIERE"},
                                           TableCase{ctInfoLenSezioni, "INFO LEN SEZIONI"},
                                           TableCase{ctPerditeDiCaricoVar, "PERDITE DI CARICO VAR"},
                                           TableCase{ctAttenuazioniSez, "ATTENUAZIONI_SEZ"},
                                           TableCase{ctCaratteristicheStrutturali, "CARATTERISTICHE_STRUTTURALI"}),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             return std::string("Type") + std::to_string(info.param.type);
                         });
