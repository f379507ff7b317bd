/*
 * Drives a serial receipt printer. PrintReceipt opens the port at 9600 bit/s, writes each prepared
 * line followed by the line-end command, then sends feed, cut and feed, and closes the port.
 * Commands are kept as spaced hexadecimal texts and decoded to bytes just before each write.
 */
#include "agent/ReceiptPrinter.h"

#include "agent/ReceiptLines.h"
#include "platform/HexText.h"
#include "platform/Prefix.h"

std::string CReceiptPrinter::PortName(int portNumber)
{
    return CPrefix::SerialPortName(portNumber);
}

int CReceiptPrinter::Open(int portNumber, int speed)
{
    // An object holds one open port at a time; a second Open fails instead of reopening.
    if (m_port.IsOpen())
        return -1;
    // The port reports success as 1, which maps to this class's 0 / -1 convention.
    return m_port.Open(PortName(portNumber), std::to_string(speed)) == 1 ? 0 : -1;
}

void CReceiptPrinter::WriteCommand(const char* hexText)
{
    const std::vector<std::uint8_t> bytes = CHexText::DecodeSpaced(hexText);
    m_port.Write(bytes.data(), bytes.size());
}

void CReceiptPrinter::PrintLine(std::string_view text)
{
    // Written from the caller's buffer, so the card number line leaves no copy behind.
    m_port.Write(text.data(), text.size());
    WriteCommand(kLineEnd);
}

void CReceiptPrinter::Finish()
{
    WriteCommand(kFeedThree);
    WriteCommand(kCut);
    WriteCommand(kFeedThree);
}

void CReceiptPrinter::Close()
{
    m_port.Close();
}

int CReceiptPrinter::PrintReceipt(int portNumber, const CReceiptLines& lines)
{
    constexpr int kPrinterSpeed = 9600;
    CReceiptPrinter printer;
    if (printer.Open(portNumber, kPrinterSpeed) != 0)
        return -1;
    for (const std::string& line : lines.Lines())
        printer.PrintLine(line);
    printer.Finish();
    printer.Close();
    return 0;
}
