/*
 * Updates the reader's firmware from the fetched file. UpdateReaderFirmware checks the key, opens
 * the port and stores the zero-padded update id, then calls Transfer. Transfer reads the file,
 * removes it, decrypts it into m_image and sizes m_block. RunTransfer shows the progress dialog
 * while a worker runs SendBlocks. SendBlocks sends each block and sets m_success only after the
 * last block is sent. Results that have a message go through Refuse, and the image and block
 * buffer are cleared after every transfer.
 */
#include "engine/windows/FirmwareUpdateWindow.h"

#include "engine/host/FirmwareFile.h"
#include "engine/reader/ReaderPortSession.h"
#include "engine/windows/FirmwareProgressDialog.h"
#include "engine/windows/MessagePresenter.h"
#include "engine/windows/WindowApplication.h"
#include "engine/windows/WindowWorker.h"
#include "wire/WireLayout.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kCaption = "ZEZER";
constexpr const char* kWorkerName = "rz-firmware";

} // namespace

CFirmwareUpdateWindow::CFirmwareUpdateWindow(CMessagePresenter& presenter) : m_presenter(presenter) {}

CFirmwareUpdateWindow::~CFirmwareUpdateWindow() = default;

// Leading blanks are skipped and digits are read until a non-digit. For example, "  512" gives
// 512, "12ab" gives 12, and "-5" or "" give 0. A value past kMaxBlockLength returns 0 as soon as
// it is exceeded, so a long digit string cannot overflow.
std::size_t CFirmwareUpdateWindow::BlockLength(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::size_t>(text[i] - '0');
        if (value > CReaderFirmwareCommands::kMaxBlockLength)
            return 0;
    }
    return value;
}

EFirmwareUpdateResult CFirmwareUpdateWindow::Refuse(EFirmwareUpdateResult result, const char* message)
{
    if (message != nullptr)
        m_presenter.Show(message, kCaption);
    return result;
}

EFirmwareUpdateResult CFirmwareUpdateWindow::UpdateReaderFirmware(int port, std::string_view updateId,
                                                                  std::string_view key, std::string_view blockLength)
{
    key = CWireLayout::UpToZero(key);
    // An empty key removes the file and ends before the port is opened.
    if (key.empty()) {
        CFirmwareFile::Remove();
        return Refuse(EFirmwareUpdateResult::KeyOrDecrypt, "File Error");
    }
    if (m_link.Open(port, kBaud) != EReaderResult::Ok)
        return Refuse(EFirmwareUpdateResult::PortNotOpened, "Port Open Error");
    EFirmwareUpdateResult result = EFirmwareUpdateResult::Ok;
    {
        // The braces bound the session object's life, so it ends before the image is cleared and
        // before any message box.
        const CReaderPortSession closing(m_link);
        // The id is padded or cut to exactly 4 bytes. For example, "12" becomes '1', '2', 0, 0.
        std::memset(m_updateId, 0, sizeof(m_updateId));
        updateId = CWireLayout::UpToZero(updateId);
        std::memcpy(m_updateId, updateId.data(), std::min(updateId.size(), sizeof(m_updateId)));
        result = Transfer(key, BlockLength(blockLength));
    }
    // The decrypted image and the block buffer are dropped on every path that reached Transfer.
    m_image = CFirmwareImage();
    m_block.clear();
    switch (result) {
    case EFirmwareUpdateResult::FileError:
        return Refuse(result, "File Error");
    case EFirmwareUpdateResult::KeyOrDecrypt:
        return Refuse(result, "Decrypt Error");
    default:
        return result;
    }
}

EFirmwareUpdateResult CFirmwareUpdateWindow::Transfer(std::string_view key, std::size_t blockLength)
{
    m_success = false;
    std::vector<std::uint8_t> file;
    const CFirmwareFile::ERead read = CFirmwareFile::Read(file);
    // A missing file returns before Remove, so nothing is removed.
    if (read == CFirmwareFile::ERead::Missing)
        return EFirmwareUpdateResult::FileError;
    // From here on the file goes, whatever happens: a later run never takes it up again.
    CFirmwareFile::Remove();
    if (read != CFirmwareFile::ERead::Ok)
        return EFirmwareUpdateResult::FileError;
    // A zero block length is refused only after the file is already gone.
    if (blockLength == 0)
        return EFirmwareUpdateResult::BlockRefused;
    if (m_image.Decrypt(file, key) != 0)
        return EFirmwareUpdateResult::KeyOrDecrypt;
    m_block.assign(blockLength, 0);
    // The running count starts at the block length, not at zero. For example, with 512 the first
    // block goes with count 512, then 1024, and so on.
    m_sentCount = static_cast<std::uint32_t>(blockLength);
    RunTransfer();
    return m_success ? EFirmwareUpdateResult::Ok : EFirmwareUpdateResult::BlockRefused;
}

void CFirmwareUpdateWindow::RunTransfer()
{
    const auto length = static_cast<std::uint32_t>(m_image.Length());
    // Without a window system the blocks go on this thread with a token that never stops and no
    // progress display.
    if (!CWindowApplication::Ensure()) {
        SendBlocks(std::stop_token(), [](std::uint32_t, std::uint32_t) {});
        return;
    }
    CFirmwareProgressDialog dialog;
    dialog.ShowProgress(0, length);
    CWindowWorker worker;  // declared after the dialog: stopped and joined before it goes
    worker.Start(kWorkerName, [this, &dialog](std::stop_token stop) {
        SendBlocks(stop, [&dialog](std::uint32_t count, std::uint32_t total) { dialog.ShowProgress(count, total); });
        // The worker closes the dialog whether the sending finished or failed; m_success tells the
        // two apart.
        dialog.RequestClose();
    });
    dialog.exec();
    // The worker is stopped after exec returns, so nothing else touches m_image, m_block or
    // m_sentCount after this.
    worker.Stop();
}

void CFirmwareUpdateWindow::SendBlocks(std::stop_token stop, const FProgress& progress)
{
    CReaderFirmwareCommands commands(m_link);
    const auto length = static_cast<std::uint32_t>(m_image.Length());
    const std::size_t blocks = CFirmwareImage::BlockCount(m_image.Length(), m_block.size());
    const std::string_view id(m_updateId, sizeof(m_updateId));
    for (std::size_t i = 0; i < blocks; ++i) {
        // Only the window's end asks for a stop; the transfer does not outlive it.
        if (stop.stop_requested())
            return;
        m_image.CopyBlock(i, m_block);
        // The first block that is not acknowledged ends the loop, leaving m_success false.
        if (commands.SendFirmwareBlock(id, length, m_sentCount, m_block, m_answer) != EReaderResult::Ok)
            return;
        // Progress reports the count the block was sent with, before it advances by the block
        // length.
        progress(m_sentCount, length);
        m_sentCount += static_cast<std::uint32_t>(m_block.size());
        // The buffer is zeroed between blocks so no firmware bytes stay in it between copies.
        std::fill(m_block.begin(), m_block.end(), 0);
    }
    m_success = true;
}
