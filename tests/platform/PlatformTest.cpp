/*
 * Exercises the platform helpers one area at a time with fixed inputs and their expected results.
 * It covers text conversion between UTF-8 and CP949, hexadecimal encoding and decoding into
 * bounded buffers, memory wiping, mapping of Windows paths and serial port names, a named mutex
 * and loopback TCP with its failure cases. Each prefix and mutex test first creates a CTempPrefix,
 * and the paths the CPrefix calls return are checked to lie below that prefix.
 */
#include "platform/Cp949.h"
#include "platform/HexText.h"
#include "platform/NamedMutex.h"
#include "platform/Prefix.h"
#include "platform/SecureWipe.h"
#include "platform/Tcp.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/socket.h>

TEST(Cp949, SystemTextsConvertBothWays)
{
    // "승인" is BD C2 C0 CE in CP949: two bytes a syllable, so field widths count bytes.
    EXPECT_EQ(CCp949::FromUtf8("승인"), "\xBD\xC2\xC0\xCE");
    // Four Korean syllables make eight CP949 bytes, plus one space and seven ASCII letters: 8 + 1
    // + 7 = 16.
    EXPECT_EQ(CCp949::FromUtf8("승인요구 Timeout").size(), 16u);
    EXPECT_EQ(CCp949::ToUtf8("\xBD\xC2\xC0\xCE"), "승인");
    EXPECT_EQ(CCp949::ToUtf8(CCp949::FromUtf8("비밀번호 입력횟수 초과")), "비밀번호 입력횟수 초과");
    // Bytes that are not CP949 (a lone lead byte) never stop the conversion.
    EXPECT_EQ(CCp949::ToUtf8("A\xBD"), "A\xEF\xBF\xBD");
    // The emoji has no CP949 form; whatever it becomes, the ASCII character after it must still
    // arrive as the last byte.
    EXPECT_EQ(CCp949::FromUtf8("\xF0\x9F\x98\x80x").back(), 'x');
}

TEST(HexText, UpperCaseDigitsBothWaysAndBounded)
{
    using namespace std::string_literals;
    char out[8];
    // Each byte becomes two upper-case digits, 4 bytes to 8 characters, and the return value
    // counts the characters written.
    EXPECT_EQ(CHexText::Encode("\x00\x1f\xa0\xff"s.data(), 4, out, sizeof out), 8u);
    EXPECT_EQ(std::string(out, 8), "001FA0FF");
    std::string guard(6, '#');
    // With room for 5 characters only two whole bytes fit, 4 characters, so the last two guard
    // characters stay '#'.
    EXPECT_EQ(CHexText::Encode("\x12\x34\x56\x78", 4, guard.data(), 5), 4u) << "only whole bytes";
    EXPECT_EQ(guard, "1234##");

    std::uint8_t bytes[4] = {};
    // Seven characters hold three full pairs and the trailing 1 is dropped; "zZ" decodes to 0x00
    // because non-hex characters count as 0.
    EXPECT_EQ(CHexText::Decode("9fa0zZ1", bytes, 4), 3u) << "pairs only; other characters count as 0";
    EXPECT_EQ(bytes[0], 0x9F);
    EXPECT_EQ(bytes[1], 0xA0);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(CHexText::Decode("1122334455", bytes, 2), 2u) << "bounded by the output";
}

TEST(SecureWipe, LeavesZeros)
{
    unsigned char pin[16];
    std::memset(pin, 0x5A, sizeof(pin));
    CSecureWipe::Wipe(pin);
    for (unsigned char b : pin)
        EXPECT_EQ(b, 0);
    CSecureWipe::Wipe(nullptr, 10); // nothing to do, no crash
}

TEST(Prefix, WindowsPathsMapBelowDriveC)
{
    CTempPrefix prefix;
    // A drive letter in either case and either slash direction maps below drive_c of the prefix,
    // with the rest of the path kept, spaces included.
    EXPECT_EQ(CPrefix::FromWindowsPath("C:\\Zezer\\Log\\ZezerAuth 20261212.log"),
              prefix.Path() / "drive_c/Zezer/Log/ZezerAuth 20261212.log");
    EXPECT_EQ(CPrefix::FromWindowsPath("c:/Zezer/ZEZER_FIRMWARE.BIN"), prefix.Path() / "drive_c/Zezer/ZEZER_FIRMWARE.BIN");
    // A relative path is returned unchanged, not placed in the prefix.
    EXPECT_EQ(CPrefix::FromWindowsPath("./outfile.bmp"), std::filesystem::path("./outfile.bmp"));
    // Port 10 links to dosdevices/com10 in the prefix, the same place SerialPortLinkOf gives for
    // the name COM10.
    EXPECT_EQ(CPrefix::SerialPortLink(10), prefix.Path() / "dosdevices/com10");
}

TEST(Prefix, SerialPortNamesAndTheirLinks)
{
    CTempPrefix prefix;
    EXPECT_EQ(CPrefix::SerialPortName(3), "COM3");
    EXPECT_EQ(CPrefix::SerialPortName(9), "COM9");
    EXPECT_EQ(CPrefix::SerialPortName(10), "\\\\.\\COM10");
    const std::pair<const char*, const char*> linked[] = {
        {"COM3", "com3"}, {"\\\\.\\COM12", "com12"}, {"com5", "com5"}, {"\\\\.\\COM1", "com1"}, {"COM255", "com255"},
    };
    for (const auto& [name, link] : linked)
        EXPECT_EQ(CPrefix::SerialPortLinkOf(name), prefix.Path() / "dosdevices" / link) << name;
    // Each of these gives an empty path: no number, zero, a zero-padded number, trailing or
    // leading characters, a negative sign, another device kind, or a number of five digits.
    for (const char* name : {"", "COM", "COM0", "COM03", "COM3x", "COM-1", "LPT1", "\\\\.\\", "COM12345", " COM3"})
        EXPECT_TRUE(CPrefix::SerialPortLinkOf(name).empty()) << name;
}

TEST(Prefix, FileNamesMatchWithoutRegardToCase)
{
    CTempPrefix prefix;
    // The file is written into DriveC only after EnsureLayout succeeded, so the folder exists.
    ASSERT_TRUE(CPrefix::EnsureLayout());
    const auto dir = CPrefix::DriveC();
    std::ofstream(dir / "20261212.Bin") << "x";
    EXPECT_EQ(CPrefix::FindCaseInsensitive(dir, "20261212.bin"), dir / "20261212.Bin");
    // When nothing matches, the requested name is joined to the folder as given, so the caller
    // still gets a path it can create.
    EXPECT_EQ(CPrefix::FindCaseInsensitive(dir, "missing.bin"), dir / "missing.bin");
}

TEST(Prefix, SerialPortsLinkedOnlyOnFirstStart)
{
    CTempPrefix prefix;
    // Two devices give two links, the second as port 2; the later call finds links in place and
    // adds none, so port 3 never appears.
    EXPECT_EQ(CPrefix::LinkSerialPortsOnFirstStart({"/dev/ttyS0", "/dev/ttyUSB0"}), 2);
    EXPECT_EQ(std::filesystem::read_symlink(CPrefix::SerialPortLink(2)), "/dev/ttyUSB0");
    EXPECT_EQ(CPrefix::LinkSerialPortsOnFirstStart({"/dev/ttyACM0"}), 0) << "entries exist: left alone";
    EXPECT_FALSE(std::filesystem::is_symlink(CPrefix::SerialPortLink(3)));
}

TEST(NamedMutex, OneHolderAtATime)
{
    CTempPrefix prefix;
    {
        // The mutex is held as long as its object lives: a second holder of the same name is
        // refused, a different name is independent, and leaving the block releases it.
        CNamedMutex first("RivarUVEro");
        ASSERT_TRUE(first.Acquired());
        CNamedMutex second("RivarUVEro");
        EXPECT_FALSE(second.Acquired());
        CNamedMutex other("SettingsDialog");
        EXPECT_TRUE(other.Acquired());
    }
    CNamedMutex again("RivarUVEro");
    EXPECT_TRUE(again.Acquired()) << "released with its holder";
}

TEST(Tcp, LoopbackRoundTripAndFailures)
{
    // Port 0 leaves the choice of a free port to the system; LocalPort reads back which one was
    // chosen.
    CUniqueFd listener = CTcp::ListenLoopback(0, 5);
    ASSERT_TRUE(listener.Valid());
    const std::uint16_t port = CTcp::LocalPort(listener.Get());
    ASSERT_NE(port, 0);

    CUniqueFd client = CTcp::Connect("127.0.0.1", port, 2000);
    ASSERT_TRUE(client.Valid());
    // accept runs only after the listener reports readable, so it cannot block the test.
    ASSERT_EQ(CTcp::WaitReadable(listener.Get(), 2000), CTcp::Wait::Ready);
    CUniqueFd server(::accept(listener.Get(), nullptr, nullptr));
    ASSERT_TRUE(server.Valid());

    EXPECT_EQ(CTcp::SendAll(client.Get(), "CTACK\r", 6, 1000), 6u);
    char buffer[16] = {};
    EXPECT_EQ(CTcp::RecvSome(server.Get(), buffer, sizeof(buffer), 1000), 6);
    EXPECT_STREQ(buffer, "CTACK\r");
    // With nothing more sent, a read that times out gives -2, distinct from 0 for a closed peer.
    EXPECT_EQ(CTcp::RecvSome(server.Get(), buffer, sizeof(buffer), 50), -2) << "nothing more: a bounded wait";

    // A peer that hung up: sends fail without killing the process, reads see the close.
    server.Reset();
    EXPECT_EQ(CTcp::RecvSome(client.Get(), buffer, sizeof(buffer), 1000), 0);
    std::size_t sent = 0;
    // The first sends after the peer hung up can still be taken by the local stack, so five are
    // tried and only the last result must be 0.
    for (int i = 0; i < 5; ++i)
        sent = CTcp::SendAll(client.Get(), "x", 1, 100);
    EXPECT_EQ(sent, 0u);

    // Nobody listens on the port any more: refused, quickly.
    listener.Reset();
    EXPECT_FALSE(CTcp::Connect("127.0.0.1", port, 2000).Valid());
    // A name under the reserved .invalid domain cannot resolve, and port 0 cannot be connected to;
    // both must fail.
    EXPECT_FALSE(CTcp::Connect("no.such.host.invalid", port, 2000).Valid());
    EXPECT_FALSE(CTcp::Connect("127.0.0.1", 0, 2000).Valid());
}
