#include "agent/TradeReceipt.h"

#include "agent/ReceiptPrinter.h"

int CTradeReceipt::Print(int printerPort, const char* record, const SReceiptInputs& inputs)
{
    CReceiptLines lines;  // wipes its card number line when it goes
    if (!lines.Format(record, inputs, SShopDetails::ReadFromDownKey()))
        return -1;
    return CReceiptPrinter::PrintReceipt(printerPort, lines);
}
