// The printer capture: its stream parser and renderings on a fixture and on bad input, the
// capture in-process with its record file, and the program in both of its modes.
#include "tools/printercap/PrinterCapture.h"
#include "tools/printercap/PrinterStream.h"
#include "tools/printercap/ReceiptPicture.h"
#include "tools/printercap/ReceiptText.h"

#include "support/ProgramRun.h"
#include "support/TempPrefix.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

// Port 9 appears as dosdevices/com9 under the temporary prefix, as the tests below check.
constexpr int kPort = 9;
const char* const kProgram = RZ_BINARY_DIR "/tools/printercap/printercap";

// The pictures need the fonts of a GUI application (offscreen in tests).
void NeedGuiApplication()
{
    // Only one QGuiApplication may exist in a process, so a later call reuses the first.
    if (QGuiApplication::instance() != nullptr)
        return;
    // A platform already set in the environment is kept; otherwise the offscreen one is used, so
    // no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because the application keeps argc and argv for its lifetime, and the
    // static application lives until the process exits.
    static int argc = 1;
    static char name[] = "PrinterCapTest";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// Two lines of a receipt, a stray CR, the feed-cut-feed end, an unknown command, a bell,
// and a last line that never ended.
const std::string kFixture =
    "\xC4\xAB\xB5\xE5\xBD\xC2\xC0\xCE\r\n"  // 카드승인
    "[AMOUNT] : 50000\xBF\xF8\r\n"          // ...원
    "A\rB\r\n"
    "\x1B" "d" "\x03" "\x1B" "i" "\x1B" "d" "\x03"
    "\x1B" "@" "\x07"
    "tail";
// CR LF ends a line and a lone CR is dropped ("A\rB" gives "AB"). Commands and unknown bytes
// become bracketed marks, and text cut off at the end is flagged.
const std::string kFixtureText =
    "카드승인\n"
    "[AMOUNT] : 50000원\n"
    "AB\n"
    "[feed 3]\n"
    "[cut]\n"
    "[feed 3]\n"
    "[command 1B 40]\n"
    "[command 07]\n"
    "tail [no line end]\n";

std::string ReadAll(const std::filesystem::path& path)
{
    return CProgramRun::ReadFile(path);
}

TEST(PrinterStream, FixtureRendersAsTextWithMarks)
{
    // The fixture holds a single cut, so it counts as one receipt.
    EXPECT_EQ(CReceiptText::Render(CPrinterStream::Parse(kFixture)), kFixtureText);
    const CPrinterCapture::Bytes bytes(kFixture.begin(), kFixture.end());
    EXPECT_EQ(CPrinterStream::CountReceipts(bytes), 1u);
}

TEST(PrinterStream, BadInputNeverBreaksEitherRendering)
{
    NeedGuiApplication();
    // The fixed seed makes the 64 KiB of noise the same on every run.
    std::mt19937 random(20261213);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"\x1B", "[unfinished 1B]\n"},
        {"AB\x1B" "d", "AB [no line end]\n[unfinished 1B 64]\n"},
        {"\xFF\xFE\x81\r\n", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n"},  // no CP949: replacement characters
        {"\xB0", "\xEF\xBF\xBD [no line end]\n"},                       // half a Korean character
        {std::string(20000, '\n'), ""},
        {noise, ""},
    };
    for (const auto& c : cases) {
        const std::vector<SPrinterItem> items = CPrinterStream::Parse(c.bytes);
        const std::string text = CReceiptText::Render(items);
        // An empty expected text means only that both renderings must not fail. The 20000-newline
        // and noise cases are checked this way.
        if (!c.text.empty()) {
            EXPECT_EQ(text, c.text);
        }
        const QImage picture = CReceiptPicture::Render(items);
        EXPECT_FALSE(picture.isNull());
        // 20000 blank lines must still give a picture under 32767 pixels tall.
        EXPECT_LT(picture.height(), 32767) << "the picture stays drawable however long the input";
    }
}

TEST(PrinterCapture, KeepsAndRecordsEveryByteOnItsPort)
{
    CTempPrefix prefix;
    CPrinterCapture printer;
    std::string error;
    // The record file is set before Start, so every byte from the first write on is recorded.
    ASSERT_TRUE(printer.SetRecordFile(prefix.Path() / "record.bin", error)) << error;
    ASSERT_TRUE(printer.Start(kPort, error)) << error;
    ASSERT_EQ(printer.LinkPath(), prefix.Path() / "dosdevices/com9");

    const int line = ::open(printer.LinkPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(line, 0);
    ASSERT_EQ(::write(line, kFixture.data(), kFixture.size()), static_cast<ssize_t>(kFixture.size()));
    ::close(line);
    // Both waits are bounded at 10 s. The byte count makes sure the bytes after the cut, up to
    // "tail", have arrived.
    ASSERT_TRUE(printer.WaitForReceipts(1, 10000));
    ASSERT_TRUE(printer.WaitForBytes(kFixture.size(), 10000));
    const CPrinterCapture::Bytes received = printer.Received();
    EXPECT_EQ(std::string(received.begin(), received.end()), kFixture);

    // After HangUp the record file holds every byte and the port link is removed, but the bytes
    // received stay readable.
    printer.HangUp();
    EXPECT_EQ(ReadAll(prefix.Path() / "record.bin"), kFixture);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(prefix.Path() / "dosdevices/com9")));
    EXPECT_EQ(printer.Received().size(), kFixture.size()) << "kept after the hang-up";
}

TEST(PrinterCapProgram, RendersARecordedFileAsTextAndPicture)
{
    NeedGuiApplication();
    CTempDir dir;
    std::ofstream(dir.Path() / "record.bin", std::ios::binary) << kFixture;
    // --render reads a recorded file and writes both renderings; no port is opened in this mode.
    CProgramRun run({kProgram, "--render", (dir.Path() / "record.bin").string(), "--text",
                     (dir.Path() / "receipt.txt").string(), "--png", (dir.Path() / "receipt.png").string()},
                    dir.Path() / "out.txt");
    ASSERT_EQ(run.AwaitExit(30000), 0) << run.Output();
    EXPECT_EQ(ReadAll(dir.Path() / "receipt.txt"), kFixtureText);
    const QImage picture(QString::fromStdString((dir.Path() / "receipt.png").string()));
    ASSERT_FALSE(picture.isNull());
    // Row 40 at half the width lies in the margin above the first line's text, so it must be white
    // paper.
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, 40), QColor(Qt::white)) << "paper under the first line's margin";
}

TEST(PrinterCapProgram, CapturesOnItsPortUntilStoppedAndRecords)
{
    CTempPrefix prefix;
    CTempDir dir;
    CProgramRun run({kProgram, "--port", "9", "--record", (dir.Path() / "record.bin").string(), "--text",
                     (dir.Path() / "receipt.txt").string()},
                    dir.Path() / "out.txt");
    // The port link exists only after the program prints "ready at", so it is opened only then.
    ASSERT_NE(run.AwaitLine("ready at"), "") << run.Output();
    const int line = ::open((prefix.Path() / "dosdevices/com9").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(line, 0);
    ASSERT_EQ(::write(line, kFixture.data(), kFixture.size()), static_cast<ssize_t>(kFixture.size()));
    ::close(line);
    // "[cut]" in the program's output shows that it parsed the stream at least up to the cut.
    ASSERT_NE(run.AwaitLine("[cut]"), "") << run.Output();
    EXPECT_EQ(run.Stop(), 0);
    EXPECT_EQ(ReadAll(dir.Path() / "record.bin"), kFixture);
    EXPECT_EQ(ReadAll(dir.Path() / "receipt.txt"), kFixtureText);

    // Port 0 is refused with exit status 2.
    CProgramRun bad({kProgram, "--port", "0"}, dir.Path() / "bad.txt");
    EXPECT_EQ(bad.AwaitExit(30000), 2);
}

}  // namespace
