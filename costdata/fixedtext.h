/**
 * @file fixedtext.h
 * @brief Fixed-capacity UTF-16 text, the type of every text field of the cost records.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include <wx/string.h>

#include "core/simdtext.h"
#include "core/utf16.h"

/**
 * @brief A UTF-16 string stored inside the object in @p N code units, the terminator included,
 *        so it holds at most N - 1 code units.
 *
 * Every assignment cuts the source to fit and always terminates; the unused tail is zero, so two
 * equal texts are equal byte for byte. A cut never leaves half of a surrogate pair at the end.
 * Trivially copyable: a record made of these can be moved byte for byte.
 *
 * @tparam N capacity in UTF-16 code units, terminator included (at least 1)
 */
template <std::size_t N>
class CFixedText
{
    static_assert(N >= 1, "room for the terminator is needed");

public:
    /// Capacity in code units, the terminator included.
    static constexpr std::size_t kCapacity = N;
    /// The most code units the text can hold.
    static constexpr std::size_t kMaxLength = N - 1;

    /// @brief The empty text.
    CFixedText() noexcept : m_text{} {}
    /// @brief From a wxString, cut to fit.
    CFixedText(const wxString& text) : m_text{} { *this = text; }
    /// @brief From a terminated UTF-16 string (nullptr is empty), cut to fit.
    CFixedText(const char16_t* text) noexcept : m_text{} { Assign(text); }
    /// @brief From a text of another capacity, cut to fit.
    template <std::size_t M>
    CFixedText(const CFixedText<M>& other) noexcept : m_text{}
    {
        Assign(other.c_str());
    }

    CFixedText(const CFixedText&) = default;
    CFixedText& operator=(const CFixedText&) = default;

    /// @brief Replaces the text with a wxString, cut to fit.
    CFixedText& operator=(const wxString& text)
    {
        ZeroFrom(StringToUtf16(text, m_text, kMaxLength));
        return *this;
    }
    /// @brief Replaces the text with a terminated UTF-16 string, cut to fit.
    CFixedText& operator=(const char16_t* text) noexcept
    {
        Assign(text);
        return *this;
    }
    /// @brief Replaces the text with one of another capacity, cut to fit.
    template <std::size_t M>
    CFixedText& operator=(const CFixedText<M>& other) noexcept
    {
        Assign(other.c_str());
        return *this;
    }

    /**
     * @brief Replaces the text with at most @p maxLength code units of @p text (and never more
     *        than fit).
     * @param[in] text a terminated UTF-16 string; nullptr is the empty text
     * @param[in] maxLength the most code units to keep
     */
    void Assign(const char16_t* text, std::size_t maxLength = kMaxLength) noexcept
    {
        if (text == nullptr)
            ZeroFrom(0);
        else
            AssignUnits(text, std::char_traits<char16_t>::length(text), maxLength);
    }

    /**
     * @brief Replaces the text with at most @p maxLength of the first @p length units of
     *        @p units (and never more than fit), for a caller that knows the source's length.
     * @param[in] units the source; no zero unit among its first @p length (it may be this text)
     * @param[in] length the source's length in units
     * @param[in] maxLength the most code units to keep
     */
    void AssignUnits(const char16_t* units, std::size_t length, std::size_t maxLength = kMaxLength) noexcept
    {
        const std::size_t limit = maxLength < kMaxLength ? maxLength : kMaxLength;
        std::size_t n = length < limit ? length : limit;
        // A cut never keeps the first half of a pair without its second half.
        if (n < length && n > 0 && IsHighSurrogate(units[n - 1]))
            --n;
        // The source may be this very buffer.
        std::memmove(m_text, units, n * sizeof(char16_t));
        ZeroFrom(n);
    }

    /**
     * @brief Fills an empty text (every unit zero, as in a new record) with a UTF-8 text, cut to
     *        @p maxLength and to fit as Assign cuts: the text that decoding into a buffer and
     *        Assign give.
     * @param[in] utf8 the text (an invalid sequence becomes U+FFFD, as everywhere)
     * @param[in] maxLength the most code units to keep
     */
    void FillEmptyFromUtf8(std::string_view utf8, std::size_t maxLength = kMaxLength) noexcept
    {
        // The decoder writes the units up to the text's end or its first zero byte and a
        // terminator; the tail after them is already zero.
        Utf8ToUtf16(utf8, m_text, (maxLength < kMaxLength ? maxLength : kMaxLength) + 1);
    }

    /// @brief Makes the text empty.
    void Clear() noexcept
    {
        ZeroFrom(0);
    }

    /// @return the length in code units
    std::size_t Length() const noexcept
    {
        std::size_t n = 0;
        while (m_text[n] != 0)
            ++n;
        return n;
    }
    /// @return true for the empty text
    bool IsEmpty() const noexcept
    {
        return m_text[0] == 0;
    }
    /// @return the terminated text
    const char16_t* c_str() const noexcept
    {
        return m_text;
    }

    /// @return the text as a wxString (a lone surrogate becomes U+FFFD)
    wxString ToString() const
    {
        return Utf16ToString(std::u16string_view(m_text, Length()));
    }

    /// @brief Compares the texts (not the capacities).
    template <std::size_t M>
    bool operator==(const CFixedText<M>& other) const noexcept
    {
        const char16_t* a = m_text;
        const char16_t* b = other.c_str();
        while (*a != 0 && *a == *b)
            ++a, ++b;
        return *a == *b;
    }
    /// @brief Compares with a wxString.
    bool operator==(const wxString& other) const
    {
        return ToString() == other;
    }

private:
    void ZeroFrom(std::size_t n) noexcept
    {
        vh::core::ClearUnitsFrom(m_text, n, N);
    }

    char16_t m_text[N]; ///< the text, terminated, zero after the terminator
};
