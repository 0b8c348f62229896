/**
 * @file carray.h
 * @brief MFC's growable array, with the growth rule and capacities the cost tables rely on.
 *
 * The record arrays of the cost tables must grow exactly as MFC's `CArray` does: an empty array
 * gets a block of the requested size; a full one grows by the grow-by step or, while that is 0
 * (always, in this program), by one eighth of its size, at least 4 and at most 1,024 elements.
 * Appending one record at a time therefore gives capacities 1, 5, 9, 13, ... up to size 40, then
 * size / 8, and 1,024 from a size of 8,192 on.
 *
 * Elements are relocated when the block grows. An element whose move constructor and destructor
 * are trivial (a byte copy, as for the fixed-size cost records) moves with the block without
 * being copied, in the blocks of hugepages.h (realloc below 256 KiB, above it mappings of their own
 * that grow by moving their page tables). A table of 100 MB therefore neither needs 200 MB while
 * it grows nor pays a page fault per 4 KiB; the new room is requested at once. Other elements
 * are moved one by one by their (non-throwing) move constructor, so an element that owns memory
 * takes it along.
 * New elements are zero-filled and then default-constructed; an element appended by Add or
 * SetAtGrow is then assigned the argument, or, for a type that CArrayAddCopies marks, made as
 * a copy of it in its room by CArrayConstructCopy (the same element, written once instead of
 * three times).
 */
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "core/blockcopy.h"
#include "core/cinvalidargexception.h"
#include "core/cmemoryexception.h"
#include "core/hugepages.h"


/**
 * @brief Marks a type whose appended element CArray may make as a copy of the argument, instead
 *        of default-constructing it and then assigning the argument as MFC does.
 *
 * Specialise it as true only for a type whose copy constructor cannot throw and gives the element
 * that default construction followed by assignment gives, and whose default construction has no
 * effect outside the element (a plain record: its defaults are all overwritten by the assignment).
 */
template <class T>
struct CArrayAddCopies : std::false_type
{
};

/**
 * @brief Makes, in the room of an element that Add appends, the copy of @p source (for a type
 *        that CArrayAddCopies marks).
 *
 * A trivially copyable element is copied as one block by the C library (blockcopy.h); another
 * is made by its copy constructor in zero-filled room.
 */
template <class TYPE>
void CArrayConstructCopy(TYPE* room, const TYPE& source) noexcept
{
    if constexpr (std::is_trivially_copyable_v<TYPE>)
    {
        vh::core::CopyBlock(room, std::addressof(source), sizeof(TYPE));
    }
    else
    {
        vh::core::ClearBlock(room, sizeof(TYPE));
        ::new (static_cast<void*>(room)) TYPE(source);
    }
}

/**
 * @brief Growable array of @p TYPE with MFC's growth rule.
 *
 * Owns its element block. Not copyable (as in MFC). Not thread-safe: one thread at a time.
 *
 * Exceptions: a negative size or an index outside the array raises CInvalidArgException, a
 * failed allocation CMemoryException. Either way the array keeps its previous block, size and
 * capacity.
 *
 * @tparam TYPE the element; default-constructible and nothrow-move-constructible
 * @tparam ARG_TYPE how elements are passed in (MFC's second parameter; `const TYPE&` here)
 */
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray
{
    static_assert(std::is_default_constructible_v<TYPE>, "elements must be default-constructible");
    static_assert(std::is_nothrow_move_constructible_v<TYPE>, "growth must not be able to fail half-way");

public:
    /// @brief Makes an empty array: no block, size, capacity and grow-by 0.
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    /// @brief Destroys the elements and releases the block.
    ~CArray() { RemoveAll(); }

    /// @return the number of elements in use
    std::ptrdiff_t GetSize() const noexcept { return m_nSize; }
    /// @return the number of elements in use (same as GetSize)
    std::ptrdiff_t GetCount() const noexcept { return m_nSize; }
    /// @return true when the array holds no element
    bool IsEmpty() const noexcept { return m_nSize == 0; }
    /// @return the highest valid index, size - 1 (-1 when empty)
    std::ptrdiff_t GetUpperBound() const noexcept { return m_nSize - 1; }
    /**
     * @brief The number of elements the current block has room for.
     *
     * Not part of MFC's interface; it makes the growth rule observable to tests and benchmarks.
     * @return the capacity (0 exactly when there is no block)
     */
    std::ptrdiff_t GetCapacity() const noexcept { return m_nMaxSize; }
    /// @return the block, or nullptr when the array has none
    const TYPE* GetData() const noexcept { return m_pData; }
    /// @return the block, or nullptr when the array has none
    TYPE* GetData() noexcept { return m_pData; }

    /**
     * @brief The element at an index, for reading.
     * @throw CInvalidArgException when @p nIndex is not in [0, size)
     */
    const TYPE& GetAt(std::ptrdiff_t nIndex) const { return m_pData[CheckedIndex(nIndex)]; }
    /**
     * @brief The element at an index, for writing in place.
     * @throw CInvalidArgException when @p nIndex is not in [0, size)
     */
    TYPE& ElementAt(std::ptrdiff_t nIndex) { return m_pData[CheckedIndex(nIndex)]; }
    /// @brief Same as GetAt. @throw CInvalidArgException when @p nIndex is out of range
    const TYPE& operator[](std::ptrdiff_t nIndex) const { return GetAt(nIndex); }
    /// @brief Same as ElementAt. @throw CInvalidArgException when @p nIndex is out of range
    TYPE& operator[](std::ptrdiff_t nIndex) { return ElementAt(nIndex); }

    /**
     * @brief Copies a record over the element at an index.
     * @throw CInvalidArgException when @p nIndex is out of range
     */
    void SetAt(std::ptrdiff_t nIndex, ARG_TYPE newElement) { ElementAt(nIndex) = newElement; }

    /**
     * @brief Makes the size @p nNewSize.
     *
     * 0 destroys every element and releases the block. Growing within the capacity constructs
     * the new elements; shrinking destroys the elements past the new size and keeps the block.
     * Growing past the capacity allocates a block of capacity + step (or exactly @p nNewSize
     * when that is larger) and relocates the elements into it.
     * @param[in] nNewSize the new size
     * @param[in] nGrowBy a new grow-by step; -1 (the default) keeps the current one
     * @throw CInvalidArgException when @p nNewSize is negative or the capacity would overflow
     * @throw CMemoryException when the block cannot be allocated
     */
    void SetSize(std::ptrdiff_t nNewSize, std::ptrdiff_t nGrowBy = -1);

    /// @brief Destroys every element and releases the block (SetSize(0)).
    void RemoveAll() noexcept;

    /**
     * @brief Copies a record into element @p nIndex, first growing the array to @p nIndex + 1
     *        when the index is not below the size.
     * @throw CInvalidArgException when @p nIndex is negative
     * @throw CMemoryException when the block cannot be allocated
     */
    void SetAtGrow(std::ptrdiff_t nIndex, ARG_TYPE newElement);

    /**
     * @brief Appends a copy of a record.
     * @return the index of the new element (the size before the call)
     * @throw CMemoryException when the block cannot be allocated
     */
    std::ptrdiff_t Add(ARG_TYPE newElement)
    {
        const std::ptrdiff_t nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }

private:
    /// Smallest heuristic growth step, in elements.
    static constexpr std::ptrdiff_t kMinGrowStep = 4;
    /// Largest heuristic growth step, in elements.
    static constexpr std::ptrdiff_t kMaxGrowStep = 1024;
    /// Appended elements from this size on have the room after the next prefetched.
    static constexpr std::size_t kPrefetchedElementBytes = 512;
    static constexpr std::size_t kCacheLineBytes = 64;

    std::ptrdiff_t CheckedIndex(std::ptrdiff_t nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nSize)
            throw CInvalidArgException("array index out of range");
        return nIndex;
    }

    /// Elements that a byte copy moves and that need no destruction after it.
    static constexpr bool kByteRelocatable =
        std::is_trivially_move_constructible_v<TYPE> && std::is_trivially_destructible_v<TYPE>;
    /// Growth in place (realloc or remap) may only be taken when nothing can throw once the block has moved.
    static constexpr bool kGrowInPlace = kByteRelocatable && std::is_nothrow_default_constructible_v<TYPE>;
    /// An appended element is made as a copy of the argument (see CArrayAddCopies).
    static constexpr bool kAddByCopy =
        kGrowInPlace && CArrayAddCopies<TYPE>::value && std::is_nothrow_copy_constructible_v<TYPE>;

    static std::size_t BlockBytes(std::ptrdiff_t nCount);
    static TYPE* Allocate(std::ptrdiff_t nCount, std::size_t& nMappedBytes);
    static void Release(TYPE* pBlock, std::size_t nMappedBytes) noexcept
    {
        vh::core::ReleaseArrayBlock(static_cast<void*>(pBlock), nMappedBytes);
    }
    /// Zero-fills and default-constructs [first, last); on a throw destroys what it made.
    static void ConstructRange(TYPE* pFirst, TYPE* pLast);
    /// The capacity after growing a full block for @p nNewSize elements (MFC's step rule).
    std::ptrdiff_t GrownCapacity(std::ptrdiff_t nNewSize) const;
    /// Grows the block in place (realloc or remap) to @p nNewMax; the elements stay as they are.
    void GrowBlockInPlace(std::ptrdiff_t nNewMax);
    /// Appends a copy of @p newElement, growing the block exactly as SetSize would (kAddByCopy only).
    void AppendCopy(const TYPE& newElement);
    static void DestroyRange(TYPE* pFirst, TYPE* pLast) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<TYPE>)
            for (; pFirst != pLast; ++pFirst)
                pFirst->~TYPE();
    }

    TYPE* m_pData = nullptr;        ///< the element block, nullptr exactly when capacity is 0
    std::ptrdiff_t m_nSize = 0;     ///< elements in use
    std::ptrdiff_t m_nMaxSize = 0;  ///< capacity of the block
    std::ptrdiff_t m_nGrowBy = 0;   ///< fixed growth step; 0 selects the heuristic
    std::size_t m_nMappedBytes = 0; ///< size of the block's own mapping; 0 for a malloc block
};

template <class TYPE, class ARG_TYPE>
std::size_t CArray<TYPE, ARG_TYPE>::BlockBytes(std::ptrdiff_t nCount)
{
    if (nCount <= 0 || static_cast<std::size_t>(nCount) > std::numeric_limits<std::ptrdiff_t>::max() / sizeof(TYPE))
        throw CMemoryException("array block too large");
    return static_cast<std::size_t>(nCount) * sizeof(TYPE);
}

template <class TYPE, class ARG_TYPE>
TYPE* CArray<TYPE, ARG_TYPE>::Allocate(std::ptrdiff_t nCount, std::size_t& nMappedBytes)
{
    static_assert(alignof(TYPE) <= alignof(std::max_align_t), "malloc must align the elements");
    void* p = vh::core::AllocateArrayBlock(BlockBytes(nCount), nMappedBytes);
    if (p == nullptr)
        throw CMemoryException("array block could not be allocated");
    return static_cast<TYPE*>(p);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::ConstructRange(TYPE* pFirst, TYPE* pLast)
{
    if (pFirst == pLast)
        return;
    std::memset(static_cast<void*>(pFirst), 0, static_cast<std::size_t>(pLast - pFirst) * sizeof(TYPE));
    TYPE* p = pFirst;
    try
    {
        for (; p != pLast; ++p)
            ::new (static_cast<void*>(p)) TYPE;
    }
    catch (...)
    {
        DestroyRange(pFirst, p);
        throw;
    }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAll() noexcept
{
    if (m_pData != nullptr)
    {
        DestroyRange(m_pData, m_pData + m_nSize);
        Release(m_pData, m_nMappedBytes);
        m_pData = nullptr;
    }
    m_nSize = m_nMaxSize = 0;
    m_nMappedBytes = 0;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(std::ptrdiff_t nNewSize, std::ptrdiff_t nGrowBy)
{
    if (nNewSize < 0)
        throw CInvalidArgException("negative array size");
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;

    if (nNewSize == 0)
    {
        RemoveAll();
        return;
    }
    if (m_pData == nullptr)
    {
        const std::ptrdiff_t nAlloc = nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy;
        std::size_t nMapped = 0;
        TYPE* pNew = Allocate(nAlloc, nMapped);
        try
        {
            ConstructRange(pNew, pNew + nNewSize);
        }
        catch (...)
        {
            Release(pNew, nMapped);
            throw;
        }
        m_pData = pNew;
        m_nMappedBytes = nMapped;
        m_nSize = nNewSize;
        m_nMaxSize = nAlloc;
        return;
    }
    if (nNewSize <= m_nMaxSize)
    {
        if (nNewSize > m_nSize)
            ConstructRange(m_pData + m_nSize, m_pData + nNewSize);
        else
            DestroyRange(m_pData + nNewSize, m_pData + m_nSize);
        m_nSize = nNewSize;
        return;
    }

    const std::ptrdiff_t nNewMax = GrownCapacity(nNewSize);

    if constexpr (kGrowInPlace)
    {
        GrowBlockInPlace(nNewMax);
        ConstructRange(m_pData + m_nSize, m_pData + nNewSize); // cannot throw
        m_nSize = nNewSize;
        return;
    }
    std::size_t nMapped = 0;
    TYPE* pNew = Allocate(nNewMax, nMapped);
    // The new elements are made before anything moves, so a throwing constructor leaves the
    // array as it was.
    try
    {
        ConstructRange(pNew + m_nSize, pNew + nNewSize);
    }
    catch (...)
    {
        Release(pNew, nMapped);
        throw;
    }
    if constexpr (kByteRelocatable)
    {
        std::memcpy(static_cast<void*>(pNew), static_cast<const void*>(m_pData),
                    static_cast<std::size_t>(m_nSize) * sizeof(TYPE));
    }
    else
    {
        for (std::ptrdiff_t i = 0; i < m_nSize; ++i)
        {
            ::new (static_cast<void*>(pNew + i)) TYPE(std::move(m_pData[i]));
            m_pData[i].~TYPE();
        }
    }
    Release(m_pData, m_nMappedBytes);
    m_pData = pNew;
    m_nMappedBytes = nMapped;
    m_nSize = nNewSize;
    m_nMaxSize = nNewMax;
}

template <class TYPE, class ARG_TYPE>
std::ptrdiff_t CArray<TYPE, ARG_TYPE>::GrownCapacity(std::ptrdiff_t nNewSize) const
{
    std::ptrdiff_t nStep = m_nGrowBy;
    if (nStep == 0)
    {
        nStep = m_nSize / 8;
        nStep = nStep < kMinGrowStep ? kMinGrowStep : (nStep > kMaxGrowStep ? kMaxGrowStep : nStep);
    }
    if (m_nMaxSize > std::numeric_limits<std::ptrdiff_t>::max() - nStep)
        throw CInvalidArgException("array capacity overflow");
    return nNewSize < m_nMaxSize + nStep ? m_nMaxSize + nStep : nNewSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::GrowBlockInPlace(std::ptrdiff_t nNewMax)
{
    std::size_t nMapped = m_nMappedBytes;
    void* p = vh::core::GrowArrayBlock(
        static_cast<void*>(m_pData), static_cast<std::size_t>(m_nSize) * sizeof(TYPE), BlockBytes(nNewMax), nMapped);
    if (p == nullptr)
        throw CMemoryException("array block could not be allocated");
    m_pData = static_cast<TYPE*>(p);
    m_nMappedBytes = nMapped;
    vh::core::PrefaultForWriting(m_pData + m_nMaxSize,
                                         static_cast<std::size_t>(nNewMax - m_nMaxSize) * sizeof(TYPE));
    m_nMaxSize = nNewMax;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::AppendCopy(const TYPE& newElement)
{
    const std::ptrdiff_t nNewSize = m_nSize + 1;
    if (m_pData == nullptr)
    {
        const std::ptrdiff_t nAlloc = nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy;
        std::size_t nMapped = 0;
        m_pData = Allocate(nAlloc, nMapped);
        m_nMappedBytes = nMapped;
        m_nMaxSize = nAlloc;
    }
    else if (nNewSize > m_nMaxSize)
    {
        GrowBlockInPlace(GrownCapacity(nNewSize));
    }
    CArrayConstructCopy(m_pData + m_nSize, newElement); // cannot throw
    if constexpr (sizeof(TYPE) >= kPrefetchedElementBytes)
    {
        // A table load appends wide records one after another into room not yet cached: the
        // room of the element after the next is asked for now, so that its lines are there
        // when it is written instead of each being waited for then.
        if (nNewSize + 2 <= m_nMaxSize)
        {
            const auto* ahead = reinterpret_cast<const unsigned char*>(m_pData + nNewSize + 1);
            for (std::size_t at = 0; at < sizeof(TYPE); at += kCacheLineBytes)
                __builtin_prefetch(ahead + at, 1, 3);
        }
    }
    m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(std::ptrdiff_t nIndex, ARG_TYPE newElement)
{
    if (nIndex < 0)
        throw CInvalidArgException("negative array index");
    if (nIndex < m_nSize)
    {
        m_pData[nIndex] = newElement;
        return;
    }
    // The argument may be one of our own elements, which growth would move away: take a copy
    // while it is still where the caller said.
    const TYPE* pArg = std::addressof(static_cast<const TYPE&>(newElement));
    const bool bAliased = m_pData != nullptr && std::less_equal<const TYPE*>()(m_pData, pArg) &&
                          std::less<const TYPE*>()(pArg, m_pData + m_nSize);
    if (bAliased)
    {
        const TYPE copy(*pArg);
        SetAtGrow(nIndex, copy);
        return;
    }
    if (nIndex == std::numeric_limits<std::ptrdiff_t>::max())
        throw CMemoryException("array block too large");
    if constexpr (kAddByCopy)
    {
        if (nIndex == m_nSize)
        {
            AppendCopy(newElement);
            return;
        }
    }
    const std::ptrdiff_t nOldSize = m_nSize;
    SetSize(nIndex + 1);
    try
    {
        m_pData[nIndex] = newElement;
    }
    catch (...)
    {
        SetSize(nOldSize);
        throw;
    }
}
