/*
 * Fills the trade amounts in the work area: Take stores the caller's texts, their values and the
 * ten-digit total, and ZeroPad and WholeTotal later rewrite the text fields from those values.
 */
#include "engine/flows/TradeAmounts.h"

#include "engine/api/TransactionWorkArea.h"
#include "engine/flows/FlowArgument.h"
#include "engine/flows/FlowText.h"

#include <cstdio>

namespace {

template <std::size_t N>
void WriteDigits(char (&out)[N], std::int64_t value)
{
    // Pads with zeros to the field's N - 1 characters; for a ten-digit field (N = 11) a total of
    // 12345 becomes "0000012345".
    std::snprintf(out, N, "%0*lld", static_cast<int>(N - 1), static_cast<long long>(value));
}

} // namespace

bool CTradeAmounts::Take(CTransactionWorkArea& work, std::string_view amount, std::string_view serviceCharge,
                         std::string_view tax, std::string_view taxFree)
{
    CFlowText::Set(work.amount, amount);
    CFlowText::Set(work.serviceCharge, serviceCharge);
    CFlowText::Set(work.tax, tax);
    CFlowText::Set(work.taxFree, taxFree);
    work.amountValue = CFlowArgument::Decimal(amount);
    work.serviceChargeValue = CFlowArgument::Decimal(serviceCharge);
    work.taxValue = CFlowArgument::Decimal(tax);
    work.taxFreeValue = CFlowArgument::Decimal(taxFree);
    work.total = work.amountValue + work.serviceChargeValue + work.taxValue;
    // Checked before the total text is written, so on false totalText keeps what it held while the
    // four texts and values are already replaced.
    if (work.total > kMaxTotal)
        return false;
    WriteDigits(work.totalText, work.total);
    return true;
}

void CTradeAmounts::ZeroPad(CTransactionWorkArea& work)
{
    WriteDigits(work.amount, work.amountValue);
    WriteDigits(work.serviceCharge, work.serviceChargeValue);
    WriteDigits(work.tax, work.taxValue);
}

void CTradeAmounts::WholeTotal(CTransactionWorkArea& work)
{
    WriteDigits(work.amount, work.total);
    WriteDigits(work.serviceCharge, 0);
    WriteDigits(work.tax, 0);
}
