/*
 * Rewrites a Jet statement text into SQLite's dialect in three steps. Tokenize splits the UTF-8
 * text into tokens in one pass and turns double-quoted runs into single-quoted literals as it
 * goes. DropSetQualifiers then marks the table qualifiers in an UPDATE's SET list through each
 * token's removed flag. CJetDialect::ToSqlite runs both in that order and joins the kept tokens.
 * While joining, it brackets names after a dot and a lone ORDER, and replaces an empty DATE()
 * call. Every other token is copied from the input byte for byte.
 */
#include "db/jetdialect.h"

#include <vector>

namespace
{
enum class TokenKind
{
    Space,
    Word,      // name or keyword
    Bracketed, // [name]
    Literal,   // 'text' or "text" (already rewritten to single quotes)
    Number,
    Other // punctuation, ?, operators
};

struct Token
{
    TokenKind kind;
    std::string text;
    bool removed = false;
};

bool IsWordStart(unsigned char c)
{
    // Every byte of 0x80 or above counts as a letter, so each byte of a multibyte UTF-8 character
    // stays inside the word around it.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsWordChar(unsigned char c)
{
    // Digits and $ may continue a word but not start one: "1abc" lexes as the Number "1" followed
    // by the Word "abc".
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// Folds only text's a-z, so word must be upper-case ASCII; whole lengths must match, so "set"
// equals "SET" but "settle" does not.
bool EqualsNoCase(const std::string& text, const char* word)
{
    size_t i = 0;
    for (; word[i]; ++i)
    {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i])
            return false;
    }
    return i == text.size();
}

// A quoted run starting at sql[i]; doubled quotes stand for one. Returns the end (past the
// closing quote) or npos when unterminated; the content goes to body.
size_t ReadQuoted(const std::string& sql, size_t i, char quote, std::string& body)
{
    body.clear();
    for (size_t k = i + 1; k < sql.size(); ++k)
    {
        if (sql[k] == quote)
        {
            // A doubled quote is an escaped quote, not the end: 'it''s' gives the body it's and
            // scanning goes on after the pair.
            if (k + 1 < sql.size() && sql[k + 1] == quote)
            {
                body.push_back(quote);
                ++k;
                continue;
            }
            return k + 1;
        }
        body.push_back(sql[k]);
    }
    return std::string::npos;
}

std::vector<Token> Tokenize(const std::string& sql)
{
    std::vector<Token> tokens;
    size_t i = 0;
    std::string body;
    while (i < sql.size())
    {
        const auto c = static_cast<unsigned char>(sql[i]);
        size_t end = i + 1;
        TokenKind kind = TokenKind::Other;
        std::string text;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            while (end < sql.size() && (sql[end] == ' ' || sql[end] == '\t' || sql[end] == '\r' || sql[end] == '\n'))
                ++end;
            kind = TokenKind::Space;
        }
        else if (IsWordStart(c))
        {
            while (end < sql.size() && IsWordChar(static_cast<unsigned char>(sql[end])))
                ++end;
            kind = TokenKind::Word;
        }
        else if (c >= '0' && c <= '9')
        {
            while (end < sql.size() && ((sql[end] >= '0' && sql[end] <= '9') || sql[end] == '.'))
                ++end;
            // An exponent is taken only when a digit follows the e and optional sign: "2e5" is one
            // Number, while "2e" gives the Number "2" and the Word "e".
            if (end < sql.size() && (sql[end] == 'e' || sql[end] == 'E'))
            {
                size_t k = end + 1;
                if (k < sql.size() && (sql[k] == '+' || sql[k] == '-'))
                    ++k;
                if (k < sql.size() && sql[k] >= '0' && sql[k] <= '9')
                {
                    while (k < sql.size() && sql[k] >= '0' && sql[k] <= '9')
                        ++k;
                    end = k;
                }
            }
            kind = TokenKind::Number;
        }
        else if (c == '[')
        {
            // The name runs to the first "]"; with none, the rest of the text becomes one
            // Bracketed token.
            const size_t close = sql.find(']', i + 1);
            end = close == std::string::npos ? sql.size() : close + 1;
            kind = TokenKind::Bracketed;
        }
        else if (c == '\'')
        {
            const size_t close = ReadQuoted(sql, i, '\'', body);
            end = close == std::string::npos ? sql.size() : close;
            kind = TokenKind::Literal;
        }
        else if (c == '"')
        {
            // Jet: a double-quoted run is text. SQLite would look for a column of that name first.
            const size_t close = ReadQuoted(sql, i, '"', body);
            if (close == std::string::npos)
            {
                end = sql.size();
            }
            else
            {
                end = close;
                // Rebuilds the body as a single-quoted literal, doubling each single quote: "it's"
                // becomes 'it''s', and "a""b" (body a"b) becomes 'a"b'.
                text.assign(1, '\'');
                for (char b : body)
                {
                    if (b == '\'')
                        text.push_back('\'');
                    text.push_back(b);
                }
                text.push_back('\'');
            }
            kind = TokenKind::Literal;
        }
        else if ((c == '<' || c == '>' || c == '!' || c == '=' || c == '|') && end < sql.size() &&
                 (sql[end] == '=' || sql[end] == '>' || sql[end] == '|'))
        {
            // Pairs such as <>, <=, != and || become one Other token, so a later check for a lone
            // "=" never matches the tail of "<=".
            ++end;
        }
        // Only a closed double-quoted literal fills text; every other token, an unterminated
        // literal included, is its exact span of the input.
        if (text.empty())
            text = sql.substr(i, end - i);
        tokens.push_back(Token{kind, std::move(text)});
        // end is always past i, so each pass consumes at least one byte and the tokens cover the
        // input without gaps.
        i = end;
    }
    return tokens;
}

// Index of the next token that is neither space nor removed, from i on; tokens.size() if none.
size_t NextSolid(const std::vector<Token>& tokens, size_t i)
{
    while (i < tokens.size() && (tokens[i].kind == TokenKind::Space || tokens[i].removed))
        ++i;
    return i;
}

bool IsName(const Token& token)
{
    return token.kind == TokenKind::Word || token.kind == TokenKind::Bracketed;
}

bool IsOther(const Token& token, const char* text)
{
    return token.kind == TokenKind::Other && token.text == text;
}

// UPDATE ... SET [T].a = 1, [T].b = 2 WHERE ...: SQLite takes no qualifier left of "=".
void DropSetQualifiers(std::vector<Token>& tokens)
{
    size_t i = NextSolid(tokens, 0);
    if (i >= tokens.size() || !EqualsNoCase(tokens[i].text, "UPDATE"))
        return;
    // depth counts open parentheses, so SET, WHERE and commas inside a subquery or call do not
    // steer the scan.
    int depth = 0;
    bool inSet = false;
    bool assignmentStart = false;
    for (; i < tokens.size(); ++i)
    {
        Token& token = tokens[i];
        if (token.kind == TokenKind::Space)
            continue;
        if (IsOther(token, "("))
            ++depth;
        else if (IsOther(token, ")"))
            --depth;
        if (depth == 0 && token.kind == TokenKind::Word)
        {
            if (EqualsNoCase(token.text, "SET"))
            {
                inSet = true;
                assignmentStart = true;
                continue;
            }
            // Nothing after a top-level WHERE is changed, so qualified names in the condition
            // stay.
            if (EqualsNoCase(token.text, "WHERE"))
                return;
        }
        if (!inSet)
            continue;
        if (depth == 0 && IsOther(token, ","))
        {
            assignmentStart = true;
            continue;
        }
        if (assignmentStart && IsName(token))
        {
            // In "SET [T].a = 1, b = [T].b", the [T] and the dot (with any space between) are
            // removed; b = [T].b stays, because b is followed by "=" and the right side never
            // opens an assignment.
            const size_t dot = NextSolid(tokens, i + 1);
            if (dot < tokens.size() && IsOther(tokens[dot], "."))
            {
                const size_t column = NextSolid(tokens, dot + 1);
                const size_t equals = NextSolid(tokens, column + 1);
                if (column < tokens.size() && IsName(tokens[column]) && equals < tokens.size() &&
                    IsOther(tokens[equals], "="))
                {
                    token.removed = true;
                    for (size_t k = i + 1; k <= dot; ++k)
                        tokens[k].removed = true;
                }
            }
        }
        // Any other token ends the assignment start, so only the leftmost name of each assignment
        // is examined.
        assignmentStart = false;
    }
}
} // namespace

std::string CJetDialect::ToSqlite(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::vector<Token> tokens = Tokenize(std::string(utf8.data(), utf8.length()));
    // Must come before the write loop, which skips the tokens this marks removed.
    DropSetQualifiers(tokens);

    std::string out;
    out.reserve(utf8.length() + 32);
    const Token* previous = nullptr; // last solid token written
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        Token& token = tokens[i];
        if (token.removed)
            continue;
        if (token.kind == TokenKind::Word)
        {
            // Removed tokens never become previous, so after SET [T].a the column a follows SET
            // and stays unbracketed; spaces never do either, so in "T . order" the name still
            // counts as after the dot.
            const bool afterDot = previous && IsOther(*previous, ".");
            const size_t next = NextSolid(tokens, i + 1);
            // Only an empty call, spaces allowed, is replaced: "Date( )" becomes
            // date('now','localtime'), "Date(x)" stays as written, and "T.Date()" is bracketed as
            // a name instead.
            if (!afterDot && EqualsNoCase(token.text, "DATE") && next < tokens.size() && IsOther(tokens[next], "("))
            {
                const size_t close = NextSolid(tokens, next + 1);
                if (close < tokens.size() && IsOther(tokens[close], ")"))
                {
                    out += "date('now','localtime')";
                    // Jumps past the closing parenthesis so neither parenthesis nor the spaces
                    // between them are written again.
                    previous = &tokens[close];
                    i = close;
                    continue;
                }
            }
            // "SELECT order FROM T" gives "SELECT [order] FROM T", "ORDER BY x" is kept, and an
            // ORDER that ends the text is bracketed.
            const bool orderAsName =
                EqualsNoCase(token.text, "ORDER") && !(next < tokens.size() && tokens[next].kind == TokenKind::Word &&
                                                       EqualsNoCase(tokens[next].text, "BY"));
            if (afterDot || orderAsName)
            {
                out += '[';
                out += token.text;
                out += ']';
                previous = &token;
                continue;
            }
        }
        out += token.text;
        if (token.kind != TokenKind::Space)
            previous = &token;
    }
    return out;
}
