/**
 * @file xmlscanner.h
 * @brief A pull scanner over one XML part held in memory, for the parts that can be large.
 *
 * The worksheet and shared-strings parts of a big workbook hold millions of elements; building a
 * DOM for them costs several times their size in memory. The scanner walks the bytes once, checks
 * that the document is well-formed (matching tags, valid entities, one root) and hands out tokens
 * with their byte offsets, so a reader can keep untouched ranges of the part verbatim.
 * No DTD is accepted, so no entity can expand.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vh::xlsx::detail
{

/// The deepest element nesting accepted; workbook parts nest a handful of levels.
constexpr std::size_t kMaxXmlDepth = 256;

/// Forward-only scanner; each token points into the buffer, which must outlive the scanner.
class CXmlScanner
{
public:
    /// The kinds of token Next() returns.
    enum class Token
    {
        StartElement, ///< a start tag, or an empty-element tag (SelfClosing(); its end follows)
        EndElement,   ///< an end tag, or the synthetic end of an empty-element tag
        Text,         ///< character data or a CDATA section between tags
        End,          ///< the end of the document
    };

    /// One attribute of the current start tag, as written.
    struct Attribute
    {
        std::string_view qname; ///< name with its prefix
        std::string_view raw;   ///< value between the quotes, entities not decoded
        char quote;             ///< the quote character used
    };

    /// @param[in] xml the part's bytes  @param[in] partName for error texts
    CXmlScanner(std::string_view xml, std::string partName);

    /**
     * @brief A scanner over a piece of a part that starts inside @p open elements (outermost
     *        first; the names must outlive the scanner).
     * @param[in] last false: the piece may end where those elements are still open; true: it
     *            is the end of the document, where every element must be closed
     */
    CXmlScanner(std::string_view xml, std::string partName, const std::vector<std::string_view>& open, bool last);

    /**
     * @brief Moves to the next token.
     * @throw CXlsxException MalformedXml when the document is not well-formed
     */
    Token Next();

    /// @return the qualified name of the current start or end tag
    std::string_view QName() const { return m_name; }
    /// @return the name without its prefix
    std::string_view LocalName() const;
    /// @return the prefix with its colon ("x:"), or empty
    std::string_view Prefix() const;
    /// @return whether the current start tag is an empty-element tag
    bool SelfClosing() const { return m_selfClosing; }
    /// @return the open elements after this token (a start tag counts itself)
    std::size_t Depth() const { return m_stack.size(); }
    /// @return offset of the current token's first byte
    std::size_t TokenBegin() const { return m_begin; }
    /// @return offset after the current token's last byte
    std::size_t TokenEnd() const { return m_end; }
    /// @return the attributes of the current start tag
    const std::vector<Attribute>& Attributes() const { return m_attributes; }
    /// @return the raw value of the attribute with local name @p local (no prefix), or nullptr
    const Attribute* FindAttribute(std::string_view local) const;
    /// @return the raw value of the attribute with exactly this qualified name, or nullptr
    const Attribute* FindQualifiedAttribute(std::string_view qname) const;

    /// @return the whole document
    std::string_view Source() const { return m_xml; }

    /// @brief Appends the decoded text of the current Text token to @p out.
    void AppendText(std::string& out) const;
    /// @return the current Text token as written (entities not decoded)
    std::string_view RawText() const { return m_text; }
    /// @return whether the current Text token needs decoding (holds an entity)
    bool TextHasEntity() const { return !m_cdata && m_text.find('&') != std::string_view::npos; }

    /**
     * @brief Appends @p raw with entities decoded and invalid UTF-8 replaced by U+FFFD.
     * @throw CXlsxException MalformedXml for an unknown or invalid entity
     */
    void Decode(std::string_view raw, std::string& out) const;

    /// @throw CXlsxException MalformedXml with @p what and the current offset
    [[noreturn]] void Fail(const std::string& what) const;

private:
    void ScanStartTag();
    void ScanEndTag();
    void SkipUntil(std::string_view terminator, const char* what);

    std::string_view m_xml;
    std::string m_partName;
    std::size_t m_pos = 0;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::string_view m_name;
    std::string_view m_text;
    bool m_cdata = false;
    bool m_selfClosing = false;
    bool m_pendingEnd = false;
    bool m_rootSeen = false;
    std::size_t m_pieceDepth = 0; // a piece may end with this many elements open
    std::vector<Attribute> m_attributes;
    std::vector<std::string_view> m_stack;
};

/// @brief Appends @p text to @p out with invalid UTF-8 sequences replaced by U+FFFD.
void AppendValidUtf8(std::string_view text, std::string& out);

} // namespace vh::xlsx::detail
