#pragma once
#include "engine/flows/FirmwareUpdater.h"
#include "engine/host/FirmwareImage.h"
#include "engine/reader/ReaderFirmwareCommands.h"
#include "engine/reader/ReaderLink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string_view>
#include <vector>

class CMessagePresenter;

// The reader's firmware update: the fetched firmware file (CFirmwareFile) decrypted in
// memory, sent to the reader block by block with 0x56 by a worker thread while the
// progress window (CFirmwareProgressDialog) shows the running count, and removed at the
// end.
//
// Results and message boxes: PortNotOpened "Port Open Error"; FileError "File Error"
// (missing, unreadable, empty or larger than CFirmwareFile::kMaxBytes); KeyOrDecrypt
// "File Error" for an empty key (before the port is opened) or "Decrypt Error";
// BlockRefused (no box) for a block refused or unanswered, or a block length that is not
// a number from 1 to CReaderFirmwareCommands::kMaxBlockLength. The file is removed on
// every path except a port that did not open and a file that is not there; the port is
// closed on every path after it opened.
class CFirmwareUpdateWindow final : public CFirmwareUpdater {
public:
    static constexpr int kBaud = 115200;  // the link runs it at 38400

    // The presenter (not owned) shows the message boxes; it must outlive the window.
    explicit CFirmwareUpdateWindow(CMessagePresenter& presenter);
    ~CFirmwareUpdateWindow() override;
    CFirmwareUpdateWindow(const CFirmwareUpdateWindow&) = delete;
    CFirmwareUpdateWindow& operator=(const CFirmwareUpdateWindow&) = delete;

    EFirmwareUpdateResult UpdateReaderFirmware(int port, std::string_view updateId, std::string_view key,
                                               std::string_view blockLength) override;

    // For tests: the link's waits.
    CReaderLink& Link() { return m_link; }
    // The data of the last 0x57 answer.
    const CReaderFirmwareCommands::SBlockAnswer& LastAnswer() const { return m_answer; }

    // The block length text as a number (leading blanks, then digits); 0 when it is no
    // usable length.
    static std::size_t BlockLength(std::string_view text);

private:
    using FProgress = std::function<void(std::uint32_t count, std::uint32_t length)>;

    EFirmwareUpdateResult Transfer(std::string_view key, std::size_t blockLength);
    // Shows the progress window while the worker sends; without a window system the
    // blocks go on the caller's thread.
    void RunTransfer();
    // The worker: every block in turn until one is not acknowledged or a stop is asked.
    void SendBlocks(std::stop_token stop, const FProgress& progress);
    EFirmwareUpdateResult Refuse(EFirmwareUpdateResult result, const char* message);

    CMessagePresenter& m_presenter;
    CReaderLink m_link;
    CFirmwareImage m_image;
    std::vector<std::uint8_t> m_block;
    char m_updateId[4] = {};
    std::uint32_t m_sentCount = 0;
    std::atomic<bool> m_success{false};
    CReaderFirmwareCommands::SBlockAnswer m_answer{};
};
