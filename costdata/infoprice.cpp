#include "costdata/infoprice.h"

#include "core/colecurrency.h"

InfoPrice::InfoPrice() noexcept
{
    Clear();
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
