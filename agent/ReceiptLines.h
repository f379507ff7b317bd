#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the trade dialog typed that a receipt shows (CP949, as typed).
struct SReceiptInputs {
    std::string installment;
    std::string amount;
    std::string serviceCharge;
    std::string tax;
    std::string taxFree;
};

// The shop's details as the last download stored them under the DOWN key
// ("SHPNM", "BSNNO", "SHPADE", "PRENM", "SHPTEL").
struct SShopDetails {
    std::string shopName;
    std::string businessNumber;
    std::string address;
    std::string representative;
    std::string telephone;

    static SShopDetails ReadFromDownKey();
};

// Every line of one receipt, formatted in CP949 and in print order, from a 432-byte
// approval reply record, the dialog's inputs and the shop's details. Card trades
// ("F1", "F2") carry the card kind, installment, serial and merchant number lines; cash
// trades ("H3", "H4") do not. The card number line is wiped (three passes) when the
// lines are destroyed.
class CReceiptLines {
public:
    static constexpr int kRecordSize = 432;

    // False (and no lines) for a record whose trade type is none of the four receipts.
    bool Format(const char* record, const SReceiptInputs& inputs, const SShopDetails& shop);

    bool IsCardTrade() const { return m_cardTrade; }
    const std::vector<std::string>& Lines() const { return m_lines; }

    CReceiptLines() = default;
    CReceiptLines(const CReceiptLines&) = delete;
    CReceiptLines& operator=(const CReceiptLines&) = delete;
    ~CReceiptLines();

private:
    void AddCardNumberLine(std::string_view reply);
    void WipeCardNumberLine();

    std::vector<std::string> m_lines;
    std::size_t m_cardNumberLine = 0;
    bool m_cardTrade = false;
};
