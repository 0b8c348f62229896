/**
 * @file infoprice.h
 * @brief One row of PREZZI.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/coledatetime.h"
#include "costdata/fixedtext.h"

/**
 * @brief One row of PREZZI in memory: plain value, fields named after the columns.
 *
 * Copying (construction or assignment) keeps at most kCodInternoCopyLength characters of
 * CodInterno; every other field is copied whole. Moving (what a growing array does) keeps every
 * field as it is.
 */
class InfoPrice
{
public:
    /// Characters of CodInterno that a copy keeps, though the field holds 49.
    static constexpr std::size_t kCodInternoCopyLength = 31;

    /// @brief Defaults: IdPrezzo -1, Prezzo -1.0001, PrezzoExcel 0.0, empty texts, Data now.
    InfoPrice() noexcept;
    /// @brief Copies with the CodInterno cut: the record that default construction followed by
    ///        the copy assignment gives.
    InfoPrice(const InfoPrice& other) noexcept;
    InfoPrice(InfoPrice&& other) noexcept = default;
    /// @brief Copies field by field with the CodInterno cut.
    InfoPrice& operator=(const InfoPrice& other);
    /// @brief Same as the copy assignment: a moved record obeys the same cut.
    InfoPrice& operator=(InfoPrice&& other) { return *this = static_cast<const InfoPrice&>(other); }
    ~InfoPrice() = default;

    /// @brief Back to the defaults; Data reads the clock again.
    void Clear() noexcept;

    std::int32_t IdPrezzo;     ///< column IdPrezzo
    std::int64_t Prezzo;       ///< column Prezzo, in ten-thousandths (OLE currency)
    CFixedText<50> CodInterno; ///< column CodInterno
    CFixedText<256> DESCR;     ///< column DESCR
    CFixedText<51> CODART;     ///< column CODART
    double PrezzoExcel;        ///< price read from an imported workbook; the PREZZI update writes it
    COleDateTime Data;         ///< column Data
};

/**
 * @brief The copy that an array appends: the record's bytes as one block, then the CodInterno
 *        cut. Gives the fields the copy constructor gives; the padding is the source's.
 *
 * A table load appends a copy of a record per row: the field-by-field copy of its 752 bytes,
 * which the compiler makes of string instructions, cost it about a sixth of its time (see
 * CArrayConstructCopy).
 */
void CArrayConstructCopy(InfoPrice* room, const InfoPrice& source) noexcept;
