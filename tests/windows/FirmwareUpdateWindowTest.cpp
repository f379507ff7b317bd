// The reader's firmware update shown offscreen against the simulated reader: the blocks
// and counts on the wire, the progress window, and every way the update ends.
#include "engine/host/FirmwareCipher.h"
#include "engine/host/FirmwareFile.h"
#include "engine/windows/FirmwareUpdateWindow.h"

#include "support/RecordingPresenter.h"
#include "windows/WindowTest.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace windowtest;
namespace fs = std::filesystem;

// Checks the reader firmware update of CFirmwareUpdateWindow. Each case writes the image
// encrypted, starts a fresh simulated reader, and lets the window decrypt the image and send it as
// block frames. Blocks() then picks those frames out of what the reader received, and SBlock
// splits each one into its text fields and payload. Every case checks the result, the messages
// given to the recording presenter, whether the firmware file is still there, and that the port
// and the window's worker threads are released.
const std::string kKey = "FIRMWARE-KEY-016 and more";  // the first 16 bytes are the key
// Command code of the block frames; Blocks() keeps only received frames with this code, so other
// commands on the wire are not counted.
constexpr std::uint8_t kBlockCode = 0x56;

// Byte i is (i * 13 + 5) mod 256: byte 0 is 5, byte 1 is 18 and byte 20 is 265 & 0xFF = 9, so a
// shifted or dropped byte shows up in the byte-for-byte comparison.
std::string PlainImage(std::size_t size)
{
    std::string image(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<char>((i * 13 + 5) & 0xFF);
    return image;
}

// Encrypts the image with the first 16 bytes of kKey into a buffer of the same size and writes it
// at CFirmwareFile::Path(), creating the directory first so the stream can open on a fresh tree.
void WriteFirmwareFile(const std::string& plain)
{
    std::string file(plain.size(), '\0');
    ASSERT_EQ(CFirmwareCipher::Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                                       reinterpret_cast<std::uint8_t*>(file.data()),
                                       reinterpret_cast<const std::uint8_t*>(kKey.data()), 16),
              0);
    fs::create_directories(CFirmwareFile::Directory());
    std::ofstream(CFirmwareFile::Path(), std::ios::binary) << file;
}

// A block frame's fields: identifier, length, count (texts up to their zero bytes) and block.
struct SBlock {
    std::string id, length, count, bytes;
    // Layout of the frame data: identifier in bytes 0-3, image length in 4-13, running count in
    // 14-23, and the block bytes from offset 24 to the end.
    explicit SBlock(const Bytes& frame)
    {
        const std::string data = Data(frame);
        const auto text = [&](std::size_t at, std::size_t width) {
            const std::string field = data.substr(at, width);
            return field.substr(0, field.find('\0'));
        };
        id = text(0, 4);
        length = text(4, 10);
        count = text(14, 10);
        bytes = data.substr(24);
    }
};

class FirmwareUpdateWindowTest : public WindowTest {
protected:
    // Runs the update on `port` with the identifier "0100", which every block's id field is
    // compared with; key and block length go through as text so malformed ones can be passed.
    EFirmwareUpdateResult Update(std::string_view key, std::string_view blockLength, int port = kPort)
    {
        m_window.Link().SetWaitCap(1000);  // a block nobody answers
        return m_window.UpdateReaderFirmware(port, "0100", key, blockLength);
    }
    // A fresh simulated reader for each case (the one before goes first, with its link).
    void RestartReader(const std::string& scenarioJson)
    {
        m_sim.reset();
        CReaderSimScenario scenario = CReaderSimScenario::Default();
        std::string error;
        ASSERT_TRUE(CReaderSimScenarioParser::Parse(scenarioJson, scenario, error)) << error;
        m_sim = std::make_unique<CReaderSimThread>();
        ASSERT_TRUE(m_sim->Start(kPort, std::move(scenario), error)) << error;
    }
    std::vector<SBlock> Blocks() const
    {
        std::vector<SBlock> blocks;
        for (const Bytes& frame : m_sim->Received())
            if (Code(frame) == kBlockCode)
                blocks.emplace_back(frame);
        return blocks;
    }

    std::unique_ptr<CReaderSimThread> m_sim;
    CRecordingPresenter m_presenter;
    CFirmwareUpdateWindow m_window{m_presenter};
};

TEST_F(FirmwareUpdateWindowTest, ImageGoesOutInBlocksWithTheRunningCount)
{
    // In these cases the block count is the image size divided by the block length, rounded down,
    // plus one, and each count field is the running total sent. 1000/300 gives 3 + 1 = 4 blocks
    // (300 to 1200), 600/300 gives 2 + 1 = 3, and 1/4066 gives one block. The leading space in "
    // 4066" is still read as the length.
    const struct {
        std::size_t size;
        const char* blockLength;
        std::vector<std::string> counts;
    } cases[] = {
        {1000, "300", {"300", "600", "900", "1200"}},      // 100 image bytes and 200 zeros last
        {600, "300", {"300", "600", "900"}},               // a last block of zeros only
        {1, " 4066", {"4066"}},                            // the longest block the reader takes
    };
    for (const auto& c : cases) {
        RestartReader("{}");
        const std::string plain = PlainImage(c.size);
        WriteFirmwareFile(plain);
        ASSERT_EQ(Update(kKey, c.blockLength), EFirmwareUpdateResult::Ok) << c.size;

        const std::vector<SBlock> blocks = Blocks();
        ASSERT_EQ(blocks.size(), c.counts.size()) << c.size;
        std::string sent;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].id, "0100");
            // Every block carries the whole image size, not the size of that block.
            EXPECT_EQ(blocks[i].length, std::to_string(c.size));
            EXPECT_EQ(blocks[i].count, c.counts[i]) << c.size << " block " << i;
            sent += blocks[i].bytes;
        }
        // The decrypted image byte for byte, then zeros up to the end of the last block.
        const std::string padding(sent.size() - plain.size(), '\0');
        EXPECT_EQ(sent, plain + padding) << c.size;
        EXPECT_FALSE(fs::exists(CFirmwareFile::Path())) << c.size;
        EXPECT_TRUE(PortReleased());
        EXPECT_TRUE(m_presenter.shown.empty());
    }
}

TEST_F(FirmwareUpdateWindowTest, ProgressWindowIgnoresEnterAndEsc)
{
    RestartReader("{}");
    WriteFirmwareFile(PlainImage(1000));
    QString count, length;
    CWindowDriver driver;
    // The driver presses Return, then Esc, then closes the dialog, yet the update still ends Ok
    // with all four blocks, so none of these stops the transfer. The When action records the two
    // labels once the count label shows a value that is neither empty nor "0".
    driver.At(0, [](QDialog& d) { CWindowDriver::Press(d, Qt::Key_Return); })
        .At(20, [](QDialog& d) { CWindowDriver::Press(d, Qt::Key_Escape); })
        .At(40, [](QDialog& d) { d.close(); })
        .When([] {
                  auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                  auto* label = d ? d->findChild<QLabel*>("6002") : nullptr;
                  return label != nullptr && label->text() != "0" && !label->text().isEmpty();
              },
              [&](QDialog& d) {
                  count = d.findChild<QLabel*>("6002")->text();
                  length = d.findChild<QLabel*>("6008")->text();
              });
    ASSERT_EQ(Update(kKey, "300"), EFirmwareUpdateResult::Ok);
    EXPECT_EQ(Blocks().size(), 4u);

    const CWindowDriver::SSeen& seen = driver.Seen();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "ZEZER");
    EXPECT_TRUE(seen.lines.contains(Shown("TMS 업그레이드")));
    EXPECT_TRUE(seen.lines.contains("/"));
    EXPECT_TRUE(seen.buttons.isEmpty());
    EXPECT_TRUE(seen.topmost);
    // The count is sampled while blocks are still going out, so any of the four running totals is
    // accepted.
    EXPECT_TRUE(QStringList({"300", "600", "900", "1200"}).contains(count)) << count.toStdString();
    EXPECT_EQ(length, "1000");
    EXPECT_TRUE(WindowWorkers().empty());
}

TEST_F(FirmwareUpdateWindowTest, EveryEndAndWhatItLeaves)
{
    // Each row gives the reader scenario, key, block length, file size written (-1 writes none)
    // and port. Then come the expected result, the presenter messages, the block frames the reader
    // got and whether the file remains. An empty key shows "File Error" and a short key "Decrypt
    // Error". A reply of 57 with result 01 still ends Ok after four blocks, and only the port that
    // does not open leaves the file behind.
    const struct {
        const char* name;
        const char* reader;     // readersim scenario
        std::string key;
        const char* blockLength;
        int fileSize;           // -1: no file
        int port;
        EFirmwareUpdateResult result;
        std::vector<std::string> shown;
        std::size_t blocks;     // block frames the reader got
        bool fileLeft;
    } cases[] = {
        {"empty key", "{}", "", "300", 1000, kPort, EFirmwareUpdateResult::KeyOrDecrypt, {"File Error"}, 0, false},
        {"key shorter than 16 bytes", "{}", "SHORT", "300", 1000, kPort, EFirmwareUpdateResult::KeyOrDecrypt,
         {"Decrypt Error"}, 0, false},
        {"NAK on the second block", R"({"firmware": {"nakAtBlock": 2}})", kKey, "300", 1000, kPort,
         EFirmwareUpdateResult::BlockRefused, {}, 2, false},
        {"silence on the third block", R"({"faults": [{"command": "56", "from": 3, "reply": "silence"}]})", kKey,
         "300", 1000, kPort, EFirmwareUpdateResult::BlockRefused, {}, 3, false},
        {"ESC on the first block", R"({"faults": [{"command": "56", "reply": "esc"}]})", kKey, "300", 1000, kPort,
         EFirmwareUpdateResult::BlockRefused, {}, 1, false},
        {"block refused with its answer", R"({"firmware": {"reply": "57", "result": "01"}})", kKey, "300", 1000,
         kPort, EFirmwareUpdateResult::Ok, {}, 4, false},
        {"no firmware file", "{}", kKey, "300", -1, kPort, EFirmwareUpdateResult::FileError, {"File Error"}, 0, false},
        {"empty firmware file", "{}", kKey, "300", 0, kPort, EFirmwareUpdateResult::FileError, {"File Error"}, 0,
         false},
        {"block length zero", "{}", kKey, "0", 1000, kPort, EFirmwareUpdateResult::BlockRefused, {}, 0, false},
        {"block length no number", "{}", kKey, "abc", 1000, kPort, EFirmwareUpdateResult::BlockRefused, {}, 0, false},
        {"block length beyond a frame", "{}", kKey, "4067", 1000, kPort, EFirmwareUpdateResult::BlockRefused, {}, 0,
         false},
        {"port that does not open", "{}", kKey, "300", 1000, kPort + 1, EFirmwareUpdateResult::PortNotOpened,
         {"Port Open Error"}, 0, true},
    };
    for (const auto& c : cases) {
        RestartReader(c.reader);
        // Removed first, so the no-file case and the fileLeft check see only what this case wrote.
        fs::remove(CFirmwareFile::Path());
        if (c.fileSize >= 0)
            WriteFirmwareFile(PlainImage(static_cast<std::size_t>(c.fileSize)));
        // Cleared so each case compares only the messages its own update showed.
        m_presenter.shown.clear();
        EXPECT_EQ(Update(c.key, c.blockLength, c.port), c.result) << c.name;
        EXPECT_EQ(m_presenter.shown, c.shown) << c.name;
        EXPECT_EQ(Blocks().size(), c.blocks) << c.name;
        EXPECT_EQ(fs::exists(CFirmwareFile::Path()), c.fileLeft) << c.name;
        EXPECT_TRUE(PortReleased()) << c.name;
        EXPECT_TRUE(WindowWorkers().empty()) << c.name;
    }
    // No case after the reply-57 case gets a block answered, so the kept last answer still holds
    // that case's "01" result.
    EXPECT_EQ(std::string(m_window.LastAnswer().result, 2), "01");
}

}  // namespace
