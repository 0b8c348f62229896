/*
 * Holds a workbook's shared strings in one character buffer with an offset table, and loads and
 * writes the part's XML. Load keeps each entry's plain text decoded. For entries with runs or
 * phonetic parts it also keeps the raw XML, so they are written back unchanged. Intern reuses an
 * equal plain entry or appends a new one. Write emits the loaded entries in order, then the
 * indices it is given.
 */
#include "xlsx/sharedstrings.h"

#include "xlsx/xlsxerror.h"
#include "xlsx/xmlscanner.h"
#include "xlsx/xmltext.h"

namespace detail {

namespace {
constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
}

void CSharedStrings::Load(std::string_view xml, const std::string& partName)
{
    m_chars.clear();
    // Entry i spans m_chars from m_offsets[i] to m_offsets[i + 1], so the table starts as a single
    // 0; after loading "ab" and "c" it is [0, 2, 3].
    m_offsets.assign(1, 0);
    m_richXml.clear();
    m_index.clear();
    m_indexed = false;
    m_rootNamespaces.clear();
    m_prefix.clear();

    CXmlScanner scanner(xml, partName);
    std::string text;
    size_t siBegin = 0;
    bool inSi = false, inRun = false, rich = false, collect = false;
    for (auto token = scanner.Next(); token != CXmlScanner::Token::End; token = scanner.Next()) {
        if (token == CXmlScanner::Token::StartElement) {
            const size_t depth = scanner.Depth();
            auto name = scanner.LocalName();
            if (depth == 1) {
                if (name != "sst")
                    scanner.Fail("the root is not <sst>");
                // The root's prefix and its namespace declarations are kept so that Write emits
                // every element with the same prefix under the same declarations.
                m_prefix = std::string(scanner.Prefix());
                for (const auto& a : scanner.Attributes())
                    if (a.qname.starts_with("xmlns"))
                        m_rootNamespaces += " " + std::string(a.qname) + "=" + a.quote +
                                            std::string(a.raw) + a.quote;
            } else if (depth == 2 && name == "si") {
                inSi = true;
                rich = false;
                text.clear();
                siBegin = scanner.TokenBegin();
            } else if (inSi && depth == 3) {
                if (name == "t") {
                    collect = true;
                } else {
                    // Runs and phonetic hints: the entry is written back as loaded.
                    rich = true;
                    // Only a run's <t> is collected at depth 4, so text inside other children,
                    // such as phonetic hints, stays out of the plain text.
                    inRun = name == "r";
                }
            } else if (inRun && depth == 4 && name == "t") {
                collect = true;
            }
        } else if (token == CXmlScanner::Token::EndElement) {
            const size_t depth = scanner.Depth() + 1; // the depth of the element that ends
            if (collect && (depth == 3 || depth == 4)) {
                collect = false;
            } else if (depth == 3) {
                // A depth-3 child that was not a <t> has ended, so a later <t> at depth 4 is no
                // longer taken as run text.
                inRun = false;
            } else if (inSi && depth == 2) {
                inSi = false;
                DecodeEscapes(text);
                // Rich entries also get a plain slot here, so indices keep matching the order of
                // <si> elements in the part.
                std::uint32_t index = Append(text);
                if (rich)
                    m_richXml.emplace(index, std::string(xml.substr(siBegin, scanner.TokenEnd() - siBegin)));
            }
        } else if (collect) {
            scanner.AppendText(text);
        }
    }
    m_originalCount = Count();
}

std::uint32_t CSharedStrings::Append(std::string_view text)
{
    m_chars.append(text);
    m_offsets.push_back(m_chars.size());
    std::uint32_t index = Count() - 1;
    if (m_indexed)
        m_index.insert(index);
    return index;
}

std::uint32_t CSharedStrings::Intern(std::string_view text)
{
    if (!m_indexed) {
        // Built on the first write only: a load that is only read never pays for it.
        m_index.reserve(Count() * 2);
        // Rich entries are left out: their plain text alone would not write back their runs, so an
        // equal new text must get its own entry.
        for (std::uint32_t i = 0; i < Count(); ++i)
            if (!m_richXml.count(i))
                m_index.insert(i);
        m_indexed = true;
    }
    // The candidate goes in as the next entry, so the set can compare it with the others; it is
    // taken back out when an equal plain entry exists already.
    m_chars.append(text);
    m_offsets.push_back(m_chars.size());
    std::uint32_t candidate = Count() - 1;
    auto found = m_index.find(candidate);
    if (found != m_index.end()) {
        // Example: with m_chars "ab" and offsets [0, 2], interning "ab" gives "abab" and [0, 2,
        // 4]; entry 0 matches, so offset 4 is dropped and m_chars is cut back to length 2.
        m_offsets.pop_back();
        m_chars.resize(m_offsets.back());
        return *found;
    }
    m_index.insert(candidate);
    return candidate;
}

void CSharedStrings::AppendEntry(std::string& out, std::string_view text) const
{
    out += '<';
    out += m_prefix;
    out += "si><";
    out += m_prefix;
    // Names carry the root's prefix, so a part loaded as x:sst gets <x:si><x:t>;
    // xml:space="preserve" is added when NeedsPreserve asks for it.
    out += NeedsPreserve(text) ? "t xml:space=\"preserve\">" : "t>";
    AppendEscapedText(out, text);
    out += "</";
    out += m_prefix;
    out += "t></";
    out += m_prefix;
    out += "si>";
}

std::string CSharedStrings::Write(const std::vector<std::uint32_t>& added) const
{
    std::string out;
    // The size guess is the text, plus about 20 bytes of tags per entry, plus 256 for the
    // declaration and the root.
    out.reserve(m_chars.size() + (m_originalCount + added.size()) * 20 + 256);
    const std::string total = std::to_string(m_originalCount + added.size());
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<";
    out += m_prefix;
    out += "sst";
    if (m_rootNamespaces.empty())
        out += std::string(" xmlns=\"") + kMainNamespace + "\"";
    else
        out += m_rootNamespaces;
    out += " count=\"" + total + "\" uniqueCount=\"" + total + "\">";
    for (std::uint32_t i = 0; i < m_originalCount; ++i) {
        auto rich = m_richXml.find(i);
        if (rich != m_richXml.end())
            out += rich->second;
        else
            AppendEntry(out, Text(i));
    }
    // Added entries follow in the order given; cells find a shared string by its position, so this
    // order must match the indices the cells hold.
    for (std::uint32_t index : added)
        AppendEntry(out, Text(index));
    out += "</";
    out += m_prefix;
    out += "sst>";
    return out;
}

} // namespace detail
