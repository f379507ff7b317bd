#pragma once
#include <cstdint>
#include <string_view>

struct CTransactionWorkArea;

// The amounts of a trade as the flows keep them in the work area: the caller's fields,
// their values and the total the customer pays (amount + service charge + tax; the
// tax-free amount is not added).
class CTradeAmounts {
public:
    // The reader shows the total in ten digits.
    static constexpr std::int64_t kMaxTotal = 9'999'999'999;

    // Copies the caller's fields, takes their values and writes the total as 10 digits.
    // False when the total does not fit them (nothing is shown to the customer then).
    static bool Take(CTransactionWorkArea& work, std::string_view amount, std::string_view serviceCharge,
                     std::string_view tax, std::string_view taxFree);
    // Rewrites amount (12 digits), service charge and tax (9 each) zero-padded from their values.
    static void ZeroPad(CTransactionWorkArea& work);
    // Sets the amount (12 digits) to the total and service charge and tax to zero, as a
    // cancel of the whole charged sum carries them.
    static void WholeTotal(CTransactionWorkArea& work);
};
