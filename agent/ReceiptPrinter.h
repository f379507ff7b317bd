#pragma once
#include "agent/SerialPort.h"

#include <string>
#include <string_view>

class CReceiptLines;

// The serial receipt printer: text lines in CP949, each followed by "0D 0A", and the
// feed-cut-feed commands at the end, all written as hexadecimal command texts.
class CReceiptPrinter {
public:
    // "COM3" for ports up to 9, "\\.\COM12" from 10 on.
    static std::string PortName(int portNumber);

    // 0, or -1 when a port is open already or this one cannot be opened.
    int Open(int portNumber, int speed);
    void PrintLine(std::string_view text);
    void Finish();
    void Close();

    // Opens the printer at 9600 bit/s, prints every line, finishes and closes:
    // 0, or -1 when the port cannot be opened.
    static int PrintReceipt(int portNumber, const CReceiptLines& lines);

    // The command texts the printer understands.
    static constexpr const char* kLineEnd = "0D 0A";       // carriage return, line feed
    static constexpr const char* kFeedThree = "1B 64 03";  // feed three lines
    static constexpr const char* kCut = "1B 69";           // cut the paper

private:
    // Writes a command text as its bytes; a failed write is lost silently.
    void WriteCommand(const char* hexText);

    CSerialPort m_port;
};
