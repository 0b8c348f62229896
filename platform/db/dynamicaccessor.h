/**
 * @file dynamicaccessor.h
 * @brief The dynamic accessor: binds every column of a rowset in its own type.
 *
 * Each column's type comes from its declared type in the schema:
 * | declared type                          | type               |
 * |----------------------------------------|--------------------|
 * | SMALLINT, TINYINT, BYTE                 | DBTYPE_I2          |
 * | BIGINT                                  | DBTYPE_I8          |
 * | other names containing INT, COUNTER     | DBTYPE_I4          |
 * | CURRENCY, MONEY                         | DBTYPE_CY          |
 * | DATETIME, DATE, TIMESTAMP               | DBTYPE_DBTIMESTAMP |
 * | REAL, DOUBLE, FLOAT, NUMERIC, DECIMAL   | DBTYPE_R8          |
 * | TEXT, CHAR, VARCHAR, MEMO, CLOB, others | DBTYPE_WSTR        |
 * A column without declared type (an expression) takes the type of its first value: integer
 * DBTYPE_I4, real DBTYPE_R8, anything else DBTYPE_WSTR.
 *
 * The row buffer is zero-filled before each row, so NULL reads as 0, 0.0 or the empty text with
 * the status DBSTATUS_S_ISNULL. Texts are kept whole.
 */
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <wx/string.h>

#include "db/oledbtypes.h"
#include "db/rowset.h"

/// Binds every column of the rowset; gives count, names, types, statuses and values by ordinal.
class CDynamicAccessor
{
public:
    /// @brief Reads the rowset's columns (called by the command's Open).
    HRESULT BindColumns(CRowset& rowset);

    /// @brief Reads the current row (called after each move onto a row).
    HRESULT GetData(CRowset& rowset);

    /// @brief Forgets the columns.
    void ReleaseAccessor();

    /// @return the number of columns; 0 before a successful Open.
    DBORDINAL GetColumnCount() const { return m_columns.size(); }

    /// @return the name of a column as the rowset gives it; empty for a bad ordinal.
    wxString GetColumnName(DBORDINAL ordinal) const;

    /**
     * @brief The type of a column.
     * @param[in] ordinal 1-based column
     * @param[out] type its DBTYPE
     * @return false for a bad ordinal
     */
    bool GetColumnType(DBORDINAL ordinal, DBTYPE* type) const;

    /**
     * @brief The status of a column in the current row.
     * @return false for a bad ordinal
     */
    bool GetStatus(DBORDINAL ordinal, DBSTATUS* status) const;

    /**
     * @brief The value of a column in the current row, in its own type.
     *
     * For DBTYPE_WSTR the pointer is a terminated char16_t text; for the other types it points
     * at the value (DBTIMESTAMP for DBTYPE_DBTIMESTAMP).
     * @return the value, or null for a bad ordinal
     */
    const void* GetValue(DBORDINAL ordinal) const;

    /**
     * @brief Copies the first sizeof(T) bytes of a column's value, whatever its type, as the
     *        consumer templates' typed GetValue does.
     *
     * Reading a column in a type other than its own gives the bytes of its own type: the caller
     * must know the table's types. A text column reads as zero bytes.
     * @return false for a bad ordinal
     */
    template <class T>
    bool GetValue(DBORDINAL ordinal, T* data) const
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(Slot), "a value type");
        if (ordinal == 0 || ordinal > m_columns.size())
            return false;
        std::memcpy(static_cast<void*>(data), &m_columns[ordinal - 1].value, sizeof(T));
        return true;
    }

    /// @return the value of a column as text (numbers in C-locale decimal form); empty when null.
    wxString GetValueText(DBORDINAL ordinal) const;

private:
    union Slot {
        std::int16_t i2;
        std::int32_t i4;
        std::int64_t i8;
        double r8;
        DBTIMESTAMP timestamp;
        unsigned char bytes[16];
    };
    struct Column
    {
        wxString name;
        DBTYPE type = DBTYPE_WSTR;
        DBSTATUS status = DBSTATUS_S_ISNULL;
        Slot value{};
        std::u16string text;
    };
    std::vector<Column> m_columns;
};
