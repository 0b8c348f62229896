/**
 * @file jetdialect.h
 * @brief Runs statement texts written for the Jet engine on SQLite.
 *
 * The texts are kept as the system writes them; where the two dialects differ, the text is
 * rewritten token by token before it is prepared:
 * - a double-quoted text is a string literal in Jet ("" inside stands for one quote); it becomes
 *   a single-quoted SQLite literal (SQLite would first look for a column of that name);
 * - a name after a "." and the name ORDER when no BY follows are put between brackets, so that
 *   reserved words used as column names (`order`, `[T].ORDER`) stay names;
 * - in the SET list of an UPDATE, a table qualifier on the left of "=" is dropped
 *   (`SET [T].col = 1` becomes `SET col = 1`; SQLite rejects the qualified form);
 * - Jet's Date() becomes the local date as "YYYY-MM-DD" (date('now','localtime')).
 * Bracketed names, single-quoted literals, numbers, "?" markers and all else pass unchanged; an
 * unterminated literal passes as it is, and SQLite rejects it.
 */
#pragma once

#include <string>

#include <wx/string.h>

/// The Jet-to-SQLite text adaptation.
class CJetDialect
{
public:
    /**
     * @brief Adapts a Jet statement text.
     * @param[in] text the statement as the system writes it
     * @return the SQLite statement, UTF-8
     */
    static std::string ToSqlite(const wxString& text);
};
