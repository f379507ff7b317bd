#pragma once
#include "agent/ReceiptLines.h"

#include <functional>

// The receipt of an accepted manual trade: the shop's details from the DOWN key, the
// lines formatted from the approval record and the dialog's inputs, printed on the
// receipt printer's port.
class CTradeReceipt {
public:
    // How a receipt reaches a printer: 0, or -1 when it could not be printed.
    using Printer = std::function<int(int printerPort, const char* record, const SReceiptInputs& inputs)>;

    static int Print(int printerPort, const char* record, const SReceiptInputs& inputs);
};
