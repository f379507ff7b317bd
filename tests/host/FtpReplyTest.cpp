// The control connection's replies cut from the byte stream, and the data address of a
// "227" reply.
#include "engine/host/FtpPassiveAddress.h"
#include "engine/host/FtpReplyReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every reply in `bytes`, fed in pieces of `piece` bytes; "BAD" for a Bad step.
std::vector<std::string> Replies(const std::string& bytes, std::size_t piece)
{
    CFtpReplyReader reader;
    std::vector<std::string> replies;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::string chunk = bytes.substr(at, piece);
        std::size_t taken = 0;
        while (taken < chunk.size()) {
            // Append may take only part of the chunk, so the rest is offered again until all of it
            // is taken, and every complete reply is drained after each Append.
            taken += reader.Append(chunk.data() + taken, chunk.size() - taken);
            // One SFtpReply is reused; after a step that is neither Bad nor NeedMore it holds one
            // whole reply.
            for (SFtpReply reply;;) {
                const CFtpReplyReader::EStep step = reader.Next(reply);
                if (step == CFtpReplyReader::EStep::Bad)
                    return replies.push_back("BAD"), replies;
                if (step == CFtpReplyReader::EStep::NeedMore)
                    break;
                // Each entry is "code|class|last line", so one string compares all three parts.
                replies.push_back(reply.code + "|" + std::to_string(reply.replyClass) + "|" + reply.lastLine);
            }
        }
    }
    return replies;
}

TEST(FtpReplyReader, LinesAndMultiLineReplies)
{
    // The garbage case shows the code is the line's first three bytes and the class is its first
    // byte minus '0', with no check for digits: 0x01 - '0' is -47.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> replies;
    } cases[] = {
        {"one line", "220 ready\r\n", {"220|2|220 ready"}},
        {"lines ending in LF alone", "331 pw\n230 in\n", {"331|3|331 pw", "230|2|230 in"}},
        {"multi-line greeting", "220-Welcome\r\n220-more\r\n220 ready\r\n", {"220|2|220 ready"}},
        {"inner lines that look like other replies", "230-a\r\n331 no\r\n230-b\r\n230 in\r\n", {"230|2|230 in"}},
        {"a short last line does not end it", "211-a\r\n211\r\n211 end\r\n", {"211|2|211 end"}},
        {"unfinished reply", "220-Welcome\r\n220 rea", {}},
        {"garbage line", "\x01\x02xyz\r\n", {std::string("\x01\x02x|") + std::to_string(0x01 - '0') + "|\x01\x02xyz"}},
        {"empty line", "\r\n", {"BAD"}},
        {"endless line", std::string(5000, 'x'), {"BAD"}},
        {"endless multi-line reply line", "220-a\r\n" + std::string(5000, 'x'), {"BAD"}},
    };
    // Pieces of 1, 7 and 8192 bytes cut the lines anywhere, even between CR and LF, and every cut
    // must give the same replies as one whole read.
    for (const auto& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{8192}})
            EXPECT_EQ(Replies(c.bytes, piece), c.replies) << c.name << ", pieces of " << piece;
}

TEST(FtpPassiveAddress, TheNumbersBetweenTheParentheses)
{
    // Only the first parenthesised group counts and it must hold exactly six numbers from 0 to
    // 255, blanks allowed around them. The address is the first four joined by dots, and the port
    // is fifth*256 + sixth, e.g. 19*256 + 137 = 5001; a port of 0 is refused.
    const struct {
        const char* line;
        const char* address;  // nullptr: no address
        int port;
    } cases[] = {
        {"227 Entering Passive Mode (10,1,2,3,19,137).", "10.1.2.3", 5001},
        {"227 =(127,0,0,1,0,21)", "127.0.0.1", 21},
        {"227 ( 192, 168, 0, 9, 255, 255 )", "192.168.0.9", 65535},
        {"227 (10,1,2,3,19,137) and (1,1,1,1,1,1)", "10.1.2.3", 5001},
        {"227 Entering Passive Mode 10,1,2,3,19,137", nullptr, 0},
        {"227 (10,1,2,3,19,137", nullptr, 0},
        {"227 10,1,2,3,19,137)", nullptr, 0},
        {"227 (10,1,2,3,19)", nullptr, 0},
        {"227 (10,1,2,3,19,137,1)", nullptr, 0},
        {"227 (10,1,2,256,19,137)", nullptr, 0},
        {"227 (10,1,2,3,19,1370)", nullptr, 0},
        {"227 (10,1,2,3,0,0)", nullptr, 0},
        {"227 (10,1,2,-3,19,137)", nullptr, 0},
        {"227 (10,1,,3,19,137)", nullptr, 0},
        {"227 (a,b,c,d,e,f)", nullptr, 0},
        {"227 ()", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = SFtpPassiveAddress::Parse(c.line);
        ASSERT_EQ(parsed.has_value(), c.address != nullptr) << c.line;
        if (parsed) {
            EXPECT_EQ(parsed->address, c.address) << c.line;
            EXPECT_EQ(parsed->port, c.port) << c.line;
        }
    }
}

}  // namespace
