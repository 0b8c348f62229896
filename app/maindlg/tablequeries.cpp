/*
 * Builds the filtered query texts for the price tables and copies the mixture-chamber rows through
 * a dynamic accessor, whose column types come from the file. ConvertPriceCategories turns combo
 * item data into the filter values that the builders take, and its return value picks the builder.
 * ReadInt32 and ReadDouble read a column whatever its declared type, so a number stored as short,
 * long, double or currency yields the same value. A failed move empties the array and throws
 * through ThrowReadFailed, as CopyRows does.
 */
#include "app/maindlg/tablequeries.h"

#include <cstdint>
#include <stdexcept>

namespace
{
/// A column of the dynamic accessor as a 4-byte integer, whatever type the file declared.
std::int32_t ReadInt32(const CDynamicAccessor& accessor, DBORDINAL ordinal)
{
    // The type starts as DBTYPE_I4, so if GetColumnType leaves it as it is, the column is read as
    // a 4-byte integer.
    DBTYPE type = DBTYPE_I4;
    accessor.GetColumnType(ordinal, &type);
    if (type == DBTYPE_R8)
    {
        double value = 0;
        accessor.GetValue(ordinal, &value);
        // The cast drops the fraction toward zero: 12.9 becomes 12.
        return static_cast<std::int32_t>(value);
    }
    if (type == DBTYPE_I2)
    {
        std::int16_t value = 0;
        accessor.GetValue(ordinal, &value);
        return value;
    }
    std::int32_t value = 0;
    accessor.GetValue(ordinal, &value);
    return value;
}

/// A column of the dynamic accessor as a double, whatever type the file declared.
double ReadDouble(const CDynamicAccessor& accessor, DBORDINAL ordinal)
{
    DBTYPE type = DBTYPE_R8;
    accessor.GetColumnType(ordinal, &type);
    if (type == DBTYPE_I4 || type == DBTYPE_I2)
        return ReadInt32(accessor, ordinal);
    if (type == DBTYPE_CY)
    {
        std::int64_t value = 0;
        accessor.GetValue(ordinal, &value);
        // A currency column holds ten-thousandths as an integer: 125000 reads as 12.5.
        return static_cast<double>(value) / 10000.0;
    }
    double value = 0;
    accessor.GetValue(ordinal, &value);
    return value;
}
} // namespace

namespace vh::app::detail
{
void ThrowReadFailed()
{
    throw std::runtime_error("the rows of the table could not be read to the end");
}
} // namespace vh::app::detail

int ConvertPriceCategories(int category1, int& category2, int& category3)
{
    if (category1 == kComponentCategory)
    {
        // Component items carry category 2 offset by 1000: item 1005 becomes TIPOCOMP 5.
        category2 -= 1000;
        return 1;
    }
    if (category1 == kMixtureCategory)
    {
        // An item from 2000 to 2999 becomes IDLISTINO by dropping the 2000: 2003 becomes 3.
        if (category2 != -1 && category2 >= 2000 && category2 <= 2999)
            category2 -= 2000;
        // This uses category2 after its conversion. With IDLISTINO 3, item 4000 becomes MAT 4000 -
        // 3000 - 999 = 1, and item 4001 becomes 2.
        if (category3 != -1 && (category3 >= 1000 || category3 < 0))
            category3 = category3 - category2 * 1000 - 999;
        return 2;
    }
    return 0;
}

wxString BuildPricesQueryText(bool unfiltered, int category1, int category2, int category3)
{
    wxString query(CPriceAccessor::kQuery);
    if (unfiltered)
        return query;
    query += wxString::Format(wxS(" WHERE CATEGORIA1 = %d"), category1);
    // Category 3 is filtered only inside the category-2 branch, so a category 3 without a category
    // 2 is ignored.
    if (category2 != -1)
    {
        query += wxString::Format(wxS(" AND CATEGORIA2 = %d"), category2);
        if (category3 != -1)
            query += wxString::Format(wxS(" AND CATEGORIA3 = %d"), category3);
    }
    return query;
}

wxString BuildComponentPricesQueryText(bool unfiltered, bool category2Selected, int tipoComp)
{
    wxString query(CComponentPriceAccessor::kQuery);
    if (!unfiltered && category2Selected)
        query += wxString::Format(wxS(" WHERE TIPOCOMP = %d"), tipoComp);
    return query;
}

wxString BuildMixtureChambersPricesQueryText(bool unfiltered, int idListino, int mat)
{
    wxString query(wxS("SELECT * FROM [PREZZI CAMERA DI MISCELA]"));
    // IDLISTINO -1 means no price list is selected, so the query stays unfiltered and MAT is
    // ignored too.
    if (unfiltered || idListino == -1)
        return query;
    query += wxString::Format(wxS(" WHERE ([PREZZI CAMERA DI MISCELA].[IDLISTINO] = %d)"), idListino);
    if (mat != -1)
        query += wxString::Format(wxS(" AND ([PREZZI CAMERA DI MISCELA].[MAT] = %d)"), mat);
    return query;
}

int CopyMixtureChambersPriceRows(CCommand<CDynamicAccessor>& command, CMixtureChambersPriceArray& records)
{
    records.RemoveAll();
    HRESULT hr = command.MoveFirst();
    // The column count is read once, before the rows, so the price-column count is returned even
    // for an empty table.
    const DBORDINAL columns = command.GetColumnCount();
    const int priceColumns = static_cast<int>(columns) - kMixtureLeadingColumns;
    for (; vh::app::detail::OnRow(hr); hr = command.MoveNext())
    {
        InfoMixtureChambersPrice record;
        // Every price starts at -1.0. A negative price-column count gives an empty vector rather
        // than a bad size.
        record.Prices.assign(priceColumns > 0 ? priceColumns : 0, -1.0);
        if (columns >= 1)
            record.IdSerranda = ReadInt32(command, 1);
        if (columns >= 4)
            record.Height = ReadInt32(command, 4);
        // Ordinals count from 1: IdSerranda is at 1, Height at 4, and price i at ordinal i + 5.
        for (int i = 0; i < priceColumns; ++i)
            record.Prices[i] = ReadDouble(command, static_cast<DBORDINAL>(i) + 5);
        records.Add(record);
    }
    if (FAILED(hr))
    {
        // Rows already copied are dropped, so a partly read table never stays in the array.
        records.RemoveAll();
        vh::app::detail::ThrowReadFailed();
    }
    return priceColumns;
}
