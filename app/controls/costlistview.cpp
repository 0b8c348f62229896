/*
 * Builds the column sets and row cells of the main dialog's list. Each Set...Columns method hands
 * a static title-and-width table to SetFixedColumns, which rebuilds the list with kFixedColumns
 * columns whose widths are scaled by `scale`. Each Fill... method passes its array and a cell
 * function to Fill. Fill asks the list to append the rows and supplies their texts later, from a
 * row and a column. RecordCell runs VisitColumns with a CListCell that keeps the text of the field
 * whose listColumn matches the wanted column. Mixing-box rows use their own position-based cell
 * function. Dates go through FormatDate, which takes its strftime format from the LC_TIME locale.
 */
#include "app/controls/costlistview.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <ctime>
#include <iterator>

#include <langinfo.h>

#include <wx/dcclient.h>

#include "app/controls/listctrl.h"
#include "core/coledatetime.h"

namespace
{
wxString IntCell(long value)
{
    return wxString::Format(wxS("%ld"), value);
}

// "%f" with a decimal point whatever the process's locale.
wxString DoubleCell(double value)
{
    return wxString::FromCDouble(value, 6);
}

// Written from the count itself: a large amount's double carries binary digits past the
// ten-thousandths that "%f" would show (922337203685.4775 as 922337203685.477539).
wxString CurrencyCell(std::int64_t tenThousandths)
{
    // Negating in unsigned arithmetic keeps the most negative count from overflowing. For example,
    // INT64_MIN becomes 9223372036854775808.
    const std::uint64_t magnitude = tenThousandths < 0 ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                                       : static_cast<std::uint64_t>(tenThousandths);
    // The two extra zeros widen the four decimals to the six that "%f" prints. For example, -12345
    // gives "-1.234500".
    return wxString::Format(wxS("%s%llu.%04llu00"), tenThousandths < 0 ? "-" : "",
                            static_cast<unsigned long long>(magnitude / 10000),
                            static_cast<unsigned long long>(magnitude % 10000));
}

template <class TText>
wxString TextCell(const TText& text)
{
    return text.ToString();
}

/// The text of one list column of a record, by the record's column list; empty where no column
/// of the record stands at that position.
class CListCell
{
public:
    // column is the list position whose text this visitor collects.
    explicit CListCell(long column) : m_column(column) {}

    void operator()(const CCostColumn& c, std::int32_t value)
    {
        Take(c, [&] { return IntCell(value); });
    }
    void operator()(const CCostColumn& c, double value)
    {
        Take(c, [&] { return DoubleCell(value); });
    }
    // Every std::int64_t field is written as a currency count of ten-thousandths, not as a plain
    // integer.
    void operator()(const CCostColumn& c, std::int64_t currency)
    {
        Take(c, [&] { return CurrencyCell(currency); });
    }
    void operator()(const CCostColumn& c, const COleDateTime& date)
    {
        Take(c, [&] { return CCostListView::FormatDate(date); });
    }
    template <std::size_t N>
    void operator()(const CCostColumn& c, const CFixedText<N>& text)
    {
        Take(c, [&] { return TextCell(text); });
    }

    wxString& Text() { return m_text; }

private:
    template <class TMake>
    void Take(const CCostColumn& c, TMake make)
    {
        // make runs only for the matching column, so the other fields are never formatted. If two
        // fields share a position, the later one visited wins.
        if (c.listColumn == m_column)
            m_text = make();
    }

    long m_column;
    wxString m_text;
};

template <class TRecord>
wxString RecordCell(const TRecord& r, long column)
{
    CListCell cell(column);
    // The text stays empty unless VisitColumns hands the cell a field whose listColumn equals
    // column.
    VisitColumns(r, cell);
    return cell.Text();
}

wxString MixtureChambersPriceCell(const InfoMixtureChambersPrice& r, long column)
{
    if (column == 0)
        return IntCell(r.IdSerranda);
    if (column == 1)
        return IntCell(r.Height);
    // Price columns start at position 2, so column 5 reads Prices[3]. For columns below 2 the cast
    // wraps, but the column >= 2 test rejects them first.
    const auto price = static_cast<std::size_t>(column - 2);
    return column >= 2 && price < r.Prices.size() ? DoubleCell(r.Prices[price]) : wxString();
}

wxString Strftime(const std::string& format, const std::tm& fields)
{
    char buffer[128];
    // strftime returns 0 when the text does not fit in the 128 bytes, and the cell is then empty.
    const std::size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &fields);
    // strftime writes in the C library's multibyte encoding, so wxConvLibc is the matching
    // converter.
    return wxString(buffer, wxConvLibc, length);
}

/// The date part as the user's locale writes it, with the year in four digits as the workbook
/// writes it; without a locale of the user's (C, POSIX) the workbook's own day/month/year.
std::string DateFormat()
{
    // Passing nullptr only queries the current LC_TIME name and leaves the locale unchanged.
    const char* locale = std::setlocale(LC_TIME, nullptr);
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
        std::strncmp(locale, "C.", 2) == 0)
        return "%d/%m/%Y";
    std::string format = nl_langinfo(D_FMT);
    // Every "%y" becomes "%Y". For example, "%m/%d/%y" becomes "%m/%d/%Y".
    for (std::size_t at = format.find("%y"); at != std::string::npos; at = format.find("%y", at + 2))
        format[at + 1] = 'Y';
    return format;
}
} // namespace

wxString CCostListView::FormatDate(const COleDateTime& date)
{
    if (date.GetStatus() == COleDateTime::null)
        return wxString();
    if (date.GetStatus() != COleDateTime::valid)
        return wxS("Invalid DateTime");
    std::tm fields{};
    // tm counts years from 1900 and months from 0, so 2024-03-05 becomes tm_year 124, tm_mon 2,
    // tm_mday 5.
    fields.tm_year = date.GetYear() - 1900;
    fields.tm_mon = date.GetMonth() - 1;
    fields.tm_mday = date.GetDay();
    fields.tm_hour = date.GetHour();
    fields.tm_min = date.GetMinute();
    fields.tm_sec = date.GetSecond();
    // GetDayOfWeek counts from 1 while tm_wday counts from 0.
    fields.tm_wday = date.GetDayOfWeek() - 1;
    // 1899-12-30 is day zero of OLE dates, which holds time-only values.
    const bool dayZero = date.GetYear() == 1899 && date.GetMonth() == 12 && date.GetDay() == 30;
    const bool midnight = fields.tm_hour == 0 && fields.tm_min == 0 && fields.tm_sec == 0;
    // Day zero is tested before midnight, so 1899-12-30 00:00:00 shows the time "%X" and not the
    // date.
    if (dayZero)
        return Strftime("%X", fields);
    if (midnight)
        return Strftime(DateFormat(), fields);
    return Strftime(DateFormat() + " %X", fields);
}

float CCostListView::ScaleFor(wxWindow& dialog)
{
    wxClientDC dc(&dialog);
    // 96 pixels per inch counts as scale 1. For example, 144 gives 1.5.
    return static_cast<float>(dc.GetPPI().x / 96.0);
}

int CCostListView::Scaled(int nominal) const
{
    // The product is truncated. For example, 50 at scale 1.25 gives 62.
    return static_cast<int>(static_cast<float>(nominal) * scale);
}

void CCostListView::SetFixedColumns(const Column* named, int namedCount, int blankWidth)
{
    // Freeze and Thaw let the list redraw once after all the column changes.
    list->Freeze();
    list->DeleteAllColumns();
    for (int position = 0; position < kFixedColumns; ++position)
    {
        // Positions past namedCount get an empty title and blankWidth, so every set ends with
        // kFixedColumns columns. Table entries beyond kFixedColumns are ignored.
        const bool hasName = position < namedCount;
        list->InsertColumn(position, hasName ? wxString(named[position].title) : wxString(), wxLIST_FORMAT_LEFT,
                           Scaled(hasName ? named[position].width : blankWidth));
    }
    list->Thaw();
}

void CCostListView::InsertPriceColumns()
{
    SetPriceColumns();
}

void CCostListView::SetPriceColumns()
{
    static const Column named[] = {{L"ID Table", 80}, {L"Internal Code", 220}, {L"Date", 100},
                                   {L"Price", 120},   {L"Part Number", 250},   {L"Description", 300}};
    SetFixedColumns(named, static_cast<int>(std::size(named)), 50);
}

void CCostListView::SetComponentPriceColumns()
{
    static const Column named[] = {
        {L"Code", 120}, {L"Article Code", 250}, {L"Type", 50}, {L"Price", 150}, {L"Weight", 150}};
    SetFixedColumns(named, static_cast<int>(std::size(named)), 50);
}

void CCostListView::SetLamieratiColumns()
{
    static const Column named[] = {{L"IdLam", 120}, {L"ID section", 250}, {L"Code", 150}, {L"Price", 150},
                                   {L"Desc.", 150}, {L"Qty", 150},        {L"Cond", 150}, {L"Cond1", 150}};
    SetFixedColumns(named, static_cast<int>(std::size(named)), 150);
}

void CCostListView::SetForiColumns()
{
    static const Column named[] = {{L"IdLam", 120}, {L"Code", 250},   {L"Descr", 150}, {L"Price", 150},
                                   {L"Diam.", 150}, {L"Diam1.", 150}, {L"Qty", 150}};
    SetFixedColumns(named, static_cast<int>(std::size(named)), 150);
}

void CCostListView::SetLenSezioniColumns()
{
    static const Column named[] = {{L"Id Len", 120}, {L"Section ID", 250}, {L"Mac. ID", 150}, {L"Value", 150},
                                   {L"Cond.", 150},  {L"Order", 150},      {L"Increm.", 150}};
    SetFixedColumns(named, static_cast<int>(std::size(named)), 150);
}

void CCostListView::SetPressureDropColumns()
{
    static const Column named[] = {{L"Section id", 120}, {L"15", 120},   {L"20", 120},  {L"25", 120}, {L"30", 120},
                                   {L"35", 120},         {L"40", 120},   {L"45", 120},  {L"50", 120}, {L"55", 120},
                                   {L"60", 120},         {L"70", 120},   {L"80", 120},  {L"90", 120}, {L"100", 120},
                                   {L"Descr", 120},      {L"Id S", 120}, {L"Id S", 120}};
    SetFixedColumns(named, static_cast<int>(std::size(named)), 120);
}

void CCostListView::SetAttenuationColumns()
{
    static const Column named[] = {{L"ID", 120},      {L"Section", 150}, {L"63 db", 150},   {L"125 db", 150},
                                   {L"250 db", 150},  {L"500 db", 150},  {L"1000 db", 150}, {L"2000 db", 150},
                                   {L"4000 db", 150}, {L"8000 db", 150}, {L"DESCR", 150}};
    SetFixedColumns(named, static_cast<int>(std::size(named)), 150);
}

void CCostListView::SetEuroventColumns()
{
    static const Column named[] = {{L"ID", 120},      {L"Serie", 150},    {L"Iso.", 150},    {L"Prof.", 150},
                                   {L"Pann.", 150},   {L"Mat Int", 150},  {L"Mat Est", 150}, {L"Lam Int", 150},
                                   {L"Lam Est", 150}, {L"ModelBox", 150}, {L"DESCR", 150}};
    SetFixedColumns(named, static_cast<int>(std::size(named)), 150);
}

void CCostListView::InsertMixtureChambersColumns(int priceColumns)
{
    list->Freeze();
    list->DeleteAllColumns();
    list->InsertColumn(0, wxS("ID Damper"), wxLIST_FORMAT_LEFT, Scaled(80));
    list->InsertColumn(1, wxS("Height"), wxLIST_FORMAT_LEFT, Scaled(80));
    // 64-bit so that no count can wrap the last width around.
    const long long lastWidth = (static_cast<long long>(priceColumns) + 1) * 100;
    long position = 2;
    // Wide enough for a four-digit price with its six decimals in the list's font.
    const int priceWidth =
        std::max(kMixturePriceColumnWidth, list->GetTextExtent(kWidestMixturePrice).x + kCellMarginsPx);
    for (long long width = 200; width <= lastWidth; width += 100)
        list->InsertColumn(position++, wxString::Format(wxS("%lld"), width), wxLIST_FORMAT_LEFT, priceWidth);
    list->Thaw();
}

// Deleting a column the list does not have does nothing, as the Windows list does.
void CCostListView::DeleteColumnIfPresent(int column)
{
    if (column < list->GetColumnCount())
        list->DeleteColumn(column);
}

void CCostListView::DeleteExtraColumns()
{
    // Each pass removes whatever has moved into position 1, so column 0 stays. On a list with more
    // than 41 columns, the columns beyond that remain.
    for (int i = 0; i < 40; ++i)
        DeleteColumnIfPresent(1);
}

void CCostListView::Clear()
{
    list->DeleteAllItems();
    // Removing position 1 columnCount + 1 times and then position 0 empties a list of up to
    // columnCount + 2 columns.
    for (int i = 0; i < columnCount + 1; ++i)
        DeleteColumnIfPresent(1);
    DeleteColumnIfPresent(0);
}

template <class TArray, class TCell>
void CCostListView::Fill(const TArray& array, TCell cell)
{
    const std::ptrdiff_t size = array.GetSize();
    // An empty array appends nothing and leaves currentRow as it was.
    if (size <= 0)
        return;
    // The lambda holds the array by reference and the cell function by value. AppendRows returns
    // the last row's index, or a negative value, in which case currentRow is left unchanged.
    const long last = list->AppendRows(static_cast<std::size_t>(size), [&array, cell](std::size_t row, long column) {
        // The array may have shrunk since (the caller deletes the rows when it changes it).
        if (static_cast<std::ptrdiff_t>(row) >= array.GetSize())
            return wxString();
        return cell(array.GetData()[row], column);
    });
    if (last >= 0)
        currentRow = static_cast<int>(last);
}

void CCostListView::FillPrices(const CPriceArray& array)
{
    Fill(array, &RecordCell<InfoPrice>);
}

void CCostListView::FillComponentPrices(const CComponentPriceArray& array)
{
    Fill(array, &RecordCell<InfoComponentPrice>);
}

void CCostListView::FillMixtureChambersPrices(const CMixtureChambersPriceArray& array)
{
    // Mixing-box records use MixtureChambersPriceCell, which picks the field by list position,
    // instead of VisitColumns.
    Fill(array, &MixtureChambersPriceCell);
}

void CCostListView::FillLamierati(const CLamieratiArray& array)
{
    Fill(array, &RecordCell<InfoLamierati>);
}

void CCostListView::FillFori(const CForiArray& array)
{
    Fill(array, &RecordCell<InfoFori>);
}

void CCostListView::FillLenSezioni(const CLenSezioniArray& array)
{
    Fill(array, &RecordCell<InfoLenSezioni>);
}

void CCostListView::FillPressureDrops(const CPCaricoArray& array)
{
    Fill(array, &RecordCell<InfoPCarico>);
}

void CCostListView::FillAttenuations(const CAttArray& array)
{
    Fill(array, &RecordCell<InfoAtt>);
}

void CCostListView::FillEurovent(const CEuroventArray& array)
{
    Fill(array, &RecordCell<InfoEurovent>);
}
