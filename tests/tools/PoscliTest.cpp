// The poscli program as an operator runs it: its options build the request bytes, and
// the reply comes back printed field by field.
#include "platform/Cp949.h"
#include "platform/Tcp.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

// The path is fixed at build time through RZ_BINARY_DIR.
const std::string kProgram = RZ_BINARY_DIR "/tools/poscli/poscli";

TEST(Poscli, OptionsBuildTheRequestAndTheReplyIsPrintedByField)
{
    std::string error;
    // Listening on port 0 lets the kernel pick a free port. poscli is told that port and connects
    // to the test as its host.
    const CUniqueFd listener = CTcp::ListenLoopback(0, 1, &error);
    ASSERT_TRUE(listener.Valid()) << error;
    const CTempDir dir;
    CProgramRun run({kProgram, "--port", std::to_string(CTcp::LocalPort(listener.Get())), "--timeout", "20000", "F1",
                     "--mch-data", "가게", "--amount", "1004", "--installment", "3", "--tax", "91"},
                    dir.Path() / "out.txt");

    // poscli has up to 20 s to connect. On failure its output is shown.
    ASSERT_EQ(CTcp::WaitReadable(listener.Get(), 20000), CTcp::Wait::Ready) << run.Output();
    const CUniqueFd pos(::accept(listener.Get(), nullptr, nullptr));
    ASSERT_TRUE(pos.Valid());
    std::string request;
    char buffer[512];
    // 105 is the full request length: 2 type + 4 bytes of "가게" in CP949 + 16 + 1 + 2 + 12 + 9 + 9
    // + 50. The loop also stops early if poscli closes the connection or a receive times out.
    while (request.size() < 105) {
        const long n = CTcp::RecvSome(pos.Get(), buffer, sizeof(buffer), 20000);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // Text left-aligned, numbers zero-filled, every field not given blank.
    const std::string expected = "F1" + CCp949::FromUtf8("가게") + std::string(16, ' ') + " " + "03" + "000000001004" +
                                 std::string(9, ' ') + "000000091" + std::string(50, ' ');
    EXPECT_EQ(request, expected);

    // The 4-byte answer code sits at offset 61 and the message starts at 61 + 4 + 38 = 103.
    // Shutting down the write side marks the end of the reply.
    const std::string reply = std::string(61, ' ') + "9999" + std::string(38, ' ') + CCp949::FromUtf8("승인요구 Timeout");
    ASSERT_EQ(CTcp::SendAll(pos.Get(), reply.data(), reply.size(), 5000), reply.size());
    ::shutdown(pos.Get(), SHUT_WR);
    ASSERT_EQ(run.AwaitExit(20000), 0) << run.Output();
    const std::string output = run.Output();
    EXPECT_NE(output.find("AnsCode                            [9999]"), std::string::npos) << output;
    EXPECT_NE(output.find("Message                            [승인요구 Timeout]"), std::string::npos) << output;
}

TEST(Poscli, RefusesWhatNoRequestCanCarry)
{
    const CTempDir dir;
    const std::vector<std::vector<std::string>> commandLines = {
        {"F1", "--no-such-field", "1"},
        {"F1", "--amount", "1234567890123"}, // 13 digits in a 12-digit field
        {"CB", "--amount", "1"},             // the cheque inquiry has no amount
        {"ZZ"},
    };
    for (const std::vector<std::string>& args : commandLines) {
        // Port 1 is never contacted: each command line must be refused with exit 1 while the
        // options are checked.
        std::vector<std::string> command = {kProgram, "--port", "1"};
        command.insert(command.end(), args.begin(), args.end());
        CProgramRun run(command, dir.Path() / "out.txt");
        EXPECT_EQ(run.AwaitExit(20000), 1) << args[0] << " " << run.Output();
    }
}

} // namespace
