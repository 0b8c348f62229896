#include "costdata/infoprice.h"

#include "core/colecurrency.h"

InfoPrice::InfoPrice() noexcept
{
    IdPrezzo = -1;
    // The value MFC makes of units -1 and ten-thousandths -1.
    Prezzo = COleCurrency(-1, -1).GetTenThousandths();
    Data = COleDateTime::GetCurrentTime();
}

void InfoPrice::Clear() noexcept
{
    *this = InfoPrice();
}
