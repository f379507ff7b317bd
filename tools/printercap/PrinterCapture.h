#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CReaderSimPty;

// The receipt printer as the agent sees it: a pseudo-terminal linked as
// $RIVARUVERO_PREFIX/dosdevices/comN whose every received byte is kept (and appended to a
// record file when one is set), taken on a thread of its own until the object goes.
//
//     CPrinterCapture printer;
//     printer.Start(3, error);                      // COM3 of the current prefix
//     CReceiptPrinter::PrintReceipt(3, lines);
//     printer.WaitForReceipts(1, 5000);             // the cut and its feed arrived
//     CPrinterStream::Parse(printer.Received())...  // or CReceiptText / CReceiptPicture
class CPrinterCapture {
public:
    using Bytes = std::vector<std::uint8_t>;

    CPrinterCapture();
    ~CPrinterCapture();
    CPrinterCapture(const CPrinterCapture&) = delete;
    CPrinterCapture& operator=(const CPrinterCapture&) = delete;

    // Every byte received from now on is appended to `path` (created or emptied first).
    bool SetRecordFile(const std::filesystem::path& path, std::string& error);
    // False with a reason in `error` when the terminal or its link could not be made.
    bool Start(int port, std::string& error);
    // A printer that stops taking bytes (paper out, busy): the line fills up and the
    // sender's writes stall. Taking them again empties it.
    void SetPaused(bool paused);
    // Closes the printer's end of the line: the agent's port sees a hang-up. What was
    // received stays readable.
    void HangUp();

    Bytes Received() const;
    // Bounded waits; true once that much has arrived.
    bool WaitForBytes(std::size_t count, int limitMs) const;
    // Receipts end with the cut and the three-line feed after it.
    bool WaitForReceipts(std::size_t count, int limitMs) const;

    std::filesystem::path LinkPath() const;

private:
    void Run();
    void Wake();

    std::unique_ptr<CReaderSimPty> m_pty;
    int m_wake = -1;  // eventfd: stop, or look at the pause flag again
    bool m_stop = false;
    bool m_paused = false;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    Bytes m_received;
    std::ofstream m_record;
    std::thread m_thread;
};
