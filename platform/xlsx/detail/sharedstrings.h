/**
 * @file sharedstrings.h
 * @brief The shared-strings part, and the book's pool of cell texts.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

namespace vh::xlsx::detail
{

/// The most entries a loaded shared-strings part may hold.
constexpr std::uint32_t kMaxSharedStrings = 8'000'000;

/**
 * @brief Every text of the book's cells, indexed from 0; the first OriginalCount() are the
 *        loaded shared strings, in their order, so other sheets' references to them stay valid.
 *
 * Texts are UTF-8, escapes decoded. Entries with formatting runs keep their XML and are written
 * back as loaded. Owned by the book; one thread.
 */
class CSharedStrings
{
public:
    CSharedStrings() = default;
    CSharedStrings(const CSharedStrings&) = delete;
    CSharedStrings& operator=(const CSharedStrings&) = delete;

    /**
     * @brief Reads a shared-strings part, replacing the pool.
     * @throw CXlsxException MalformedXml
     */
    void Load(std::string_view xml, const std::string& partName);

    /// @return the number of texts in the pool
    std::uint32_t Count() const { return static_cast<std::uint32_t>(m_offsets.size() - 1); }
    /// @return the number of texts that came from the loaded part
    std::uint32_t OriginalCount() const { return m_originalCount; }
    /// @return text @p index
    std::string_view Text(std::uint32_t index) const
    {
        return std::string_view(m_chars).substr(m_offsets[index], m_offsets[index + 1] - m_offsets[index]);
    }

    /// @return the index of a new entry holding @p text (no de-duplication)
    std::uint32_t Append(std::string_view text);

    /// @return the index of a plain entry holding @p text, made when there is none yet
    std::uint32_t Intern(std::string_view text);
    /// @return the index of a plain entry holding @p text in UTF-8 (see Intern)
    std::uint32_t Intern(const wxString& text);

    /**
     * @brief The part's XML: the loaded entries, then the pool entries @p added in that order.
     * @param[in] added pool indices of the new entries to write
     */
    std::string Write(const std::vector<std::uint32_t>& added) const;

private:
    void AppendEntry(std::string& out, std::string_view text) const;
    /// Makes room for the entry count a part declares, never more than its size allows.
    void ReserveEntries(std::string_view declared, std::size_t partBytes);
    void BuildIndex();
    std::uint32_t InternCandidate();

    std::string m_chars;                   // all texts, back to back
    std::vector<std::size_t> m_offsets{0}; // text i is m_chars[offsets[i], offsets[i+1])
    std::uint32_t m_originalCount = 0;
    std::unordered_map<std::uint32_t, std::string> m_richXml; // loaded <si> with runs, as written
    std::string m_rootNamespaces;                             // xmlns attributes of the loaded root
    std::string m_prefix;                                     // element prefix of the loaded part ("x:")
    // De-duplication index: open addressing, each slot the text's hash and 1 + its pool index
    // (0 = free); built on the first write only, so a book that is only read never pays for it.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_slots;
    std::size_t m_used = 0;
    bool m_indexed = false;

    void Insert(std::uint32_t hash, std::uint32_t index);
};

} // namespace vh::xlsx::detail
