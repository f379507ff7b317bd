// The card-control and key-renewal exports through libRoderOZ.so against the readersim
// program (and hostsim for the key renewal).
#include "config/ConfigStore.h"
#include "engine/api/RoderOZ.h"
#include "platform/Prefix.h"
#include "support/ProgramRun.h"
#include "support/ReadersimProcess.h"
#include "support/TempPrefix.h"
#include "tests/tools/HostsimProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Four output buffers sized as the info export fills them, then eight guard bytes. Char arrays
// need no padding, so guard sits right after info3 and any write past info3 lands in it. The
// constructor fills every byte with '#', so each check can tell written bytes from untouched ones.
struct SInfo {
    char name[33];
    char info1[11];
    char info2[6];
    char info3[3];
    char guard[8];
    SInfo() { std::memset(this, '#', sizeof(*this)); }
};

// One reader session on port 3 whose scenario reports card state "01". It checks the export
// results, the exact bytes each export writes, and the command codes the simulator received, in
// call order.
TEST(ReaderExports, CardControlAgainstTheSimulatedReader)
{
    CTempPrefix prefix;
    CReadersimProcess reader(3, R"({"cardState": ["01"]})");
    ASSERT_TRUE(reader.Ready()) << reader.Output();

    SInfo info;
    ASSERT_EQ(RequestInfo(3, info.name, info.info1, info.info2, info.info3), RZ_OK);
    // The name is 32 characters plus a NUL (33), info1 is 10 plus a NUL and info3 is 2 plus a NUL,
    // while info2 takes all six bytes as text with no NUL.
    EXPECT_EQ(std::string(info.name, 33), std::string("RZSIM-SECURE-READER-0001        ") + '\0');
    EXPECT_EQ(std::string(info.info1, 11), std::string("1009RZSM01") + '\0');
    EXPECT_EQ(std::string(info.info2, 6), "V01000");
    EXPECT_EQ(std::string(info.info3, 3), std::string("01") + '\0');
    EXPECT_EQ(std::string(info.guard, 8), std::string(8, '#'));

    EXPECT_EQ(CardAccept(3), RZ_OK);
    // Four bytes where the state export writes three ("01" and a NUL), so the fourth '#' must
    // survive.
    char state[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(RequestCardState(3, state), RZ_OK);
    EXPECT_EQ(std::string(state, 4), std::string("01\0#", 4));
    EXPECT_EQ(CardEject(3), RZ_OK);

    // RequestInfo alone accounts for two codes, A0 then 58; accept, card state and eject add 22,
    // 26 and 24.
    EXPECT_EQ(reader.Codes(5), (std::vector<int>{0xA0, 0x58, 0x22, 0x26, 0x24}));
}

// Each case runs one export on port 4 against a scenario that spoils the reply to one command
// code. Refusals (NAK, ESC, a frame with another code) become RZ_READER_FAILED and malformed
// replies (EOT, bad check byte) become RZ_REPLY_WRONG. Status frames or garbage ahead of an ACK
// are skipped, so that call still succeeds.
TEST(ReaderExports, ReaderFaultsMapToTheExportResults)
{
    struct SCase {
        const char* name;
        const char* scenario;
        int (*call)();
        int result;
    };
    const SCase cases[] = {
        {"reset refused every time", R"({"faults": [{"command": "A0", "reply": "nak", "times": 0}]})",
         [] { SInfo i; return static_cast<int>(RequestInfo(4, i.name, i.info1, i.info2, i.info3)); }, RZ_READER_FAILED},
        {"information answered with EOT", R"({"faults": [{"command": "58", "reply": "eot"}]})",
         [] { SInfo i; return static_cast<int>(RequestInfo(4, i.name, i.info1, i.info2, i.info3)); }, RZ_REPLY_WRONG},
        {"accept cancelled", R"({"faults": [{"command": "22", "reply": "esc"}]})", [] { return static_cast<int>(CardAccept(4)); },
         RZ_READER_FAILED},
        {"eject answered by a foreign frame", R"({"faults": [{"command": "24", "reply": "frame", "code": "19", "data": "01"}]})",
         [] { return static_cast<int>(CardEject(4)); }, RZ_READER_FAILED},
        {"card state with a bad check byte", R"({"faults": [{"command": "26", "reply": "badLrc"}]})",
         [] { char s[3]; return static_cast<int>(RequestCardState(4, s)); }, RZ_REPLY_WRONG},
        {"status frames and garbage before the ACK", R"({"faults": [{"command": "24", "reply": "ack", "before": ["garbage", "status"]}]})",
         [] { return static_cast<int>(CardEject(4)); }, RZ_OK},
    };
    for (const SCase& c : cases) {
        // A fresh prefix and simulator per case, so one case's fault scenario never reaches the
        // next.
        CTempPrefix prefix;
        CReadersimProcess reader(4, c.scenario);
        ASSERT_TRUE(reader.Ready()) << c.name << ": " << reader.Output();
        EXPECT_EQ(c.call(), c.result) << c.name;
    }
}

TEST(ReaderExports, PortsThatCannotBeOpened)
{
    CTempPrefix prefix;
    char state[3] = {'#', '#', '#'};
    // The failed open leaves the caller's buffer as it was.
    EXPECT_EQ(RequestCardState(8, state), RZ_PORT_NOT_OPENED); // no com8
    EXPECT_EQ(std::string(state, 3), "###");

    // Port 10 and above: the long device-name form, here the com10 link.
    CReadersimProcess reader(10);
    ASSERT_TRUE(reader.Ready()) << reader.Output();
    EXPECT_EQ(CardAccept(10), RZ_OK);

    // Held by another program.
    const int holder = ::open(CPrefix::SerialPortLink(10).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(CardAccept(10), RZ_PORT_NOT_OPENED);
    ::close(holder);
    // Closing the descriptor drops the flock, so the port opens again.
    EXPECT_EQ(CardEject(10), RZ_OK);
}

// Key renewal on reader port 5 through a hostsim instance. The result buffer has 97 bytes for the
// export and three '#' guards that must stay untouched.
TEST(ReaderExports, KeyRenewalBetweenReaderAndHost)
{
    CTempPrefix prefix;
    CReadersimProcess reader(5);
    CHostsimProcess host;
    ASSERT_TRUE(reader.Ready()) << reader.Output();
    ASSERT_GT(host.Port(), 0);
    char result[97 + 3];
    std::memset(result, '#', sizeof(result));
    ASSERT_EQ(VerifyRequest(result, 5, "127.0.0.1", host.Port(), "3148995292", "RIVARUVERO          "), RZ_OK);
    // At offset 4 is the message type, at 61 the four-character answer code.
    EXPECT_EQ(std::string(result + 4, 2), "F9");
    EXPECT_EQ(std::string(result + 61, 4), "0000");
    EXPECT_EQ(std::string(result + 97, 3), "###");
    // The renewal talks to the reader with A0, 30 and 40, in that order.
    EXPECT_EQ(reader.Codes(3), (std::vector<int>{0xA0, 0x30, 0x40}));
    const auto requests = host.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The host request carries the 16-character key id twice from offset 65, then 256 characters
    // of key block as hex text from 97.
    EXPECT_EQ(requests[0].substr(65, 32), "RZSIMKEYID000001RZSIMKEYID000001");
    EXPECT_EQ(requests[0].substr(97, 2), "11"); // the key block as upper-case hexadecimal text
    EXPECT_EQ(requests[0].substr(97, 256).find_first_not_of("0123456789ABCDEF"), std::string::npos);
    std::string tmlc;
    // The renewed key id is stored under TmlcNo, index 1; only its first 16 characters are
    // checked.
    ASSERT_TRUE(CConfigStore::ReadValue(CConfigStore::kZezerKey, "TmlcNo", 1, &tmlc));
    EXPECT_EQ(tmlc.substr(0, 16), "RZSIMKEYID000001");

    // The host closes without an answer: the host error.
    CHostsimProcess closing(R"({"default": {"fault": "close-before-response"}})");
    std::memset(result, '#', sizeof(result));
    // On RZ_HOST_ERROR the whole buffer, guards included, stays '#', so nothing of a failed
    // renewal is written.
    EXPECT_EQ(VerifyRequest(result, 5, "127.0.0.1", closing.Port(), "3148995292", "RIVARUVERO          "), RZ_HOST_ERROR);
    EXPECT_EQ(std::string(result, sizeof(result)), std::string(sizeof(result), '#'));
}

} // namespace
