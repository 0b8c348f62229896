#include "costdata/infoprice.h"

#include <new>

#include "core/blockcopy.h"
#include "core/colecurrency.h"

InfoPrice::InfoPrice() noexcept
{
    Clear();
}

InfoPrice::InfoPrice(const InfoPrice& other) noexcept
    : IdPrezzo(other.IdPrezzo),
      Prezzo(other.Prezzo),
      DESCR(other.DESCR),
      CODART(other.CODART),
      PrezzoExcel(other.PrezzoExcel),
      Data(other.Data)
{
    CodInterno.Assign(other.CodInterno.c_str(), kCodInternoCopyLength);
}

InfoPrice& InfoPrice::operator=(const InfoPrice& other)
{
    IdPrezzo = other.IdPrezzo;
    Prezzo = other.Prezzo;
    CodInterno.Assign(other.CodInterno.c_str(), kCodInternoCopyLength);
    DESCR = other.DESCR;
    CODART = other.CODART;
    PrezzoExcel = other.PrezzoExcel;
    Data = other.Data;
    return *this;
}

void InfoPrice::Clear() noexcept
{
    IdPrezzo = -1;
    // The value MFC makes of units -1 and ten-thousandths -1.
    Prezzo = COleCurrency(-1, -1).GetTenThousandths();
    CodInterno.Clear();
    DESCR.Clear();
    CODART.Clear();
    PrezzoExcel = 0.0;
    Data = COleDateTime::GetCurrentTime();
}

void CArrayConstructCopy(InfoPrice* room, const InfoPrice& source) noexcept
{
    // A byte copy makes the record (its type has a trivial move and destructor).
    vh::core::CopyBlock(room, &source, sizeof(InfoPrice));
    InfoPrice& copy = *std::launder(room);
    if (copy.CodInterno.Length() > InfoPrice::kCodInternoCopyLength)
        copy.CodInterno.Assign(copy.CodInterno.c_str(), InfoPrice::kCodInternoCopyLength);
}
