/*
 * Checks CJetDialect::ToSqlite against a table of text pairs. Each case feeds a Jet-style SQL text
 * through the rewriter and expects exactly the SQLite text back. The cases cover texts left alone,
 * bracketing of the name after a dot, ORDER used as a column name, dropping of table qualifiers in
 * SET while WHERE keeps them, and Date() becoming date('now','localtime'). They also cover
 * double-quoted texts turned into single-quoted ones, with each inner single quote doubled.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "db/jetdialect.h"

namespace
{
// One rewrite pair: the Jet input and the exact SQLite text it must become, both written as UTF-8.
struct DialectCase
{
    const char* jet;
    const char* sqlite;
};

// Lets gtest name a failing case by its Jet text rather than printing the struct's raw bytes.
void PrintTo(const DialectCase& c, std::ostream* os)
{
    *os << c.jet;
}

class JetDialectText : public testing::TestWithParam<DialectCase>
{
};

TEST_P(JetDialectText, IsRewrittenForSqlite)
{
    // The input goes through wxString::FromUTF8 first, so non-ASCII cases would reach the rewriter
    // decoded; the result is compared with the expected narrow text as a whole.
    EXPECT_EQ(CJetDialect::ToSqlite(wxString::FromUTF8(GetParam().jet)), GetParam().sqlite);
}

// In the last case only the opening quote and the first closing quote are turned into single
// quotes, so the stray third quote survives and the statement stays invalid.
INSTANTIATE_TEST_SUITE_P(
    Cases, JetDialectText,
    testing::Values(
        // Unchanged where the dialects agree.
        DialectCase{"SELECT Versione FROM [VERSIONE]", "SELECT Versione FROM [VERSIONE]"},
        DialectCase{"SELECT Versione FROM [VERSIONI TABELLE] ORDER BY ID DESC",
                    "SELECT Versione FROM [VERSIONI TABELLE] ORDER BY ID DESC"},
        DialectCase{"UPDATE x SET a = ? WHERE b = 'it''s'", "UPDATE x SET a = ? WHERE b = 'it''s'"},
        // Qualified names: the part after the dot is bracketed.
        DialectCase{"SELECT [CATEGORIA1].IDCAT, [CATEGORIA1].DESCRIZIONE from [CATEGORIA1]",
                    "SELECT [CATEGORIA1].[IDCAT], [CATEGORIA1].[DESCRIZIONE] from [CATEGORIA1]"},
        // ORDER as a column name.
        DialectCase{"SELECT idLEN, IDSEZIONE,IDMACCHINA,VAL, COND, order, INCREMENTO FROM [INFO LEN SEZIONI]",
                    "SELECT idLEN, IDSEZIONE,IDMACCHINA,VAL, COND, [order], INCREMENTO FROM [INFO LEN SEZIONI]"},
        DialectCase{"SELECT CODICE,ORDER,L FROM[LAMIERATI]", "SELECT CODICE,[ORDER],L FROM[LAMIERATI]"},
        // SET qualifiers dropped, WHERE qualifiers kept, Date() and double-quoted texts rewritten.
        DialectCase{"UPDATE [PREZZI] SET [PREZZI].Prezzo = 12.500000,[PREZZI].CODART = \"A'1\",[PREZZI].Data = Date() "
                    "WHERE [PREZZI].IDPrezzo = 7",
                    "UPDATE [PREZZI] SET Prezzo = 12.500000,CODART = 'A''1',Data = date('now','localtime') "
                    "WHERE [PREZZI].[IDPrezzo] = 7"},
        DialectCase{"UPDATE [LAMIERATI] SET [LAMIERATI].EXTRA=1.0, [LAMIERATI].ORDER=3 WHERE [LAMIERATI].IDLAMIERA = 2",
                    "UPDATE [LAMIERATI] SET EXTRA=1.0, [ORDER]=3 WHERE [LAMIERATI].[IDLAMIERA] = 2"},
        DialectCase{"UPDATE [PERDITE DI CARICO VAR] SET [PERDITE DI CARICO VAR].[15]=?,[PERDITE DI CARICO VAR].[20]=?",
                    "UPDATE [PERDITE DI CARICO VAR] SET [15]=?,[20]=?"},
        DialectCase{"UPDATE PREZZI SET PREZZO = 12.50, DATA = DATE() WHERE CODART = \"X\"",
                    "UPDATE PREZZI SET PREZZO = 12.50, DATA = date('now','localtime') WHERE CODART = 'X'"},
        DialectCase{"SELECT \"say \"\"hi\"\"\"", "SELECT 'say \"hi\"'"},
        // A text that breaks the quoting stays broken, so that SQLite rejects it.
        DialectCase{"UPDATE t SET a = \"x\"y\"", "UPDATE t SET a = 'x'y\""}));
} // namespace
