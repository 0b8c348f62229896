/**
 * @file columnmap.h
 * @brief Static column maps: which rowset ordinal goes into which member, in which type.
 *
 * An accessor class is a plain class with one member per bound column and a column map:
 * @code
 * class CPriceAccessor
 * {
 * public:
 *     std::int32_t m_IdPrezzo;
 *     char16_t m_CodInterno[256];
 *     BEGIN_COLUMN_MAP(CPriceAccessor)
 *         COLUMN_ENTRY_TYPE_SIZE(1, DBTYPE_I4, 0, m_IdPrezzo)
 *         COLUMN_ENTRY_TYPE_SIZE(2, DBTYPE_WSTR, 256, m_CodInterno)
 *     END_COLUMN_MAP()
 * };
 * @endcode
 * Before each row is fetched every bound number is zero-filled and every text made empty, so a
 * NULL column reads as 0, 0.0 or the empty text and never keeps the value of the row before; a
 * text is written with its terminator, and what follows the terminator in its buffer is left as
 * it was (as an OLE DB provider leaves it). A DBTYPE_WSTR
 * width counts characters with the terminator: a width of 100 holds 99 characters, and a longer
 * value is cut (never in the middle of a surrogate pair) with the status DBSTATUS_S_TRUNCATED.
 */
#pragma once

#include <cstddef>
#include <span>

#include "db/oledbtypes.h"

/// One entry of a static column map.
struct DBBinding
{
    /// Marks an entry without status member.
    static constexpr std::size_t kNoStatus = static_cast<std::size_t>(-1);

    DBORDINAL ordinal = 0;                ///< 1-based column of the rowset
    DBTYPE type = DBTYPE_EMPTY;           ///< the member's type
    std::size_t width = 0;                ///< DBTYPE_WSTR: characters with the terminator; else unused
    std::size_t valueOffset = 0;          ///< offset of the member in the accessor class
    std::size_t valueSize = 0;            ///< size of the member in bytes
    std::size_t statusOffset = kNoStatus; ///< offset of the DBSTATUS member, or kNoStatus
};

/// Opens a column map inside an accessor class.
#define BEGIN_COLUMN_MAP(accessorClass)                                                                                \
    using ColumnMapClass_ = accessorClass;                                                                             \
    static std::span<const DBBinding> GetColumnMap()                                                                   \
    {                                                                                                                  \
        static const DBBinding s_bindings[] = {

/// Binds @p ordinal in @p type (width @p size for DBTYPE_WSTR) to @p member.
#define COLUMN_ENTRY_TYPE_SIZE(ordinal, type, size, member)                                                            \
    DBBinding{ordinal,                                                                                                 \
              type,                                                                                                    \
              size,                                                                                                    \
              offsetof(ColumnMapClass_, member),                                                                       \
              sizeof(ColumnMapClass_::member),                                                                         \
              DBBinding::kNoStatus},

/// As COLUMN_ENTRY_TYPE_SIZE, also writing the column's DBSTATUS into @p status.
#define COLUMN_ENTRY_TYPE_SIZE_STATUS(ordinal, type, size, member, status)                                             \
    DBBinding{ordinal,                                                                                                 \
              type,                                                                                                    \
              size,                                                                                                    \
              offsetof(ColumnMapClass_, member),                                                                       \
              sizeof(ColumnMapClass_::member),                                                                         \
              offsetof(ColumnMapClass_, status)},

/// Closes a column map.
#define END_COLUMN_MAP()                                                                                               \
    }                                                                                                                  \
    ;                                                                                                                  \
    return s_bindings;                                                                                                 \
    }
