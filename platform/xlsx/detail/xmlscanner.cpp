/*
 * Scans an XML part held in memory one token at a time without building a tree. Next() looks at
 * the bytes at the current offset and either skips them (declarations, processing instructions,
 * comments, white space outside the root) or fills in the current token: its element name,
 * attributes or text, and its begin and end offsets in the buffer. Open element names live on a
 * stack of views into the buffer, so matching end tags and the final checks need no copies. An
 * empty-element tag pushes its name and leaves a pending end that the next call turns into an
 * EndElement. Text is kept raw and is decoded only when AppendText or Decode is called.
 */
#include "xlsx/detail/xmlscanner.h"

#include <cstring>

#include "core/utf8.h"
#include "xlsx/xlsxerror.h"

namespace vh::xlsx::detail
{

namespace
{

// Only the four XML white-space characters count; other control bytes fall to the name and text
// rules.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A name ends at white space or at any character that opens the next piece of tag syntax, so "a="
// yields the name "a".
bool IsNameEnd(char c)
{
    return IsSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'';
}

} // namespace

// Copies valid UTF-8 unchanged and writes U+FFFD for each byte that does not start a valid
// sequence, then resumes at the following byte; a lead byte 0xC3 followed by 'b' gives one U+FFFD,
// and 'b' is read next.
void AppendValidUtf8(std::string_view text, std::string& out)
{
    std::size_t pos = 0;
    while (pos < text.size())
    {
        // Copy plain ASCII runs at once; they are nearly all of a workbook's text.
        const std::size_t run = pos;
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80)
            ++pos;
        out.append(text.data() + run, pos - run);
        if (pos == text.size())
            break;
        char32_t cp = 0;
        // A zero length marks an invalid sequence; a valid one is copied as its original bytes
        // rather than re-encoded from cp.
        const std::size_t length = DecodeUtf8Sequence(text.substr(pos), cp);
        if (length == 0)
        {
            AppendCodePointUtf8(out, kReplacementCharacter);
            ++pos;
            continue;
        }
        out.append(text.data() + pos, length);
        pos += length;
    }
}

// A UTF-8 byte-order mark is stepped over so it never reaches the text rules; a first byte of 0xFE
// or 0xFF is taken as a UTF-16 mark and refused, since every offset and decode here assumes UTF-8.
CXmlScanner::CXmlScanner(std::string_view xml, std::string partName) : m_xml(xml), m_partName(std::move(partName))
{
    if (m_xml.size() >= 3 && std::memcmp(m_xml.data(), "\xEF\xBB\xBF", 3) == 0)
        m_pos = 3;
    else if (m_xml.size() >= 2 && ((unsigned char)m_xml[0] == 0xFE || (unsigned char)m_xml[0] == 0xFF))
        Fail("only UTF-8 parts are read");
}

// Starts mid-document: the root counts as seen and the stack already holds the enclosing elements,
// so their end tags are matched. When last is false, m_pieceDepth records how many elements may
// remain open when the bytes run out; when it is true, m_pieceDepth is zero and every element must
// close.
CXmlScanner::CXmlScanner(std::string_view xml, std::string partName, const std::vector<std::string_view>& open,
                         bool last)
    : m_xml(xml), m_partName(std::move(partName)), m_rootSeen(true), m_pieceDepth(last ? 0 : open.size()),
      m_stack(open)
{
}

// The offset in the message is m_pos at the time of the call, which is why the tag scanners move
// m_pos to the offending byte before failing.
void CXmlScanner::Fail(const std::string& what) const
{
    throw CXlsxException(XlsxError::MalformedXml, m_partName + ": " + what + " at byte " + std::to_string(m_pos));
}

std::string_view CXmlScanner::LocalName() const
{
    auto colon = m_name.find(':');
    return colon == std::string_view::npos ? m_name : m_name.substr(colon + 1);
}

// Example: "x:row" gives "x:" and "row" gives an empty view.
std::string_view CXmlScanner::Prefix() const
{
    auto colon = m_name.find(':');
    return colon == std::string_view::npos ? std::string_view() : m_name.substr(0, colon + 1);
}

// Namespace declarations are skipped, so looking up "id" finds "r:id" but never "xmlns:id"; the
// first match in tag order wins.
const CXmlScanner::Attribute* CXmlScanner::FindAttribute(std::string_view local) const
{
    for (const auto& a : m_attributes)
    {
        auto colon = a.qname.find(':');
        std::string_view name = colon == std::string_view::npos ? a.qname : a.qname.substr(colon + 1);
        if (name == local && a.qname.substr(0, 5) != "xmlns")
            return &a;
    }
    return nullptr;
}

const CXmlScanner::Attribute* CXmlScanner::FindQualifiedAttribute(std::string_view qname) const
{
    for (const auto& a : m_attributes)
        if (a.qname == qname)
            return &a;
    return nullptr;
}

void CXmlScanner::SkipUntil(std::string_view terminator, const char* what)
{
    auto at = m_xml.find(terminator, m_pos);
    if (at == std::string_view::npos)
        Fail(std::string("unterminated ") + what);
    m_pos = at + terminator.size();
}

// The previous start tag's attributes are dropped first, so views from Attributes() are valid only
// until this call.
CXmlScanner::Token CXmlScanner::Next()
{
    m_attributes.clear();
    // The synthetic end of an empty-element tag has zero width at the tag's end offset, and
    // SelfClosing() reads false for it.
    if (m_pendingEnd)
    {
        m_pendingEnd = false;
        m_selfClosing = false;
        m_begin = m_end;
        m_stack.pop_back();
        return Token::EndElement;
    }
    for (;;)
    {
        // At the end of input the stack must be empty, except in a non-final piece, which may stop
        // with exactly its starting elements open. A piece opened inside two elements may end with
        // those two open, but not with a third one still open.
        if (m_pos >= m_xml.size())
        {
            if (!m_stack.empty() && !(m_pieceDepth != 0 && m_stack.size() == m_pieceDepth))
                Fail("unclosed element <" + std::string(m_stack.back()) + ">");
            if (!m_rootSeen)
                Fail("no root element");
            m_begin = m_end = m_pos;
            return Token::End;
        }
        m_begin = m_pos;
        if (m_xml[m_pos] != '<')
        {
            auto next = m_xml.find('<', m_pos);
            if (next == std::string_view::npos)
                next = m_xml.size();
            m_text = m_xml.substr(m_pos, next - m_pos);
            m_pos = next;
            m_end = m_pos;
            m_cdata = false;
            if (m_stack.empty())
            {
                for (char c : m_text)
                    if (!IsSpace(c))
                        Fail("text outside the root element");
                continue;
            }
            return Token::Text;
        }
        std::string_view rest = m_xml.substr(m_pos);
        if (rest.starts_with("<?"))
        {
            SkipUntil("?>", "processing instruction");
            continue;
        }
        // The search for "-->" starts after "<!--", so "<!-->" is not taken as a complete comment.
        if (rest.starts_with("<!--"))
        {
            m_pos += 4;
            SkipUntil("-->", "comment");
            continue;
        }
        // The nine bytes of "<![CDATA[" are skipped and the content is kept raw; m_cdata makes
        // AppendText skip entity decoding for it.
        if (rest.starts_with("<![CDATA["))
        {
            if (m_stack.empty())
                Fail("CDATA outside the root element");
            auto at = m_xml.find("]]>", m_pos + 9);
            if (at == std::string_view::npos)
                Fail("unterminated CDATA section");
            m_text = m_xml.substr(m_pos + 9, at - m_pos - 9);
            m_pos = at + 3;
            m_end = m_pos;
            m_cdata = true;
            return Token::Text;
        }
        // Refusing every other "<!" construct means no entity can be declared, so Decode only ever
        // meets the five predefined entities and character references.
        if (rest.starts_with("<!"))
            Fail("document type declarations are not accepted");
        if (rest.starts_with("</"))
        {
            ScanEndTag();
            return Token::EndElement;
        }
        ScanStartTag();
        return Token::StartElement;
    }
}

// A second start tag at the top level is refused; together with the end-of-input check this keeps
// the document to one root.
void CXmlScanner::ScanStartTag()
{
    if (m_stack.empty() && m_rootSeen)
        Fail("a second root element");
    size_t p = m_pos + 1;
    size_t nameStart = p;
    while (p < m_xml.size() && !IsNameEnd(m_xml[p]))
        ++p;
    if (p == nameStart)
        Fail("element without a name");
    m_name = m_xml.substr(nameStart, p - nameStart);
    m_selfClosing = false;
    // Each pass reads optional white space, then either the end of the tag or one name="value"
    // attribute; the spaced flag rejects attributes run together, as in a="1"b="2".
    for (;;)
    {
        bool spaced = false;
        while (p < m_xml.size() && IsSpace(m_xml[p]))
        {
            ++p;
            spaced = true;
        }
        if (p >= m_xml.size())
        {
            m_pos = p;
            Fail("unterminated start tag");
        }
        char c = m_xml[p];
        if (c == '>')
        {
            ++p;
            break;
        }
        if (c == '/')
        {
            if (p + 1 >= m_xml.size() || m_xml[p + 1] != '>')
            {
                m_pos = p;
                Fail("bad empty-element tag");
            }
            p += 2;
            m_selfClosing = true;
            break;
        }
        if (!spaced)
        {
            m_pos = p;
            Fail("attributes must be separated by white space");
        }
        size_t attrStart = p;
        while (p < m_xml.size() && !IsNameEnd(m_xml[p]))
            ++p;
        if (p == attrStart)
        {
            m_pos = p;
            Fail("bad attribute");
        }
        std::string_view attrName = m_xml.substr(attrStart, p - attrStart);
        while (p < m_xml.size() && IsSpace(m_xml[p]))
            ++p;
        if (p >= m_xml.size() || m_xml[p] != '=')
        {
            m_pos = p;
            Fail("attribute without a value");
        }
        ++p;
        while (p < m_xml.size() && IsSpace(m_xml[p]))
            ++p;
        if (p >= m_xml.size() || (m_xml[p] != '"' && m_xml[p] != '\''))
        {
            m_pos = p;
            Fail("attribute value without quotes");
        }
        // The value ends at the next matching quote, so the other kind of quote may appear inside
        // it; entities in it are not decoded here.
        char quote = m_xml[p++];
        size_t valueEnd = m_xml.find(quote, p);
        if (valueEnd == std::string_view::npos)
        {
            m_pos = p;
            Fail("unterminated attribute value");
        }
        std::string_view value = m_xml.substr(p, valueEnd - p);
        if (value.find('<') != std::string_view::npos)
        {
            m_pos = p;
            Fail("'<' in an attribute value");
        }
        // Equal qualified names are duplicates; the same local name under different prefixes is
        // not.
        for (const auto& a : m_attributes)
            if (a.qname == attrName)
            {
                m_pos = p;
                Fail("duplicate attribute");
            }
        m_attributes.push_back({attrName, value, quote});
        p = valueEnd + 1;
    }
    // m_pos already points past the tag, which is the offset a depth error reports. The name is
    // pushed even for an empty-element tag, and m_pendingEnd pops it on the next call.
    m_pos = p;
    m_end = p;
    m_rootSeen = true;
    if (m_stack.size() >= kMaxXmlDepth)
        Fail("elements nested too deeply");
    m_stack.push_back(m_name);
    m_pendingEnd = m_selfClosing;
}

// Unlike in a start tag, white space may come before '>', as in "</row >"; the name must equal the
// innermost open element exactly, prefix included.
void CXmlScanner::ScanEndTag()
{
    size_t p = m_pos + 2;
    size_t nameStart = p;
    while (p < m_xml.size() && !IsNameEnd(m_xml[p]))
        ++p;
    m_name = m_xml.substr(nameStart, p - nameStart);
    while (p < m_xml.size() && IsSpace(m_xml[p]))
        ++p;
    if (p >= m_xml.size() || m_xml[p] != '>')
        Fail("bad end tag");
    if (m_stack.empty() || m_stack.back() != m_name)
        Fail("end tag </" + std::string(m_name) + "> does not match");
    m_stack.pop_back();
    m_pos = p + 1;
    m_end = m_pos;
}

// CDATA content only has its UTF-8 checked; other text also has its entities decoded.
void CXmlScanner::AppendText(std::string& out) const
{
    if (m_cdata)
        AppendValidUtf8(m_text, out);
    else
        Decode(m_text, out);
}

// Text between references goes through AppendValidUtf8, and each reference is replaced by its
// character; "a&lt;b&#x41;" gives "a<bA".
void CXmlScanner::Decode(std::string_view raw, std::string& out) const
{
    size_t pos = 0;
    while (pos < raw.size())
    {
        size_t amp = raw.find('&', pos);
        if (amp == std::string_view::npos)
        {
            AppendValidUtf8(raw.substr(pos), out);
            return;
        }
        AppendValidUtf8(raw.substr(pos, amp - pos), out);
        size_t semi = raw.find(';', amp);
        // At most 11 bytes may lie between '&' and ';', enough for each predefined entity and for
        // references such as "&#x10FFFF;" that have no long run of leading zeros.
        if (semi == std::string_view::npos || semi - amp > 12)
            Fail("bad entity reference");
        std::string_view entity = raw.substr(amp + 1, semi - amp - 1);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.size() >= 2 && entity[0] == '#')
        {
            unsigned long cp = 0;
            // Only a lowercase 'x' marks hexadecimal; "&#X41;" is read as decimal and fails on the
            // 'X'.
            bool hex = entity[1] == 'x';
            std::string_view digits = entity.substr(hex ? 2 : 1);
            if (digits.empty())
                Fail("bad character reference");
            for (char c : digits)
            {
                int d;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                else
                    Fail("bad character reference");
                // Checking after every digit keeps cp at or below 0x10FFFF however many digits
                // follow.
                cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(d);
                if (cp > 0x10FFFF)
                    Fail("character reference out of range");
            }
            // U+0000 and surrogate code points are not XML characters, so a reference cannot
            // produce them; "&#xD800;" fails here.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                Fail("character reference to an invalid character");
            AppendCodePointUtf8(out, static_cast<unsigned>(cp));
        }
        else
        {
            Fail("unknown entity &" + std::string(entity) + ";");
        }
        pos = semi + 1;
    }
}

} // namespace vh::xlsx::detail
