/*
 * Holds the book's cell texts as one character buffer with an offset table, loads them from a
 * shared-strings part and writes the part back. Load scans the XML with CXmlScanner and gathers
 * the character data of each <si>: either its <t>, or the <t> inside each <r> run. Entries that
 * have runs or other children also keep their raw XML in m_richXml. Append adds entries without
 * checking for repeats, while Intern looks texts up in an open-addressing hash index. That index
 * is built on the first Intern call and from then on kept current by Append. Write emits the
 * loaded entries in their original order, rich ones as loaded, and then the pool indices it is
 * given.
 */
#include "xlsx/detail/sharedstrings.h"

#include <algorithm>
#include <charconv>

#include "core/hugepages.h"
#include "xlsx/xlsxerror.h"
#include "xlsx/detail/xmlscanner.h"
#include "xlsx/detail/xmltext.h"

namespace vh::xlsx::detail
{

namespace
{
constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
/// The shortest entry, "<si/>": no part holds more entries than its size over this.
constexpr std::size_t kMinEntryBytes = 5;
} // namespace

void CSharedStrings::ReserveEntries(std::string_view declared, std::size_t partBytes)
{
    // The declared count is only a hint: a wrong one costs room or growth, never correctness.
    std::size_t count = 0;
    const auto [end, ec] = std::from_chars(declared.data(), declared.data() + declared.size(), count);
    // Only a whole unsigned decimal is accepted: a sign, a stray character or overflow leaves the
    // hint unused and nothing is reserved.
    if (ec != std::errc() || end != declared.data() + declared.size())
        return;
    // For example, a declared count of 1,000,000 in a 1,000-byte part reserves min(1000000, 200) +
    // 1 = 201 offsets, the extra one for the leading 0 offset.
    m_offsets.reserve(std::min(count, partBytes / kMinEntryBytes) + 1);
}

void CSharedStrings::Load(std::string_view xml, const std::string& partName)
{
    m_chars.clear();
    // A single 0 offset is the empty pool that Count() and Text() expect; every member is reset so
    // a second Load fully replaces the first.
    m_offsets.assign(1, 0);
    m_richXml.clear();
    m_slots.clear();
    m_used = 0;
    m_indexed = false;
    m_rootNamespaces.clear();
    m_prefix.clear();

    // The texts are never longer than the part; room for all of them at once saves copying
    // megabytes into fresh memory again and again as they grow.
    m_chars.reserve(xml.size());
    vh::core::AdviseHugePages(m_chars.data(), m_chars.capacity());

    CXmlScanner scanner(xml, partName);
    std::string text;
    size_t siBegin = 0;
    bool inSi = false, inRun = false, rich = false, collect = false;
    for (auto token = scanner.Next(); token != CXmlScanner::Token::End; token = scanner.Next())
    {
        if (token == CXmlScanner::Token::StartElement)
        {
            const size_t depth = scanner.Depth();
            auto name = scanner.LocalName();
            if (depth == 1)
            {
                if (name != "sst")
                    scanner.Fail("the root is not <sst>");
                // The prefix (such as "x:") is kept so that Write spells every element the way the
                // loaded part did.
                m_prefix = std::string(scanner.Prefix());
                for (const auto& a : scanner.Attributes())
                {
                    // Namespace declarations are copied with their original quote character so
                    // that Write can put them back on its root unchanged.
                    if (a.qname.starts_with("xmlns"))
                        m_rootNamespaces += " " + std::string(a.qname) + "=" + a.quote + std::string(a.raw) + a.quote;
                    else if (a.qname == "uniqueCount")
                        ReserveEntries(a.raw, xml.size());
                }
            }
            else if (depth == 2 && name == "si")
            {
                inSi = true;
                rich = false;
                text.clear();
                // The start of the <si> start tag, so a rich entry's XML can be cut from here to
                // the end of its end tag.
                siBegin = scanner.TokenBegin();
            }
            else if (inSi && depth == 3)
            {
                if (name == "t")
                {
                    collect = true;
                }
                else
                {
                    // Runs and phonetic hints: the entry is written back as loaded.
                    rich = true;
                    // Only <r> children have their <t> collected; the <t> inside a phonetic hint
                    // is at depth 4 with inRun false, so it is left out of the plain text.
                    inRun = name == "r";
                }
            }
            else if (inRun && depth == 4 && name == "t")
            {
                collect = true;
            }
        }
        else if (token == CXmlScanner::Token::EndElement)
        {
            // The scanner reports the depth after leaving the element, so one is added back; for
            // example, </si> reports 1 and is handled as depth 2.
            const size_t depth = scanner.Depth() + 1; // the depth of the element that ends
            if (collect && (depth == 3 || depth == 4))
            {
                collect = false;
            }
            else if (depth == 3)
            {
                inRun = false;
            }
            else if (inSi && depth == 2)
            {
                inSi = false;
                // The limit is checked before appending, so the pool never grows past
                // kMaxSharedStrings loaded entries.
                if (Count() >= kMaxSharedStrings)
                    throw CXlsxException(XlsxError::PartTooLarge, partName + ": too many strings");
                // Escapes are decoded once on the whole entry, after all of its <t> pieces have
                // been joined.
                DecodeEscapes(text);
                std::uint32_t index = Append(text);
                // A rich entry still gets its plain text in the pool for reading; its raw XML,
                // keyed by the same index, is what Write emits for it.
                if (rich)
                    m_richXml.emplace(index, std::string(xml.substr(siBegin, scanner.TokenEnd() - siBegin)));
            }
        }
        else if (collect)
        {
            scanner.AppendText(text);
        }
    }
    // Write emits only the first m_originalCount pool texts plus the indices it is given, so texts
    // added later are not written unless passed in.
    m_originalCount = Count();
}

namespace
{

std::uint32_t HashText(std::string_view text)
{
    // FNV-1a: short cell texts, cheap and well spread.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

} // namespace

// The text is closed by a new end offset, and its index is Count() - 1. Once the index exists,
// every appended text is also hashed into it; before that, BuildIndex picks them up.
std::uint32_t CSharedStrings::Append(std::string_view text)
{
    m_chars.append(text);
    m_offsets.push_back(m_chars.size());
    std::uint32_t index = Count() - 1;
    if (m_indexed)
        Insert(HashText(text), index);
    return index;
}

void CSharedStrings::Insert(std::uint32_t hash, std::uint32_t index)
{
    // The table grows before it passes half full: with 1024 slots, the 513th insert sees (512 + 1)
    // * 2 = 1026 > 1024 and doubles it. Entries are reinserted with their stored hashes, so no
    // text is hashed again.
    if ((m_used + 1) * 2 > m_slots.size())
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> old(std::max<size_t>(1024, m_slots.size() * 2));
        old.swap(m_slots);
        m_used = 0;
        for (const auto& slot : old)
            if (slot.second)
                Insert(slot.first, slot.second - 1);
    }
    // The mask requires a power-of-two size, which both the 1024 minimum and the doubling keep.
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    while (m_slots[at].second)
        at = (at + 1) & mask;
    // The index is stored plus one, so 0 in the second field means the slot is free.
    m_slots[at] = {hash, index + 1};
    ++m_used;
}

void CSharedStrings::BuildIndex()
{
    m_indexed = true;
    size_t size = 1024;
    // The size is the smallest power of two, at least 1024, that is ≥ 2 * Count() + 2. For
    // example, 3,000 entries need 6,002 slots and get 8,192.
    while (size < Count() * 2 + 2)
        size *= 2;
    m_slots.assign(size, {0, 0});
    m_used = 0;
    for (std::uint32_t i = 0; i < Count(); ++i)
        if (!m_richXml.count(i))
            Insert(HashText(Text(i)), i);
}

std::uint32_t CSharedStrings::Intern(std::string_view text)
{
    if (!m_indexed)
        BuildIndex();
    // The text is appended as a candidate past the last offset; existing entries keep their
    // ranges, and the candidate is compared in place.
    m_chars.append(text);
    return InternCandidate();
}

std::uint32_t CSharedStrings::Intern(const wxString& text)
{
    if (!m_indexed)
        BuildIndex();
    // The wxString is converted to UTF-8 straight into the buffer, once, then handled like any
    // other candidate.
    AppendUtf8(m_chars, text);
    return InternCandidate();
}

std::uint32_t CSharedStrings::InternCandidate()
{
    // The candidate text stands at the end of m_chars, after the last entry.
    const std::string_view candidate = std::string_view(m_chars).substr(m_offsets.back());
    const std::uint32_t hash = HashText(candidate);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask; m_slots[at].second; at = (at + 1) & mask)
    {
        if (m_slots[at].first == hash && Text(m_slots[at].second - 1) == candidate)
        {
            // A match is found, so the candidate bytes are dropped and the buffer returns to its
            // committed length.
            m_chars.resize(m_offsets.back());
            return m_slots[at].second - 1;
        }
    }
    // No match was found, so the candidate becomes a new entry by closing it with an offset and
    // adding it to the index.
    m_offsets.push_back(m_chars.size());
    const std::uint32_t index = Count() - 1;
    Insert(hash, index);
    return index;
}

void CSharedStrings::AppendEntry(std::string& out, std::string_view text) const
{
    AppendTextElement(out, m_prefix, "si", text);
}

std::string CSharedStrings::Write(const std::vector<std::uint32_t>& added) const
{
    std::string out;
    // The reserve estimates about 20 bytes of markup per entry, plus 256 bytes for the declaration
    // and the root tag.
    out.reserve(m_chars.size() + (m_originalCount + added.size()) * 20 + 256);
    const std::string total = std::to_string(m_originalCount + added.size());
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<";
    out += m_prefix;
    out += "sst";
    // A pool that had no namespace declarations on its loaded root gets the main spreadsheet
    // namespace as its default.
    if (m_rootNamespaces.empty())
        out += std::string(" xmlns=\"") + kMainNamespace + "\"";
    else
        out += m_rootNamespaces;
    // count (all references, other sheets' included) is optional and not known here.
    out += " uniqueCount=\"" + total + "\">";
    for (std::uint32_t i = 0; i < m_originalCount; ++i)
    {
        auto rich = m_richXml.find(i);
        if (rich != m_richXml.end())
            out += rich->second;
        else
            AppendEntry(out, Text(i));
    }
    for (std::uint32_t index : added)
        AppendEntry(out, Text(index));
    out += "</";
    out += m_prefix;
    out += "sst>";
    return out;
}

} // namespace vh::xlsx::detail
