/**
 * @file costlistview.h
 * @brief Column sets and rows of the main dialog's list: one column set and one row filler per
 *        cost table.
 *
 * A plain object held by the main dialog. It owns no window and keeps no rows: the dialog sets
 * `list` to its list control and `scale` to its horizontal resolution divided by 96 (ScaleFor).
 * A column-set operation leaves the list with exactly the columns of its set, rows untouched.
 * A filler appends one row per record of its array, in array order, and leaves `currentRow` at
 * the last row; on a virtual list (CListCtrl) the rows read their cells from the array when they
 * are drawn, so the array must keep its records while the list shows them.
 *
 * Cell texts: integers in decimal ("%ld"), doubles with "%f", currencies (ten-thousandths) as
 * the amount with "%f", texts as they are, dates in the user's locale (FormatDate).
 * A mixing-box price column is 80 pixels wide, or as wide as a four-digit price needs in the
 * list's font.
 *
 * Thread rule: the dialog's user-interface thread only.
 */
#pragma once

#include <wx/string.h>

#include "costdata/costarrays.h"

class COleDateTime;
class CListCtrl;
class wxWindow;

/// The list's column sets and row fillers.
class CCostListView
{
public:
    /// Columns that Clear deletes after position 0, less one.
    static constexpr int kColumnCount = 55;
    /// Columns of every fixed column set.
    static constexpr int kFixedColumns = 18;
    /// Least width of a mixing-box price column, in pixels at every resolution.
    static constexpr int kMixturePriceColumnWidth = 80;
    /// The widest price a mixing-box column must show whole: four digits and the six decimals.
    static constexpr const wchar_t* kWidestMixturePrice = L"0000.000000";
    /// What a list cell takes beside its text: the margins the list draws the text between.
    static constexpr int kCellMarginsPx = 12;

    /// @name Column sets
    /// @{
    void InsertPriceColumns();
    void SetPriceColumns();
    void SetComponentPriceColumns();
    void SetLamieratiColumns();
    void SetForiColumns();
    void SetLenSezioniColumns();
    void SetPressureDropColumns();
    void SetAttenuationColumns();
    void SetEuroventColumns();
    /**
     * @brief "ID Damper", "Height", then one price column per width 200, 300, ... up to
     *        (n + 1) x 100 (80 pixels, or what kWidestMixturePrice needs); none for n of 0 or less.
     * @param[in] priceColumns the number of price columns n
     */
    void InsertMixtureChambersColumns(int priceColumns);
    /// @}

    /// @brief Deletes the column at position 1 forty times (never the last column).
    void DeleteExtraColumns();
    /// @brief Deletes every row, then every column (up to columnCount + 2 of them).
    void Clear();

    /// @name Row fillers: one row per record, appended in array order
    /// @{
    void FillPrices(const CPriceArray& array);
    void FillComponentPrices(const CComponentPriceArray& array);
    void FillMixtureChambersPrices(const CMixtureChambersPriceArray& array);
    void FillLamierati(const CLamieratiArray& array);
    void FillFori(const CForiArray& array);
    void FillLenSezioni(const CLenSezioniArray& array);
    void FillPressureDrops(const CPCaricoArray& array);
    void FillAttenuations(const CAttArray& array);
    void FillEurovent(const CEuroventArray& array);
    /// @}

    /**
     * @brief A date as the list shows it, in the user's locale (LC_TIME) with a four-digit year as
     *        the workbook writes it (day/month/year in the C locale): the date alone at
     *        midnight, the time alone on day 0 (1899-12-30), otherwise both.
     * @return "" for a null date, "Invalid DateTime" for an invalid one
     */
    static wxString FormatDate(const COleDateTime& date);

    /// @return the horizontal resolution of @p dialog's client area in dots per inch, divided by 96.
    static float ScaleFor(wxWindow& dialog);

    CListCtrl* list = nullptr;      ///< the dialog's list control; not owned
    float scale = 1.0f;             ///< column width scale
    int columnCount = kColumnCount; ///< bounds the column deletion of Clear
    int currentRow = 0;             ///< the row a filler filled last

private:
    struct Column
    {
        const wchar_t* title;
        int width; ///< nominal, before scaling
    };

    void SetFixedColumns(const Column* named, int namedCount, int blankWidth);
    void DeleteColumnIfPresent(int column);
    int Scaled(int nominal) const;

    template <class TArray, class TCell>
    void Fill(const TArray& array, TCell cell);
};
