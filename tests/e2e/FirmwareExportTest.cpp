// The whole firmware renewal through the Firmware export of libRoderOZ.so, against the
// readersim program and the hostsim program with its file server.
#include "engine/api/RoderOZ.h"
#include "platform/Prefix.h"
#include "support/ReadersimProcess.h"
#include "support/TempPrefix.h"
#include "tests/tools/HostsimProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kPort = 8;

// The image hostsim's file server encrypts: byte i is (i * 31 + 7) mod 256.
std::string ServedImage(std::size_t size)
{
    std::string image(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return image;
}

TEST(FirmwareExport, ReaderReceivesTheDecryptedImage)
{
    CTempPrefix prefix;
    CHostsimProcess host(R"({"fileServer": {"size": 1000, "key": "RZSIM-NEW-CERT-0"}})");
    // The reader authorises with the key the file was made with and blocks of 300 bytes.
    CReadersimProcess reader(kPort, R"({"updateAnswer": {"block": "RZSIM-NEW-CERT-0002", "version": "0300"}})");
    ASSERT_TRUE(reader.Ready()) << reader.Output();

    char result[146];
    std::memset(result, ' ', sizeof(result));
    ASSERT_EQ(Firmware(result, "0100", kPort, "127.0.0.1", host.Port(), "3148995292", "RIVARUVERO          "), RZ_OK)
        << host.Output();
    EXPECT_EQ(std::string(result + 61, 4), "0000");
    EXPECT_EQ(result[145], ' ');

    // Information, authorisation, then four blocks carrying 1000 image bytes and 200 zeros.
    std::string image;
    std::vector<std::string> counts;
    for (const CReadersimProcess::Bytes& frame : reader.Frames(7)) {
        if (frame.size() < 31 || frame[3] != 0x56)
            continue;
        const std::string data(frame.begin() + 4, frame.end() - 2);
        counts.push_back(data.substr(14, data.find('\0', 14) - 14));
        image += data.substr(24);
    }
    EXPECT_EQ(reader.Codes(7), (std::vector<int>{0xA0, 0x52, 0x54, 0x56, 0x56, 0x56, 0x56}));
    EXPECT_EQ(counts, (std::vector<std::string>{"300", "600", "900", "1200"}));
    EXPECT_EQ(image, ServedImage(1000) + std::string(200, '\0'));
    // The firmware file lived only for the update.
    EXPECT_FALSE(std::filesystem::exists(CPrefix::DriveC() / "Zezer" / "ZEZER_FIRMWARE.BIN"));
}

}  // namespace
