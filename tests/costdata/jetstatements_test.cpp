// Every query and statement text that the system runs on a cost database, run unchanged on the
// data-access layer against real SQLCipher files built from the repository's schema. Queries are
// checked against SQLite's own answer to the plain form of the same query; statements against a
// dump of the table taken before and after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <wx/string.h>

#include "core/coledatetime.h"
#include "costdata/costdatabase.h"
#include "db/command.h"
#include "db/dynamicaccessor.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"

namespace
{
using Arg = std::variant<int, double, const wchar_t*>;
using Rows = std::vector<std::vector<std::string>>;

/// The key of the cost database files made here.
const char* const kKey = "Jet-conformance";

/// Fills a statement format as the system does: each %d, %ld, %f or %s in turn from @p args.
wxString FormatStatement(const wxString& format, const std::vector<Arg>& args)
{
    // Copies the format unit by unit and fills each placeholder from the next value; a spec runs
    // from % up to the first d, f or s, so %ld or %5.2f is handed whole to wxString::Format.
    wxString out;
    size_t next = 0;
    for (size_t i = 0; i < format.length(); ++i)
    {
        if (format[i] != '%')
        {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        // j steps past flags, width and length modifiers, such as the l of %ld, up to the
        // conversion letter.
        while (j < format.length() && wxString(wxS("dfs")).Find(format[j]) == wxNOT_FOUND)
            ++j;
        // For "= %ld WHERE", spec is "%ld".
        const wxString spec = format.Mid(i, j - i + 1);
        // Running out of values fails the test and stops filling, returning the text built so far.
        EXPECT_LT(next, args.size()) << "too few values for " << format;
        if (next >= args.size())
            return out;
        const Arg& a = args[next++];
        // The alternative held by the value picks the Format call, so each case must pair %d with
        // an int, %f with a double and %s with a wide text.
        if (std::holds_alternative<int>(a))
            out += wxString::Format(spec, std::get<int>(a));
        else if (std::holds_alternative<double>(a))
            out += wxString::Format(spec, std::get<double>(a));
        else
            out += wxString::Format(spec, std::get<const wchar_t*>(a));
        // Resume at the conversion letter; the loop's ++i then moves past it.
        i = j;
    }
    // Every value must be used; values left over fail the test.
    EXPECT_EQ(next, args.size()) << "too many values for " << format;
    return out;
}

// Accepts a text only if strtod consumes all of it: "12.5" gives 12.5, while "12.5x" is rejected
// and the empty text is refused before strtod runs.
bool IsNumber(const std::string& s, double& value)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

/// Equal as text, as numbers, or as the same day when one side is a bare date.
bool SameValue(const std::string& actual, const std::string& expected)
{
    // Checks run from strict to loose: exact text, then numbers, then dates, then NULL against
    // empty.
    if (actual == expected)
        return true;
    double a = 0, e = 0;
    // Texts that print the same number differently still match, such as "12.5" and "12.500000".
    if (IsNumber(actual, a) && IsNumber(expected, e))
        return a == e;
    // A bare date is exactly ten characters with dashes at offsets 4 and 7, in year-month-day
    // order.
    auto isDate = [](const std::string& s) { return s.size() == 10 && s[4] == '-' && s[7] == '-'; };
    // When the expected side is a bare date, the actual side must equal it or add only a midnight
    // time; any other time of day is a mismatch.
    if (isDate(expected) && actual.rfind(expected, 0) == 0)
        return actual.size() == 10 || actual.substr(10) == " 00:00:00";
    // The mirror case: the actual side is the bare date and only a midnight time may follow it on
    // the expected side.
    if (isDate(actual) && expected.rfind(actual, 0) == 0)
        return expected.substr(10) == " 00:00:00";
    // A NULL reads as the empty text through the layer.
    return (expected == "<null>" && actual.empty()) || (actual == "<null>" && expected.empty());
}

// Renders each row as one indented line of values between bars, for failure messages.
std::string RowsToText(const Rows& rows)
{
    std::string out;
    for (const auto& row : rows)
    {
        out += "  |";
        for (const auto& v : row)
            out += v + "|";
        out += "\n";
    }
    return out;
}

// Row and column counts must agree and cells are compared in place by SameValue; no reordering is
// tried, so both sides need the same row order.
bool SameRows(const Rows& actual, const Rows& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (size_t r = 0; r < actual.size(); ++r)
    {
        if (actual[r].size() != expected[r].size())
            return false;
        for (size_t c = 0; c < actual[r].size(); ++c)
            if (!SameValue(actual[r][c], expected[r][c]))
                return false;
    }
    return true;
}

// The current date through FormatIsoText(false); it replaces each "@today" in the expected rows of
// a statement case.
std::string Today()
{
    return std::string(COleDateTime::GetCurrentTime().FormatIsoText(false).utf8_str());
}

/// Rows that the system's test data puts into the price database, besides the fixture's own.
const char* const kPrezziRows = R"sql(
DELETE FROM [CATEGORIA1];
DELETE FROM [CATEGORIA2];
DELETE FROM [CATEGORIA3];
INSERT INTO [CATEGORIA1] (IDCAT, DESCRIZIONE) VALUES (7, 'Pannelli'), (3, 'Accessori'), (101, 'Componenti struttura');
INSERT INTO [CATEGORIA2] (IDSottoCat, Descrizione, IDCat) VALUES (12, 'Sandwich', 7), (13, 'Lamiere', 7), (14, 'Viti', 3);
INSERT INTO [CATEGORIA3] (ID, DESCRIZIONE, IDcat2) VALUES (5, 'Spessore 50', 12), (6, 'Spessore 25', 12), (8, 'Zincata', 13);
DELETE FROM [PREZZI];
INSERT INTO [PREZZI] (IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART, CATEGORIA1, CATEGORIA2, CATEGORIA3) VALUES
  (1, 'PAN-50', 12.5, '2020-01-15', 'Pannello 50 mm', 'ART-1', 7, 12, 5),
  (2, 'PAN-25', 8.25, '2020-01-15', 'Pannello 25 mm', 'ART-2', 7, 12, 6),
  (3, 'LAM-10', 3, '2020-01-15', 'Lamiera 10/10', 'ART-3', 7, 13, 8),
  (4, 'ACC-1', 1.5, '2020-01-15', 'Maniglia', NULL, 3, 14, NULL),
  (5, 'ACC-2', 2, '2020-01-15', 'Cerniera', 'CODART', 3, NULL, NULL);
DELETE FROM [COMPONENTI STRUTTURA];
INSERT INTO [COMPONENTI STRUTTURA] (CODICE, CODARTICOLO, TIPOCOMP, PREZZO, PESO) VALUES
  ('PROF-1', 'A-1', 6, 10, 1.5), ('PROF-2', 'A-2', 6, 11, 1.75), ('ANG-1', 'A-3', 2, 4, 0.25);
DELETE FROM [VERSIONI TABELLE];
INSERT INTO [VERSIONI TABELLE] (DATA, VERSIONE, BLOBCSTRUTTURA, BLOBPREZZI, BLOBCAMERA) VALUES
  ('01/02/2024', '10', 's10', 'p10', 'c10'), ('01/03/2024', '11', 's11', 'p11', 'c11');
)sql";

/// One cost database file, built from the schema with sample rows, open both through the layer
/// and through an independent SQLCipher connection for checks.
class CJetDatabase
{
public:
    // m_dir is declared before m_fixture, so the scratch directory exists when the fixture builds
    // the file at its path with the given schema and key.
    explicit CJetDatabase(CostSchema schema) : m_fixture(m_dir.File("cost.db"), schema, kKey)
    {
        // Sample data comes first; for the price schema, kPrezziRows then replaces the contents of
        // several tables, because the query cases count the rows those give.
        m_fixture.AddSampleData(3);
        if (schema == CostSchema::Prezzi)
        {
            m_fixture.Exec(kPrezziRows);
            AddMixingBoxRows();
        }
        // The layer's connection opens only after all rows are written, on the same file with the
        // same key.
        EXPECT_TRUE(m_db.Open(wxString::FromUTF8(m_dir.File("cost.db")), wxString::FromUTF8(kKey)));
    }

    CCostFixture& Fixture() { return m_fixture; }
    CCostDatabase& Db() { return m_db; }

    /// Column names of a table, in order (SQLite's own view).
    std::vector<std::string> Columns(const std::string& table)
    {
        // table_info gives one row per column in declaration order; field 1 of each row is the
        // column name.
        std::vector<std::string> names;
        for (const auto& row : m_fixture.QueryRows("PRAGMA table_info([" + table + "])"))
            names.push_back(row.at(1));
        return names;
    }

    /// Every row of a table, in rowid order, as text.
    Rows Dump(const std::string& table) { return m_fixture.QueryRows("SELECT * FROM [" + table + "] ORDER BY rowid"); }

private:
    // Three mixing-box rows whose every column is known: key, price list, material, height,
    // then price k of row r = r * 100 + k.
    void AddMixingBoxRows()
    {
        // For row r and column c: column 0 gets r, IDLISTINO and MAT come from the arrays below,
        // other columns before index 4 get 900 + r, and later columns get r * 100 + c with ".25"
        // appended, so row 2, column 6 holds 206.25.
        const std::string table = "PREZZI CAMERA DI MISCELA";
        const auto cols = Columns(table);
        // At least five columns: the four leading ones and one price.
        ASSERT_GE(cols.size(), 5u);
        m_fixture.Exec("DELETE FROM [" + table + "]");
        // With these values, IDLISTINO = 3 matches rows 1 and 2, and adding MAT = 2 leaves only
        // row 1, which gives the counts of the two filtered mixing-box queries.
        const int listino[] = {3, 3, 4};
        const int mat[] = {2, 1, 2};
        for (int r = 1; r <= 3; ++r)
        {
            std::string names, values;
            for (size_t c = 0; c < cols.size(); ++c)
            {
                std::string v;
                if (c == 0)
                    v = std::to_string(r);
                else if (wxString::FromUTF8(cols[c]).IsSameAs(wxS("IDLISTINO"), false))
                    v = std::to_string(listino[r - 1]);
                else if (wxString::FromUTF8(cols[c]).IsSameAs(wxS("MAT"), false))
                    v = std::to_string(mat[r - 1]);
                else if (c < 4)
                    v = std::to_string(900 + r);
                else
                    v = std::to_string(r * 100 + static_cast<int>(c)) + ".25";
                // Each name is bracketed, so names with blanks or names that are keywords still
                // parse.
                names += (c ? "," : "") + ("[" + cols[c] + "]");
                values += (c ? "," : "") + v;
            }
            m_fixture.Exec("INSERT INTO [" + table + "] (" + names + ") VALUES (" + values + ")");
        }
    }

    // The directory outlives both connections, because members are destroyed in reverse order of
    // declaration.
    CScratchDir m_dir;
    CCostFixture m_fixture;
    CCostDatabase m_db;
};

/// Reads every row of a query through the layer's dynamic accessor.
bool ReadThroughLayer(CCostDatabase& db, const wxString& text, std::vector<std::string>& names, Rows& rows)
{
    // Column names are read once from the rowset, then rows are walked from MoveFirst until
    // DB_S_ENDOFROWSET, each value taken as text by GetValueText.
    CCommand<CDynamicAccessor> command;
    if (FAILED(command.Open(db.m_session, text)))
        return false;
    // Rowset columns are numbered from 1.
    for (DBORDINAL c = 1; c <= command.GetColumnCount(); ++c)
        names.push_back(std::string(command.GetColumnName(c).utf8_str()));
    HRESULT hr = command.MoveFirst();
    // DB_S_ENDOFROWSET is a success code, so an empty rowset ends the loop at once and the result
    // is true with no rows; any failing code ends the loop and makes the result false.
    for (; SUCCEEDED(hr) && hr != DB_S_ENDOFROWSET; hr = command.MoveNext())
    {
        std::vector<std::string> row;
        for (DBORDINAL c = 1; c <= command.GetColumnCount(); ++c)
            row.push_back(std::string(command.GetValueText(c).utf8_str()));
        rows.push_back(row);
    }
    return SUCCEEDED(hr);
}

// A rowCount of 0 only requires some rows, as for Companies, where the fixture alone decides the
// count; an empty columns list skips the name check, as for the mixing-box queries.
struct QueryCase
{
    // Names the parameterised instance and is what PrintTo shows.
    const char* name;
    CostSchema schema;
    wxString text;                    ///< the system's text, filled as the system fills it
    std::vector<std::string> columns; ///< the column names the rowset must give
    std::string reference;            ///< the same query in plain SQLite, run on the fixture
    size_t rowCount;                  ///< rows the sample data gives
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const QueryCase& c, std::ostream* os)
{
    *os << c.name;
}

// The system's price query; the category cases append WHERE and AND clauses to it.
const wxString kPrezziColumns = wxS("SELECT IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART FROM [PREZZI]");
const wxString kMixingBox = wxS("SELECT * FROM [PREZZI CAMERA DI MISCELA]");

// The 48 columns of the sheet-metal table, in the order the system's query lists them, for both
// the name check and the reference query.
const std::vector<std::string> kLamieratiColumns = {
    "EXTRA",     "REGOLAZIONE", "IDLAMIERA", "IDSEZIONE",   "TIPO",        "IDMACCHINA",
    "CODICE",    "ORDER",       "L",         "H",           "P1",          "P2",
    "P3",        "P4",          "H1",        "H2",          "H3",          "H4",
    "H5",        "SC1",         "SC2",       "SC3",         "SC4",         "SC5",
    "SC6",       "SC7",         "SC8",       "QTA",         "MATER",       "SPESSORE",
    "CODPREZZO", "IDDESCRDB",   "UM",        "COND",        "CODICEQUOTE", "NOMELAMSALVATO",
    "NOMEDWG",   "NOMEBLOCCO",  "VAL1",      "VAL2",        "VAL3",        "VAL4",
    "VAL411",    "DESCR",       "RICARICO",  "TIPOLAMIERA", "LP",          "COND1"};

// Joins names as "[a], [b]", so the reference query quotes names such as ORDER, order or 15 that
// would otherwise be a keyword or a number.
std::string BracketedList(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "[" : ", [") + n + "]";
    return out;
}

std::vector<QueryCase> QueryCases()
{
    const std::vector<std::string> prezzi = {"IdPrezzo", "CodInterno", "Prezzo", "Data", "DESCR", "CODART"};
    const std::string prezziRef = "SELECT " + BracketedList(prezzi) + " FROM [PREZZI]";
    const std::vector<std::string> componenti = {"CODICE", "CODARTICOLO", "TIPOCOMP", "PREZZO", "PESO"};
    const std::string componentiRef = "SELECT " + BracketedList(componenti) + " FROM [COMPONENTI STRUTTURA]";
    const std::vector<std::string> fori = {
        "IDFORO",    "CODICELAM", "XFOROINIZ", "YFOROINIZ", "PASSO", "DIAMETRO", "DIREZIONE",   "NUMERO",   "XFOROFINE",
        "YFOROFINE", "TIPO",      "DIAMETRO1", "COND",      "RIFX",  "RIFY",     "DESCRIZIONE", "LENSMUSSO"};
    const std::vector<std::string> len = {"idLEN", "IDSEZIONE", "IDMACCHINA", "VAL", "COND", "order", "INCREMENTO"};
    const std::vector<std::string> pcarico = {"IDSEZIONE", "15", "20", "25", "30", "35",  "40",    "45",     "50",
                                              "55",        "60", "70", "80", "90", "100", "DESCR", "IDSERIE"};
    const std::vector<std::string> att = {"IDATT",  "IDSEZIONE", "db63",   "db125",  "db250", "db500",
                                          "db1000", "db2000",    "db4000", "db8000", "DESCR"};
    const std::vector<std::string> eurovent = {"IDCARATTSTRUT",
                                               "SERIEMAC",
                                               "ISOLANTE",
                                               "TIPOPROF",
                                               "TIPOPANN",
                                               "MATINT",
                                               "MATEST",
                                               "LAMINT",
                                               "LAMEST",
                                               "MODELBOX",
                                               "RESISTENZAMECCANICA",
                                               "TRAFILAMENTO400_MB",
                                               "TRAFILAMENTO700_MB",
                                               "FATTOREBYPASSFILTRI",
                                               "TRASMITTANZATERMICA",
                                               "TAGLIOTERMICO",
                                               "TRAFILAMENTO400_RU",
                                               "TRAFILAMENTO700_RU",
                                               "DESCR_RIGA"};
    // These filters qualify the column with the table as the system writes them, while the
    // reference queries use bare bracketed names.
    const wxString mixWhere = wxS(" WHERE ([PREZZI CAMERA DI MISCELA].[IDLISTINO] = %d)");
    const wxString mixAnd = wxS(" AND ([PREZZI CAMERA DI MISCELA].[MAT] = %d)");

    // Counts follow from kPrezziRows: CATEGORIA1 = 7 holds prices 1 to 3, CATEGORIA2 = 12 narrows
    // them to 1 and 2, CATEGORIA3 = 5 to price 1, and TIPOCOMP = 6 holds two of the three
    // components. The machine tables get their three rows from the fixture's sample data.
    return {
        {"DbVersion",
         CostSchema::Prezzi,
         wxS("SELECT Versione FROM [VERSIONE]"),
         {"Versione"},
         "SELECT [VERSIONE] FROM [VERSIONE]",
         1},
        {"TablesVersion",
         CostSchema::Prezzi,
         wxS("SELECT Versione FROM [VERSIONI TABELLE] ORDER BY ID DESC"),
         {"Versione"},
         "SELECT [VERSIONE] FROM [VERSIONI TABELLE] ORDER BY [ID] DESC",
         2},
        {"PrezziAll", CostSchema::Prezzi, kPrezziColumns, prezzi, prezziRef, 5},
        {"PrezziCategory1", CostSchema::Prezzi, kPrezziColumns + wxString::Format(wxS(" WHERE CATEGORIA1 = %d"), 7),
         prezzi, prezziRef + " WHERE [CATEGORIA1] = 7", 3},
        {"PrezziCategory2", CostSchema::Prezzi,
         kPrezziColumns + wxString::Format(wxS(" WHERE CATEGORIA1 = %d"), 7) +
             wxString::Format(wxS(" AND CATEGORIA2 = %d"), 12),
         prezzi, prezziRef + " WHERE [CATEGORIA1] = 7 AND [CATEGORIA2] = 12", 2},
        {"PrezziCategory3", CostSchema::Prezzi,
         kPrezziColumns + wxString::Format(wxS(" WHERE CATEGORIA1 = %d"), 7) +
             wxString::Format(wxS(" AND CATEGORIA2 = %d"), 12) + wxString::Format(wxS(" AND CATEGORIA3 = %d"), 5),
         prezzi, prezziRef + " WHERE [CATEGORIA1] = 7 AND [CATEGORIA2] = 12 AND [CATEGORIA3] = 5", 1},
        {"ComponentiAll", CostSchema::Prezzi,
         wxS("SELECT CODICE, CODARTICOLO, TIPOCOMP, PREZZO, PESO FROM [COMPONENTI STRUTTURA]"), componenti,
         componentiRef, 3},
        {"ComponentiType", CostSchema::Prezzi,
         wxS("SELECT CODICE, CODARTICOLO, TIPOCOMP, PREZZO, PESO FROM [COMPONENTI STRUTTURA]") +
             wxString::Format(wxS(" WHERE TIPOCOMP = %d"), 6),
         componenti, componentiRef + " WHERE [TIPOCOMP] = 6", 2},
        {"MixingBoxAll", CostSchema::Prezzi, kMixingBox, {}, "SELECT * FROM [PREZZI CAMERA DI MISCELA]", 3},
        {"MixingBoxList",
         CostSchema::Prezzi,
         kMixingBox + wxString::Format(mixWhere, 3),
         {},
         "SELECT * FROM [PREZZI CAMERA DI MISCELA] WHERE [IDLISTINO] = 3",
         2},
        {"MixingBoxListMaterial",
         CostSchema::Prezzi,
         kMixingBox + wxString::Format(mixWhere, 3) + wxString::Format(mixAnd, 2),
         {},
         "SELECT * FROM [PREZZI CAMERA DI MISCELA] WHERE [IDLISTINO] = 3 AND [MAT] = 2",
         1},
        {"Category1",
         CostSchema::Prezzi,
         wxS("SELECT [CATEGORIA1].IDCAT, [CATEGORIA1].DESCRIZIONE from [CATEGORIA1]"),
         {"IDCAT", "DESCRIZIONE"},
         "SELECT [IDCAT], [DESCRIZIONE] FROM [CATEGORIA1]",
         3},
        {"Category2",
         CostSchema::Prezzi,
         wxString::Format(wxS("SELECT IDSottoCat, Descrizione from [CATEGORIA2] where IDCat = %d"), 7),
         {"IDSottoCat", "Descrizione"},
         "SELECT [IDSottoCat], [Descrizione] FROM [CATEGORIA2] WHERE [IDCat] = 7",
         2},
        {"Category3",
         CostSchema::Prezzi,
         wxString::Format(wxS("SELECT ID, DESCRIZIONE from [CATEGORIA3] where IDcat2 = %d "), 12),
         {"ID", "DESCRIZIONE"},
         "SELECT [ID], [DESCRIZIONE] FROM [CATEGORIA3] WHERE [IDcat2] = 12",
         2},
        {"Lamierati", CostSchema::Macchine,
         wxS("SELECT EXTRA, "
             "REGOLAZIONE,IDLAMIERA,IDSEZIONE,TIPO,IDMACCHINA,CODICE,ORDER,L,H,P1,P2,P3,P4,H1,H2,H3,H4,H5,"
             "SC1,SC2,SC3,SC4,SC5,SC6,SC7,SC8,QTA,MATER,SPESSORE,CODPREZZO,IDDESCRDB,UM,COND,CODICEQUOTE,"
             "NOMELAMSALVATO,NOMEDWG,NOMEBLOCCO,VAL1,VAL2,VAL3,VAL4,VAL411,DESCR,RICARICO,TIPOLAMIERA,LP,COND1 "
             "FROM[LAMIERATI]"),
         kLamieratiColumns, "SELECT " + BracketedList(kLamieratiColumns) + " FROM [LAMIERATI]", 3},
        {"Fori", CostSchema::Macchine,
         wxS("SELECT IDFORO, CODICELAM,XFOROINIZ,YFOROINIZ, PASSO, DIAMETRO, DIREZIONE, NUMERO, XFOROFINE, YFOROFINE, "
             "TIPO,DIAMETRO1, COND, RIFX, RIFY, DESCRIZIONE, LENSMUSSO FROM [FORI PER LAMIERE]"),
         fori, "SELECT " + BracketedList(fori) + " FROM [FORI PER LAMIERE]", 3},
        {"LenSezioni", CostSchema::Macchine,
         wxS("SELECT idLEN, IDSEZIONE,IDMACCHINA,VAL, COND, order, INCREMENTO FROM [INFO LEN SEZIONI]"), len,
         "SELECT " + BracketedList(len) + " FROM [INFO LEN SEZIONI]", 3},
        {"PCarico", CostSchema::Macchine,
         wxS("SELECT IDSEZIONE, [15],[20],[25],[30],[35],[40],[45],[50],[55],[60],[70],[80],[90],[100], DESCR, IDSERIE "
             "FROM [PERDITE DI CARICO VAR]"),
         pcarico, "SELECT " + BracketedList(pcarico) + " FROM [PERDITE DI CARICO VAR]", 3},
        {"Att", CostSchema::Macchine,
         wxS("SELECT IDATT, IDSEZIONE,db63,db125,db250,db500, db1000, db2000,db4000,db8000,DESCR FROM "
             "[ATTENUAZIONI_SEZ]"),
         att, "SELECT " + BracketedList(att) + " FROM [ATTENUAZIONI_SEZ]", 3},
        {"Eurovent", CostSchema::Macchine,
         wxS("SELECT IDCARATTSTRUT, SERIEMAC,ISOLANTE,TIPOPROF,TIPOPANN,MATINT,MATEST,LAMINT,LAMEST,MODELBOX,"
             "RESISTENZAMECCANICA,TRAFILAMENTO400_MB,TRAFILAMENTO700_MB,FATTOREBYPASSFILTRI,TRASMITTANZATERMICA,"
             "TAGLIOTERMICO,TRAFILAMENTO400_RU,TRAFILAMENTO700_RU,DESCR_RIGA FROM[CARATTERISTICHE_STRUTTURALI]"),
         eurovent, "SELECT " + BracketedList(eurovent) + " FROM [CARATTERISTICHE_STRUTTURALI]", 3},
        {"MachineDbVersion",
         CostSchema::Macchine,
         wxS("SELECT Versione FROM [VERSIONE]"),
         {"Versione"},
         "SELECT [VERSIONE] FROM [VERSIONE]",
         1},
        {"Companies",
         CostSchema::Vovodido,
         wxS("SELECT COMPANY, NOME FROM DBPASSWD"),
         {"COMPANY", "NOME"},
         "SELECT [COMPANY], [NOME] FROM [DBPASSWD]",
         0},
    };
}

// Parameterised over QueryCases; each case builds its own database file, so no case sees another's
// rows.
class JetQuery : public testing::TestWithParam<QueryCase>
{
};

TEST_P(JetQuery, OpensAndGivesSqlitesRows)
{
    const QueryCase& c = GetParam();
    CJetDatabase db(c.schema);
    const Rows reference = db.Fixture().QueryRows(c.reference);
    // The sample data is checked first, so a wrong count here points to the data and not to the
    // layer.
    if (c.rowCount > 0)
        ASSERT_EQ(reference.size(), c.rowCount) << "sample data:\n" << RowsToText(reference);
    else
        ASSERT_FALSE(reference.empty());

    std::vector<std::string> names;
    Rows rows;
    ASSERT_TRUE(ReadThroughLayer(db.Db(), c.text, names, rows)) << c.text;
    // Case is ignored, so a name spelled Versione in the query matches however the schema spells
    // it.
    if (!c.columns.empty())
    {
        ASSERT_EQ(names.size(), c.columns.size());
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_TRUE(wxString::FromUTF8(names[i]).IsSameAs(wxString::FromUTF8(c.columns[i]), false))
                << "column " << i + 1 << ": " << names[i] << " for " << c.columns[i];
    }
    // Both rowsets are printed on failure to show where they differ.
    EXPECT_TRUE(SameRows(rows, reference)) << c.text << "\nlayer:\n"
                                           << RowsToText(rows) << "SQLite:\n"
                                           << RowsToText(reference);
}

// Each instance takes its case name, such as
// CostDatabases/JetQuery.OpensAndGivesSqlitesRows/PrezziAll.
INSTANTIATE_TEST_SUITE_P(CostDatabases, JetQuery, testing::ValuesIn(QueryCases()),
                         [](const testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST(JetQuery, CompanyPasswordsOfOneCompany)
{
    CJetDatabase db(CostSchema::Vovodido);
    // The company comes from the fixture's first row, so the filter targets a row that exists
    // whatever the sample data holds.
    const long long company = db.Fixture().QueryInt("SELECT [COMPANY] FROM [DBPASSWD] ORDER BY rowid LIMIT 1");
    const Rows reference =
        db.Fixture().QueryRows("SELECT [NOME], [PREZZIPWD], [MACCHINEPWD], [PATH] FROM [DBPASSWD] WHERE [COMPANY] = " +
                               std::to_string(company));
    ASSERT_FALSE(reference.empty());
    std::vector<std::string> names;
    Rows rows;
    // The cast matters because %d in wxString::Format takes an int, not a long long.
    ASSERT_TRUE(ReadThroughLayer(
        db.Db(),
        wxString::Format(wxS("SELECT NOME, PREZZIPWD, MACCHINEPWD, PATH FROM DBPASSWD WHERE COMPANY = %d"),
                         static_cast<int>(company)),
        names, rows));
    EXPECT_TRUE(SameRows(rows, reference)) << RowsToText(rows) << RowsToText(reference);
}

// Each case names the one row that may change: rows whose key column equals keyValue receive the
// changes map, and every other row must stay as dumped before the statement.
struct StatementCase
{
    const char* name;
    CostSchema schema;
    const wchar_t* table;                        ///< the table the statement may change
    const wchar_t* format;                       ///< the system's text
    std::vector<Arg> args;                       ///< sample values, in placeholder order
    bool succeeds;                               ///< whether ExecuteSql must report success
    const wchar_t* key;                          ///< key column of the row that changes; nullptr: every row
    const char* keyValue;                        ///< its value; no other row may change
    std::map<std::wstring, std::string> changes; ///< column -> new value ("@today" for Date())
    bool quotesToDouble = false;                 ///< every ' of the filled text becomes " (the master cost import)
};

void PrintTo(const StatementCase& c, std::ostream* os)
{
    *os << c.name;
}

// The <> guard changes price, code and Data only when price or article code differ, so an
// unchanged row keeps its old date; a row must match both the id and the internal code.
const wchar_t* const kPrezziUpdate =
    L"UPDATE [PREZZI] SET [PREZZI].Prezzo = %f,[PREZZI].CODART = \"%s\",[PREZZI].Data = Date() WHERE "
    L"[PREZZI].IDPrezzo = %d AND [PREZZI].CodInterno = \"%s\" AND ([PREZZI].Prezzo <> %f OR [PREZZI].CODART <> "
    L"\"%s\" )";
const wchar_t* const kComponentPrice = L"UPDATE [COMPONENTI STRUTTURA] SET [COMPONENTI STRUTTURA].PREZZO = %f WHERE "
                                       L"[COMPONENTI STRUTTURA].CODICE = \"%s\"";
const wchar_t* const kComponentWeight =
    L"UPDATE [COMPONENTI STRUTTURA] SET [COMPONENTI STRUTTURA].PESO = %f WHERE [COMPONENTI STRUTTURA].CODICE = \"%s\"";
// In cases with quotesToDouble, the apostrophes around the code become double quotes before the
// statement runs.
const wchar_t* const kMasterCost = L"UPDATE PREZZI SET PREZZO = %s, DATA = DATE() WHERE CODART = '%s'";

// PrezziUnchangedKeepsItsDate passes row 1's current price and code, so the <> guard matches
// nothing. PrezziOtherInternalCode pairs id 1 with PAN-25, the code of row 2, so no row matches
// both conditions.
std::vector<StatementCase> StatementCases()
{
    // In PrezziNullCodeSamePrice, row 4's CODART is NULL and its price is already 1.5, so the
    // guard is false OR NULL, which is not true, and the row stays as it was. The unknown-code and
    // unknown-id cases expect no change at all, so their dump must equal the one taken before.
    return {
        {"PrezziNewPrice",
         CostSchema::Prezzi,
         L"PREZZI",
         kPrezziUpdate,
         {Arg(13.75), Arg(L"ART-1"), Arg(1), Arg(L"PAN-50"), Arg(13.75), Arg(L"ART-1")},
         true,
         L"IdPrezzo",
         "1",
         {{L"Prezzo", "13.75"}, {L"CODART", "ART-1"}, {L"Data", "@today"}}},
        {"PrezziNewCode",
         CostSchema::Prezzi,
         L"PREZZI",
         kPrezziUpdate,
         {Arg(12.5), Arg(L"ART-9"), Arg(1), Arg(L"PAN-50"), Arg(12.5), Arg(L"ART-9")},
         true,
         L"IdPrezzo",
         "1",
         {{L"Prezzo", "12.5"}, {L"CODART", "ART-9"}, {L"Data", "@today"}}},
        {"PrezziUnchangedKeepsItsDate",
         CostSchema::Prezzi,
         L"PREZZI",
         kPrezziUpdate,
         {Arg(12.5), Arg(L"ART-1"), Arg(1), Arg(L"PAN-50"), Arg(12.5), Arg(L"ART-1")},
         true,
         L"IdPrezzo",
         "1",
         {}},
        {"PrezziNullCodeSamePrice",
         CostSchema::Prezzi,
         L"PREZZI",
         kPrezziUpdate,
         {Arg(1.5), Arg(L"X-1"), Arg(4), Arg(L"ACC-1"), Arg(1.5), Arg(L"X-1")},
         true,
         L"IdPrezzo",
         "4",
         {}},
        {"PrezziOtherInternalCode",
         CostSchema::Prezzi,
         L"PREZZI",
         kPrezziUpdate,
         {Arg(99.0), Arg(L"ART-1"), Arg(1), Arg(L"PAN-25"), Arg(99.0), Arg(L"ART-1")},
         true,
         L"IdPrezzo",
         "1",
         {}},
        {"PrezziQuoteInCodeFails",
         CostSchema::Prezzi,
         L"PREZZI",
         kPrezziUpdate,
         {Arg(13.0), Arg(L"AR\"T"), Arg(1), Arg(L"PAN-50"), Arg(13.0), Arg(L"AR\"T")},
         false,
         L"IdPrezzo",
         "1",
         {}},
        {"ComponentPrice",
         CostSchema::Prezzi,
         L"COMPONENTI STRUTTURA",
         kComponentPrice,
         {Arg(10.5), Arg(L"PROF-1")},
         true,
         L"CODICE",
         "PROF-1",
         {{L"PREZZO", "10.5"}}},
        {"ComponentWeight",
         CostSchema::Prezzi,
         L"COMPONENTI STRUTTURA",
         kComponentWeight,
         {Arg(2.125), Arg(L"PROF-1")},
         true,
         L"CODICE",
         "PROF-1",
         {{L"PESO", "2.125"}}},
        {"ComponentUnknownCode",
         CostSchema::Prezzi,
         L"COMPONENTI STRUTTURA",
         kComponentPrice,
         {Arg(10.5), Arg(L"NONE")},
         true,
         L"CODICE",
         "PROF-1",
         {}},
        {"MasterCost",
         CostSchema::Prezzi,
         L"PREZZI",
         kMasterCost,
         {Arg(L"12.50"), Arg(L"ART-2")},
         true,
         L"IdPrezzo",
         "2",
         {{L"Prezzo", "12.5"}, {L"Data", "@today"}},
         true},
        // A code that is also a column name is still a text in Jet: only the row with that code changes.
        {"MasterCostCodeNamedLikeAColumn",
         CostSchema::Prezzi,
         L"PREZZI",
         kMasterCost,
         {Arg(L"7.10"), Arg(L"CODART")},
         true,
         L"IdPrezzo",
         "5",
         {{L"Prezzo", "7.1"}, {L"Data", "@today"}},
         true},
        // An apostrophe in the code has become a double quote: the statement fails.
        {"MasterCostApostropheFails",
         CostSchema::Prezzi,
         L"PREZZI",
         kMasterCost,
         {Arg(L"1.00"), Arg(L"D'ANGELO")},
         false,
         L"IdPrezzo",
         "1",
         {},
         true},
        {"SyntaxErrorFails", CostSchema::Prezzi, L"PREZZI", L"UPDATE [PREZZI] SET", {}, false, L"IdPrezzo", "1", {}},
        {"MissingColumnFails",
         CostSchema::Prezzi,
         L"PREZZI",
         L"UPDATE [PREZZI] SET [PREZZI].NOSUCH = %d",
         {Arg(1)},
         false,
         L"IdPrezzo",
         "1",
         {}},
        {"IntegrityProbeIsRejected",
         CostSchema::Prezzi,
         L"PREZZI",
         L"SELECT FROM [PREZZI] WHERE CATEGORIA1 IS NULL",
         {},
         false,
         L"IdPrezzo",
         "1",
         {}},
        {"VersionUpdate",
         CostSchema::Prezzi,
         L"VERSIONE",
         L"UPDATE [VERSIONE] SET DATA = '%s', VERSIONE = '%s'",
         {Arg(L"05/03/2024"), Arg(L"2.7.12")},
         true,
         nullptr,
         "",
         {{L"DATA", "05/03/2024"}, {L"VERSIONE", "2.7.12"}}},
        {"VersionUpdateQuoteFails",
         CostSchema::Prezzi,
         L"VERSIONE",
         L"UPDATE [VERSIONE] SET DATA = '%s', VERSIONE = '%s'",
         {Arg(L"05/03/2024"), Arg(L"2.7'12")},
         false,
         nullptr,
         "",
         {}},
        {"Lamierati",
         CostSchema::Macchine,
         L"LAMIERATI",
         L"UPDATE [LAMIERATI] SET [LAMIERATI].EXTRA=%f, "
         L"[LAMIERATI].REGOLAZIONE=%d,[LAMIERATI].IDLAMIERA=%d,[LAMIERATI].IDSEZIONE=%d,[LAMIERATI].TIPO=%d,[LAMIERATI]"
         L".IDMACCHINA=%d,[LAMIERATI].CODICE=\"%s\",[LAMIERATI].ORDER=%d,[LAMIERATI].L=\"%s\",[LAMIERATI].H=\"%s\",["
         L"LAMIERATI].P1=\"%s\",[LAMIERATI].P2=\"%s\",[LAMIERATI].P3=\"%s\",[LAMIERATI].P4=\"%s\",[LAMIERATI].H1=\"%"
         L"s\",[LAMIERATI].H2=\"%s\",[LAMIERATI].H3=\"%s\",[LAMIERATI].H4=\"%s\",[LAMIERATI].H5=\"%s\",[LAMIERATI].SC1="
         L"\"%s\",[LAMIERATI].SC2=\"%s\",[LAMIERATI].SC3=\"%s\",[LAMIERATI].SC4=\"%s\",[LAMIERATI].SC5=\"%s\",["
         L"LAMIERATI].SC6=\"%s\",[LAMIERATI].SC7=\"%s\",[LAMIERATI].SC8=\"%s\",[LAMIERATI].QTA=\"%s\",[LAMIERATI]."
         L"MATER=\"%s\",[LAMIERATI].SPESSORE=\"%s\",[LAMIERATI].CODPREZZO=\"%s\",[LAMIERATI].IDDESCRDB=%d,[LAMIERATI]."
         L"UM=\"%s\",[LAMIERATI].COND=\"%s\",[LAMIERATI].CODICEQUOTE=\"%s\",[LAMIERATI].NOMELAMSALVATO=\"%s\",["
         L"LAMIERATI].NOMEDWG=\"%s\",[LAMIERATI].NOMEBLOCCO=\"%s\",[LAMIERATI].VAL1=\"%s\",[LAMIERATI].VAL2=\"%s\",["
         L"LAMIERATI].VAL3=\"%s\",[LAMIERATI].VAL4=\"%s\",[LAMIERATI].VAL411=\"%s\",[LAMIERATI].DESCR=\"%s\",["
         L"LAMIERATI].RICARICO=\"%s\",[LAMIERATI].TIPOLAMIERA=\"%s\",[LAMIERATI].LP=\"%s\",[LAMIERATI].COND1=\"%s\" "
         L"WHERE [LAMIERATI].IDLAMIERA = %d",
         {Arg(0.5),    Arg(301),    Arg(2),      Arg(303),    Arg(304),    Arg(305),    Arg(L"t6"),
          Arg(307),    Arg(L"t8"),  Arg(L"t9"),  Arg(L"t10"), Arg(L"t11"), Arg(L"t12"), Arg(L"t13"),
          Arg(L"t14"), Arg(L"t15"), Arg(L"t16"), Arg(L"t17"), Arg(L"t18"), Arg(L"t19"), Arg(L"t20"),
          Arg(L"t21"), Arg(L"t22"), Arg(L"t23"), Arg(L"t24"), Arg(L"t25"), Arg(L"t26"), Arg(L"t27"),
          Arg(L"t28"), Arg(L"t29"), Arg(L"t30"), Arg(331),    Arg(L"t32"), Arg(L"t33"), Arg(L"t34"),
          Arg(L"t35"), Arg(L"t36"), Arg(L"t37"), Arg(L"t38"), Arg(L"t39"), Arg(L"t40"), Arg(L"t41"),
          Arg(L"t42"), Arg(L"t43"), Arg(L"t44"), Arg(L"t45"), Arg(L"t46"), Arg(L"t47"), Arg(2)},
         true,
         L"IDLAMIERA",
         "2",
         {{L"EXTRA", "0.500000"},
          {L"REGOLAZIONE", "301"},
          {L"IDLAMIERA", "2"},
          {L"IDSEZIONE", "303"},
          {L"TIPO", "304"},
          {L"IDMACCHINA", "305"},
          {L"CODICE", "t6"},
          {L"ORDER", "307"},
          {L"L", "t8"},
          {L"H", "t9"},
          {L"P1", "t10"},
          {L"P2", "t11"},
          {L"P3", "t12"},
          {L"P4", "t13"},
          {L"H1", "t14"},
          {L"H2", "t15"},
          {L"H3", "t16"},
          {L"H4", "t17"},
          {L"H5", "t18"},
          {L"SC1", "t19"},
          {L"SC2", "t20"},
          {L"SC3", "t21"},
          {L"SC4", "t22"},
          {L"SC5", "t23"},
          {L"SC6", "t24"},
          {L"SC7", "t25"},
          {L"SC8", "t26"},
          {L"QTA", "t27"},
          {L"MATER", "t28"},
          {L"SPESSORE", "t29"},
          {L"CODPREZZO", "t30"},
          {L"IDDESCRDB", "331"},
          {L"UM", "t32"},
          {L"COND", "t33"},
          {L"CODICEQUOTE", "t34"},
          {L"NOMELAMSALVATO", "t35"},
          {L"NOMEDWG", "t36"},
          {L"NOMEBLOCCO", "t37"},
          {L"VAL1", "t38"},
          {L"VAL2", "t39"},
          {L"VAL3", "t40"},
          {L"VAL4", "t41"},
          {L"VAL411", "t42"},
          {L"DESCR", "t43"},
          {L"RICARICO", "t44"},
          {L"TIPOLAMIERA", "t45"},
          {L"LP", "t46"},
          {L"COND1", "t47"}}},
        {"ForiPerLamiere",
         CostSchema::Macchine,
         L"FORI PER LAMIERE",
         L"UPDATE [FORI PER LAMIERE] SET [FORI PER LAMIERE].IDFORO=%d, [FORI PER LAMIERE].CODICELAM=\"%s\",[FORI PER "
         L"LAMIERE].XFOROINIZ=\"%s\",[FORI PER LAMIERE].YFOROINIZ=\"%s\",[FORI PER LAMIERE].PASSO=\"%s\",[FORI PER "
         L"LAMIERE].DIAMETRO=\"%s\",[FORI PER LAMIERE].DIREZIONE = %d,[FORI PER LAMIERE].NUMERO=\"%s\",[FORI PER "
         L"LAMIERE].XFOROFINE=\"%s\",[FORI PER LAMIERE].YFOROFINE=\"%s\",[FORI PER LAMIERE].TIPO=%d,[FORI PER "
         L"LAMIERE].DIAMETRO1=\"%s\",[FORI PER LAMIERE].COND=\"%s\",[FORI PER LAMIERE].RIFX=%d,[FORI PER "
         L"LAMIERE].RIFY=%d,[FORI PER LAMIERE].DESCRIZIONE=\"%s\",[FORI PER LAMIERE].LENSMUSSO=\"%s\" WHERE [FORI PER "
         L"LAMIERE].IDFORO = %d",
         {Arg(2), Arg(L"t1"), Arg(L"t2"), Arg(L"t3"), Arg(L"t4"), Arg(L"t5"), Arg(306), Arg(L"t7"), Arg(L"t8"),
          Arg(L"t9"), Arg(310), Arg(L"t11"), Arg(L"t12"), Arg(313), Arg(314), Arg(L"t15"), Arg(L"t16"), Arg(2)},
         true,
         L"IDFORO",
         "2",
         {{L"IDFORO", "2"},
          {L"CODICELAM", "t1"},
          {L"XFOROINIZ", "t2"},
          {L"YFOROINIZ", "t3"},
          {L"PASSO", "t4"},
          {L"DIAMETRO", "t5"},
          {L"DIREZIONE", "306"},
          {L"NUMERO", "t7"},
          {L"XFOROFINE", "t8"},
          {L"YFOROFINE", "t9"},
          {L"TIPO", "310"},
          {L"DIAMETRO1", "t11"},
          {L"COND", "t12"},
          {L"RIFX", "313"},
          {L"RIFY", "314"},
          {L"DESCRIZIONE", "t15"},
          {L"LENSMUSSO", "t16"}}},
        {"InfoLenSezioni",
         CostSchema::Macchine,
         L"INFO LEN SEZIONI",
         L"UPDATE [INFO LEN SEZIONI] SET [INFO LEN SEZIONI].idLEN=%d, [INFO LEN SEZIONI].IDSEZIONE=%d,[INFO LEN "
         L"SEZIONI].IDMACCHINA=%d,[INFO LEN SEZIONI].VAL=\"%s\",[INFO LEN SEZIONI].COND=\"%s\",[INFO LEN "
         L"SEZIONI].order=%d,[INFO LEN SEZIONI].INCREMENTO = %d WHERE [INFO LEN SEZIONI].idLEN = %d",
         {Arg(2), Arg(301), Arg(302), Arg(L"t3"), Arg(L"t4"), Arg(305), Arg(306), Arg(2)},
         true,
         L"idLEN",
         "2",
         {{L"idLEN", "2"},
          {L"IDSEZIONE", "301"},
          {L"IDMACCHINA", "302"},
          {L"VAL", "t3"},
          {L"COND", "t4"},
          {L"order", "305"},
          {L"INCREMENTO", "306"}}},
        {"Attenuazioni_Sez",
         CostSchema::Macchine,
         L"ATTENUAZIONI_SEZ",
         L"UPDATE [ATTENUAZIONI_SEZ] SET [ATTENUAZIONI_SEZ].IDATT=%d, "
         L"[ATTENUAZIONI_SEZ].IDSEZIONE=%f,[ATTENUAZIONI_SEZ].db63=%f,[ATTENUAZIONI_SEZ].db125=%f,[ATTENUAZIONI_SEZ]."
         L"db250=%f,[ATTENUAZIONI_SEZ].db500=%f,[ATTENUAZIONI_SEZ].db1000=%f,[ATTENUAZIONI_SEZ].db2000=%f,["
         L"ATTENUAZIONI_SEZ].db4000=%f,[ATTENUAZIONI_SEZ].db8000=%f,[ATTENUAZIONI_SEZ].DESCR = \"%s\" WHERE "
         L"[ATTENUAZIONI_SEZ].IDATT = %d",
         {Arg(2), Arg(1.5), Arg(2.5), Arg(3.5), Arg(4.5), Arg(5.5), Arg(6.5), Arg(7.5), Arg(8.5), Arg(9.5), Arg(L"t10"),
          Arg(2)},
         true,
         L"IDATT",
         "2",
         {{L"IDATT", "2"},
          {L"IDSEZIONE", "1.500000"},
          {L"db63", "2.500000"},
          {L"db125", "3.500000"},
          {L"db250", "4.500000"},
          {L"db500", "5.500000"},
          {L"db1000", "6.500000"},
          {L"db2000", "7.500000"},
          {L"db4000", "8.500000"},
          {L"db8000", "9.500000"},
          {L"DESCR", "t10"}}},
        {"PerditeDiCaricoVar",
         CostSchema::Macchine,
         L"PERDITE DI CARICO VAR",
         L"UPDATE [PERDITE DI CARICO VAR] SET [PERDITE DI CARICO VAR].IDSEZIONE=%d,[PERDITE DI CARICO "
         L"VAR].[15]=%d,[PERDITE DI CARICO VAR].[20]=%d,[PERDITE DI CARICO VAR].[25]=%d,[PERDITE DI CARICO "
         L"VAR].[30]=%d,[PERDITE DI CARICO VAR].[35]=%d,[PERDITE DI CARICO VAR].[40]=%d,[PERDITE DI CARICO "
         L"VAR].[45]=%d,[PERDITE DI CARICO VAR].[50]=%d,[PERDITE DI CARICO VAR].[55]=%d,[PERDITE DI CARICO "
         L"VAR].[60]=%d,[PERDITE DI CARICO VAR].[70]=%d,[PERDITE DI CARICO VAR].[80]=%d,[PERDITE DI CARICO "
         L"VAR].[90]=%d,[PERDITE DI CARICO VAR].[100]=%d,[PERDITE DI CARICO VAR].DESCR=\"%s\",[PERDITE DI CARICO "
         L"VAR].IDSERIE=%d WHERE [PERDITE DI CARICO VAR].IDSEZIONE = %d",
         {Arg(2), Arg(301), Arg(302), Arg(303), Arg(304), Arg(305), Arg(306), Arg(307), Arg(308), Arg(309), Arg(310),
          Arg(311), Arg(312), Arg(313), Arg(314), Arg(L"t15"), Arg(316), Arg(2)},
         true,
         L"IDSEZIONE",
         "2",
         {{L"IDSEZIONE", "2"},
          {L"15", "301"},
          {L"20", "302"},
          {L"25", "303"},
          {L"30", "304"},
          {L"35", "305"},
          {L"40", "306"},
          {L"45", "307"},
          {L"50", "308"},
          {L"55", "309"},
          {L"60", "310"},
          {L"70", "311"},
          {L"80", "312"},
          {L"90", "313"},
          {L"100", "314"},
          {L"DESCR", "t15"},
          {L"IDSERIE", "316"}}},
        {"Caratteristiche_Strutturali",
         CostSchema::Macchine,
         L"CARATTERISTICHE_STRUTTURALI",
         L"UPDATE [CARATTERISTICHE_STRUTTURALI] SET [CARATTERISTICHE_STRUTTURALI].IDCARATTSTRUT=%d, "
         L"[CARATTERISTICHE_STRUTTURALI].SERIEMAC=%d,[CARATTERISTICHE_STRUTTURALI].ISOLANTE=%d,[CARATTERISTICHE_"
         L"STRUTTURALI].TIPOPROF=%d,[CARATTERISTICHE_STRUTTURALI].TIPOPANN=%d,[CARATTERISTICHE_STRUTTURALI].MATINT=%d,["
         L"CARATTERISTICHE_STRUTTURALI].MATEST=%d,[CARATTERISTICHE_STRUTTURALI].LAMINT=%f,[CARATTERISTICHE_STRUTTURALI]"
         L".LAMEST=%f,[CARATTERISTICHE_STRUTTURALI].MODELBOX=\"%s\",[CARATTERISTICHE_STRUTTURALI].RESISTENZAMECCANICA="
         L"\"%s\",[CARATTERISTICHE_STRUTTURALI].TRAFILAMENTO400_MB=\"%s\",[CARATTERISTICHE_STRUTTURALI]."
         L"TRAFILAMENTO700_MB=\"%s\",[CARATTERISTICHE_STRUTTURALI].FATTOREBYPASSFILTRI=\"%s\",[CARATTERISTICHE_"
         L"STRUTTURALI].TRASMITTANZATERMICA=\"%s\",[CARATTERISTICHE_STRUTTURALI].TAGLIOTERMICO=\"%s\",[CARATTERISTICHE_"
         L"STRUTTURALI].TRAFILAMENTO400_RU=\"%s\",[CARATTERISTICHE_STRUTTURALI].TRAFILAMENTO700_RU=\"%s\",["
         L"CARATTERISTICHE_STRUTTURALI].DESCR_RIGA=\"%s\" WHERE [CARATTERISTICHE_STRUTTURALI].IDCARATTSTRUT = %d",
         {Arg(2),      Arg(301),    Arg(302),    Arg(303),    Arg(304),    Arg(305),    Arg(306),
          Arg(7.5),    Arg(8.5),    Arg(L"t9"),  Arg(L"t10"), Arg(L"t11"), Arg(L"t12"), Arg(L"t13"),
          Arg(L"t14"), Arg(L"t15"), Arg(L"t16"), Arg(L"t17"), Arg(L"t18"), Arg(2)},
         true,
         L"IDCARATTSTRUT",
         "2",
         {{L"IDCARATTSTRUT", "2"},
          {L"SERIEMAC", "301"},
          {L"ISOLANTE", "302"},
          {L"TIPOPROF", "303"},
          {L"TIPOPANN", "304"},
          {L"MATINT", "305"},
          {L"MATEST", "306"},
          {L"LAMINT", "7.500000"},
          {L"LAMEST", "8.500000"},
          {L"MODELBOX", "t9"},
          {L"RESISTENZAMECCANICA", "t10"},
          {L"TRAFILAMENTO400_MB", "t11"},
          {L"TRAFILAMENTO700_MB", "t12"},
          {L"FATTOREBYPASSFILTRI", "t13"},
          {L"TRASMITTANZATERMICA", "t14"},
          {L"TAGLIOTERMICO", "t15"},
          {L"TRAFILAMENTO400_RU", "t16"},
          {L"TRAFILAMENTO700_RU", "t17"},
          {L"DESCR_RIGA", "t18"}}},
        {"LamieratiUnknownId",
         CostSchema::Macchine,
         L"LAMIERATI",
         L"UPDATE [LAMIERATI] SET [LAMIERATI].CODICE=\"%s\" WHERE [LAMIERATI].IDLAMIERA = %d",
         {Arg(L"X"), Arg(999)},
         true,
         L"IDLAMIERA",
         "999",
         {}},
    };
}

// Parameterised over StatementCases; each case runs on a fresh database.
class JetStatement : public testing::TestWithParam<StatementCase>
{
};

TEST_P(JetStatement, ChangesExactlyWhatItSays)
{
    const StatementCase& c = GetParam();
    CJetDatabase db(c.schema);
    // The wide table name is turned into UTF-8 for the fixture's SQL.
    const std::string table = wxString(c.table).utf8_string();
    const auto columns = db.Columns(table);
    const Rows before = db.Dump(table);
    // At least one row is needed, or "nothing else changed" would prove nothing.
    ASSERT_FALSE(before.empty());

    wxString text = FormatStatement(c.format, c.args);
    // The replacement runs after filling, so apostrophes inside values are turned too, not just
    // those of the format.
    if (c.quotesToDouble)
        text.Replace(wxS("'"), wxS("\""));
    // The table is dumped whatever the outcome, so a failing statement must also leave every row
    // as it was.
    EXPECT_EQ(ExecuteSql(db.Db().m_session, text), c.succeeds) << text;
    const Rows after = db.Dump(table);
    // None of these statements inserts or deletes, so the row count must hold.
    ASSERT_EQ(after.size(), before.size());

    // Finds a column by name, ignoring case. An unknown name fails the test and returns
    // columns.size(), which the later index checks treat as absent.
    auto column = [&](const std::wstring& name) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (wxString::FromUTF8(columns[i]).IsSameAs(wxString(name), false))
                return i;
        ADD_FAILURE() << "no column " << wxString(name).utf8_string() << " in " << table;
        return columns.size();
    };
    Rows expected = before;
    // matched starts true when nothing is to change, so a case expecting no change passes even
    // when its keyValue names no row, as in LamieratiUnknownId.
    bool matched = c.changes.empty();
    // A failing statement expects the dump unchanged, so changes are applied only on success.
    if (c.succeeds)
    {
        // Without a key the statement changes every row (the one-row version table).
        const size_t keyColumn = c.key ? column(c.key) : columns.size();
        for (auto& row : expected)
        {
            // The key is compared through SameValue, so "2" matches 2.0; rows with another key
            // keep their earlier values.
            if (c.key && (keyColumn >= row.size() || !SameValue(row[keyColumn], c.keyValue)))
                continue;
            matched = true;
            for (const auto& [name, value] : c.changes)
            {
                const size_t i = column(name);
                if (i < row.size())
                    row[i] = value == "@today" ? Today() : value;
            }
        }
    }
    // A case that expects a change must find its key row in the sample data, or the test would
    // pass without checking anything.
    EXPECT_TRUE(matched) << "the sample data has no row " << c.keyValue;
    EXPECT_TRUE(SameRows(after, expected)) << text << "\nafter:\n"
                                           << RowsToText(after) << "expected:\n"
                                           << RowsToText(expected);
}

// Instances are named by case name, as in the query suite.
INSTANTIATE_TEST_SUITE_P(CostDatabases, JetStatement, testing::ValuesIn(StatementCases()),
                         [](const testing::TestParamInfo<StatementCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(JetStatement, AddVersionInsertsTheNewestRow)
{
    CJetDatabase db(CostSchema::Prezzi);
    // ID is left out of the insert, so the table assigns it; ordering by ID then puts the new row
    // after the two from kPrezziRows.
    const wxString text = FormatStatement(
        L"INSERT INTO [VERSIONI TABELLE] (DATA,VERSIONE, BLOBCSTRUTTURA,BLOBPREZZI,BLOBCAMERA ) VALUES('%s', '%s', "
        L"'%s', '%s', '%s' )",
        {Arg(L"05/03/2024"), Arg(L"12"), Arg(L"s12"), Arg(L"p12"), Arg(L"c12")});
    ASSERT_TRUE(ExecuteSql(db.Db().m_session, text)) << text;
    const Rows rows = db.Fixture().QueryRows("SELECT [DATA], [VERSIONE], [BLOBCSTRUTTURA], [BLOBPREZZI], [BLOBCAMERA] "
                                             "FROM [VERSIONI TABELLE] ORDER BY [ID]");
    const Rows expected = {{"01/02/2024", "10", "s10", "p10", "c10"},
                           {"01/03/2024", "11", "s11", "p11", "c11"},
                           {"05/03/2024", "12", "s12", "p12", "c12"}};
    EXPECT_TRUE(SameRows(rows, expected)) << RowsToText(rows);
    // The newest row is what the tables-version query reads first.
    std::vector<std::string> names;
    Rows newest;
    ASSERT_TRUE(
        ReadThroughLayer(db.Db(), wxS("SELECT Versione FROM [VERSIONI TABELLE] ORDER BY ID DESC"), names, newest));
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest[0][0], "12");
}

// The mixing-box update is built from the column names that the dynamic accessor reports, with
// two blanks after SET, as the workbook update does.
TEST(JetStatement, MixingBoxUpdateByColumnNames)
{
    CJetDatabase db(CostSchema::Prezzi);
    const std::string table = "PREZZI CAMERA DI MISCELA";
    CCommand<CDynamicAccessor> columns;
    ASSERT_TRUE(SUCCEEDED(columns.Open(db.Db().m_session, kMixingBox)));
    // n counts the price columns that follow the four leading ones.
    const int n = static_cast<int>(columns.GetColumnCount()) - 4;
    ASSERT_GT(n, 0);
    wxString text = wxS("UPDATE [PREZZI CAMERA DI MISCELA] SET ");
    // Column 5 of the rowset is the first price; price k gets 1000.5 + k, so the third price
    // column gets 1002.5.
    text += wxString::Format(wxS(" [%s] = %f"), columns.GetColumnName(5), 1000.5);
    for (int k = 1; k < n; ++k)
        text += wxString::Format(wxS(",[%s] = %f"), columns.GetColumnName(5 + k), 1000.5 + k);
    // The test expects this filter to pick the second dumped row, index 1.
    text += wxString::Format(wxS(" WHERE [PREZZI CAMERA DI MISCELA].[ID SERRANDA] = %ld"), 2L);
    // The reading command is closed, so no rowset of the table is still open when the update runs
    // on the same session.
    columns.Close();

    const Rows before = db.Dump(table);
    ASSERT_TRUE(ExecuteSql(db.Db().m_session, text)) << text;
    const Rows after = db.Dump(table);
    Rows expected = before;
    ASSERT_EQ(expected.size(), 3u);
    // Dump columns count from 0, so rowset column 5 + k is dump index 4 + k; std::to_string prints
    // 1000.5 as "1000.500000", which SameValue matches as a number.
    for (int k = 0; k < n; ++k)
        expected[1][4 + k] = std::to_string(1000.5 + k);
    EXPECT_TRUE(SameRows(after, expected)) << text << "\n" << RowsToText(after);
}
} // namespace
