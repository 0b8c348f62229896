/**
 * @file costcolumns.h
 * @brief Column lists of the cost tables: one declaration per table, from which its record, its
 *        accessor (members, bindings, query), its row copy, its workbook columns, its UPDATE and
 *        its list cells are all made, so that a new column is one line.
 *
 * A table's list is a macro (`VH_FORI_COLUMNS(COLUMN)`, beside its record) that names every
 * column of the table's query, in query order:
 * @code
 * COLUMN(Name, Kind, "SQL name", workbook column, list column)
 * @endcode
 * - Name: the record's member; the accessor's are m_Name and m_NameStatus.
 * - Kind: Int (int32, DBTYPE_I4), Dbl (double, DBTYPE_R8), Cy (currency in ten-thousandths,
 *   DBTYPE_CY), Date (a COleDateTime read as DBTYPE_DATE), Text(N) (a CFixedText<N> read through
 *   a DBTYPE_WSTR buffer of N units), Text(N, Limit) (kept cut to Limit units), Text(N, Limit,
 *   Width) (read through a buffer of Width units).
 * - SQL name: the column as a statement names it (bracketed where it is a number or a keyword).
 * - workbook and list column: 0-based; -1 where the table's workbook or list does not show it.
 *
 * The record declares its fields with VH_RECORD_COLUMNS and is walked field by field with
 * VisitColumns (query order) or VisitWorkbookColumns (workbook order); the accessor is
 * VH_COST_ACCESSOR. Everything is made at compile time: a row copy is straight-line code, a walk
 * is one call per field, resolved by overload on the field's type.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <type_traits>

#include "core/coledatetime.h"
#include "costdata/fixedtext.h"
#include "db/columnmap.h"
#include "db/oledbtypes.h"
#include "db/rowread.h"
#include "db/rowset.h"

/// Where a column stands: its SQL name, its workbook column and its list column (-1 none).
struct CCostColumn
{
    const char* sql;
    int workbookColumn;
    int listColumn;
};

/// A record's field of one column: the member and where its column stands.
template <class Record, class Field>
struct CCostField
{
    Field Record::*member;
    CCostColumn column;
};
template <class Record, class Field>
CCostField(Field Record::*, CCostColumn) -> CCostField<Record, Field>;

namespace vh::costdata::columns
{
/// A column read straight into a field of the same type.
template <class T, DBTYPE Type>
struct Plain
{
    using Field = T;
    using Buffer = T;
    static constexpr DBTYPE kType = Type;
    static constexpr std::size_t kWidth = 0;
    static void Copy(const Buffer& buffer, Field& field) noexcept { field = buffer; }
    /// Reads the column of the current row as the bound member is read (0 for NULL).
    static void Read(const CRowset& rowset, DBORDINAL ordinal, Field& field)
    {
        Buffer value{};
        vh::db::RowValue(rowset, ordinal, kType, &value);
        field = value;
    }
};

/// An int32 column.
using Int = Plain<std::int32_t, DBTYPE_I4>;
/// A double column.
using Dbl = Plain<double, DBTYPE_R8>;
/// A currency column, in ten-thousandths.
using Cy = Plain<std::int64_t, DBTYPE_CY>;

/// A date column.
struct Date
{
    using Field = COleDateTime;
    using Buffer = DATE;
    static constexpr DBTYPE kType = DBTYPE_DATE;
    static constexpr std::size_t kWidth = 0;
    static void Copy(const Buffer& buffer, Field& field) noexcept { field = COleDateTime(buffer); }
    /// Reads the column of the current row as the bound member is read (0 for NULL).
    static void Read(const CRowset& rowset, DBORDINAL ordinal, Field& field)
    {
        Buffer value{};
        vh::db::RowValue(rowset, ordinal, kType, &value);
        field = COleDateTime(value);
    }
};

/// A text column: a field of N units (terminator included) that keeps at most Limit of them,
/// read through a buffer of Width units.
template <std::size_t N, std::size_t Limit = N - 1, std::size_t Width = N>
struct Text
{
    using Field = CFixedText<N>;
    using Buffer = char16_t[Width];
    static constexpr DBTYPE kType = DBTYPE_WSTR;
    static constexpr std::size_t kWidth = Width;
    static void Copy(const Buffer& buffer, Field& field) noexcept
    {
        field.AssignUnits(buffer, Utf16Length(buffer, Width), Limit);
    }
    /// The most units a read keeps: the buffer's room, the limit and the field's room.
    static constexpr std::size_t kReadLimit = std::min({Width - 1, Limit, N - 1});
    /// Reads the column of the current row straight into the field, which must be empty: the
    /// text that reading the buffer and Copy give.
    static void Read(const CRowset& rowset, DBORDINAL ordinal, Field& field) noexcept
    {
        field.FillEmptyFromUtf8(vh::db::RowText(rowset, ordinal), kReadLimit);
    }
};
} // namespace vh::costdata::columns

namespace vh::costdata::detail
{
/// Numbers the bindings of a column map 1, 2, ... in their order.
template <std::size_t Count>
constexpr std::array<DBBinding, Count> Numbered(std::array<DBBinding, Count> bindings)
{
    for (std::size_t i = 0; i < Count; ++i)
        bindings[i].ordinal = i + 1;
    return bindings;
}

/// A query text made at compile time.
template <std::size_t N>
struct CQueryText
{
    wchar_t text[N];
};

constexpr std::size_t TextLength(const char* text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

/// Units (terminator included) of "SELECT a, b FROM [table]".
template <std::size_t Count>
constexpr std::size_t SelectLength(const char* const (&names)[Count], const char* table)
{
    std::size_t n = TextLength("SELECT ") + TextLength(" FROM [") + TextLength(table) + TextLength("]") + 1;
    for (std::size_t i = 0; i < Count; ++i)
        n += TextLength(names[i]) + (i > 0 ? 2 : 0);
    return n;
}

/// "SELECT a, b FROM [table]" of ASCII names.
template <std::size_t N, std::size_t Count>
constexpr CQueryText<N> SelectText(const char* const (&names)[Count], const char* table)
{
    CQueryText<N> query{};
    std::size_t at = 0;
    const auto append = [&](const char* text) {
        for (std::size_t i = 0; text[i] != 0; ++i)
            query.text[at++] = static_cast<wchar_t>(text[i]);
    };
    append("SELECT ");
    for (std::size_t i = 0; i < Count; ++i)
    {
        if (i > 0)
            append(", ");
        append(names[i]);
    }
    append(" FROM [");
    append(table);
    append("]");
    query.text[at] = 0;
    return query;
}
} // namespace vh::costdata::detail

/// @cond
#define VH_COLUMN_KIND_Int vh::costdata::columns::Int
#define VH_COLUMN_KIND_Dbl vh::costdata::columns::Dbl
#define VH_COLUMN_KIND_Cy vh::costdata::columns::Cy
#define VH_COLUMN_KIND_Date vh::costdata::columns::Date
#define VH_COLUMN_KIND_Text(...) vh::costdata::columns::Text<__VA_ARGS__>

#define VH_RECORD_FIELD_(NAME, KIND, SQL, BOOK, LIST) VH_COLUMN_KIND_##KIND::Field NAME{};
#define VH_RECORD_COLUMN_(NAME, KIND, SQL, BOOK, LIST) CCostField{&ColumnRecord_::NAME, CCostColumn{SQL, BOOK, LIST}},
#define VH_ACCESSOR_BUFFER_(NAME, KIND, SQL, BOOK, LIST) VH_COLUMN_KIND_##KIND::Buffer m_##NAME;
#define VH_ACCESSOR_STATUS_(NAME, KIND, SQL, BOOK, LIST) DBSTATUS m_##NAME##Status;
#define VH_ACCESSOR_NAME_(NAME, KIND, SQL, BOOK, LIST) SQL,
#define VH_ACCESSOR_COPY_(NAME, KIND, SQL, BOOK, LIST) VH_COLUMN_KIND_##KIND::Copy(m_##NAME, record.NAME);
#define VH_ACCESSOR_READ_(NAME, KIND, SQL, BOOK, LIST) VH_COLUMN_KIND_##KIND::Read(rowset, ++ordinal, record.NAME);
#define VH_ACCESSOR_BINDING_(NAME, KIND, SQL, BOOK, LIST)                                                              \
    DBBinding{0,                                                                                                       \
              VH_COLUMN_KIND_##KIND::kType,                                                                            \
              VH_COLUMN_KIND_##KIND::kWidth,                                                                           \
              offsetof(ColumnMapClass_, m_##NAME),                                                                     \
              sizeof(ColumnMapClass_::m_##NAME),                                                                       \
              offsetof(ColumnMapClass_, m_##NAME##Status)},
/// @endcond

/**
 * Declares a record's column fields (numbers 0, texts empty) and kColumns, the tuple of its
 * CCostField in query order, which VisitColumns and VisitWorkbookColumns walk.
 */
#define VH_RECORD_COLUMNS(RECORD, COLUMNS)                                                                             \
    COLUMNS(VH_RECORD_FIELD_)                                                                                          \
    using ColumnRecord_ = RECORD;                                                                                      \
    static constexpr auto kColumns = std::tuple{COLUMNS(VH_RECORD_COLUMN_)};

/**
 * The body of a table's accessor: one member and one status per column of its list, the column
 * map, kQuery ("SELECT <the columns> FROM [<the table>]"; filters are appended to it) and
 * CopyInto, which fills the fields of an empty record (a record with its defaults) from the row read.
 */
#define VH_COST_ACCESSOR(CLASS, RECORD, COLUMNS, TABLE_NAME)                                                           \
public:                                                                                                                \
    using Record = RECORD;                                                                                             \
    static constexpr const char* kColumnNames_[] = {COLUMNS(VH_ACCESSOR_NAME_)};                                       \
    static constexpr auto kQueryText_ =                                                                                \
        vh::costdata::detail::SelectText<vh::costdata::detail::SelectLength(kColumnNames_, TABLE_NAME)>(kColumnNames_, \
                                                                                                        TABLE_NAME);   \
    /** The table's query; filters are appended to it. */                                                              \
    static constexpr const wchar_t* kQuery = kQueryText_.text;                                                         \
                                                                                                                       \
    COLUMNS(VH_ACCESSOR_BUFFER_)                                                                                       \
    COLUMNS(VH_ACCESSOR_STATUS_)                                                                                       \
                                                                                                                       \
    /** Fills the fields of a record with its defaults from the row read. */                                           \
    void CopyInto(RECORD& record) const noexcept                                                                       \
    {                                                                                                                  \
        COLUMNS(VH_ACCESSOR_COPY_)                                                                                     \
    }                                                                                                                  \
    /** Fills the fields of a record with its defaults from the rowset's current row, as a read */                     \
    /** into the members and CopyInto would, without the members. */                                                   \
    static void ReadRowInto(const CRowset& rowset, RECORD& record)                                                     \
    {                                                                                                                  \
        DBORDINAL ordinal = 0;                                                                                         \
        COLUMNS(VH_ACCESSOR_READ_)                                                                                     \
    }                                                                                                                  \
                                                                                                                       \
    using ColumnMapClass_ = CLASS;                                                                                     \
    static std::span<const DBBinding> GetColumnMap()                                                                   \
    {                                                                                                                  \
        static const auto s_bindings = vh::costdata::detail::Numbered(std::array{COLUMNS(VH_ACCESSOR_BINDING_)});      \
        return s_bindings;                                                                                             \
    }

namespace vh::costdata::detail
{
template <class Record>
inline constexpr std::size_t kColumnCount = std::tuple_size_v<std::remove_cvref_t<decltype(Record::kColumns)>>;

/// The workbook column of each field, in query order.
template <class Record>
constexpr std::array<int, kColumnCount<Record>> WorkbookColumnsOf()
{
    std::array<int, kColumnCount<Record>> columns{};
    std::size_t i = 0;
    std::apply([&](const auto&... field) { ((columns[i++] = field.column.workbookColumn), ...); }, Record::kColumns);
    return columns;
}

template <class Record>
inline constexpr std::size_t kWorkbookColumnCount = [] {
    std::size_t n = 0;
    for (int column : WorkbookColumnsOf<Record>())
        n += column >= 0 ? 1 : 0;
    return n;
}();

/// The fields that the workbook shows, by their index in kColumns, in workbook column order.
template <class Record>
inline constexpr auto kWorkbookOrder = [] {
    constexpr auto columns = WorkbookColumnsOf<Record>();
    std::array<std::size_t, kWorkbookColumnCount<Record>> order{};
    int last = -1;
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        std::size_t next = columns.size();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] > last && (next == columns.size() || columns[i] < columns[next]))
                next = i;
        order[k] = next;
        last = columns[next];
    }
    return order;
}();

template <std::size_t I, class R, class V>
void VisitColumn(R& record, V& visit)
{
    const auto& field = std::get<I>(std::remove_const_t<R>::kColumns);
    visit(field.column, record.*field.member);
}
} // namespace vh::costdata::detail

/// @brief Walks the columns of a record (const or not) in query order: visit(CCostColumn, field).
template <class R, class V>
void VisitColumns(R& record, V&& visit)
{
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (vh::costdata::detail::VisitColumn<I>(record, visit), ...);
    }
    (std::make_index_sequence<vh::costdata::detail::kColumnCount<std::remove_const_t<R>>>{});
}

/// @brief Walks the columns that a record's workbook shows, in workbook column order.
template <class R, class V>
void VisitWorkbookColumns(R& record, V&& visit)
{
    using Record = std::remove_const_t<R>;
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (vh::costdata::detail::VisitColumn<vh::costdata::detail::kWorkbookOrder<Record>[I]>(record, visit), ...);
    }
    (std::make_index_sequence<vh::costdata::detail::kWorkbookColumnCount<Record>>{});
}
