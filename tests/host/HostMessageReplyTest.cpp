// The stand-in host's side: recognising requests and answering them with the
// request's header echoed; and the hexadecimal text of reader blocks.
#include "engine/host/HostMessageBuilder.h"
#include "engine/host/HostMessageChecks.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostMessageReply.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;
using C = CHostMessageLayouts;

namespace {

// Each header is looked up for both a request and a response layout, and the test compares their
// lengths rather than pointers, with a missing layout counted as 0. The five TF codes F1, F2, H3,
// H4 and P1 share one pair of lengths. A cut header such as "A1TF" and the empty header find
// nothing.
TEST(HostMessageReply, RecognisesEveryRequestByItsHeader)
{
    struct {
        const char* header;
        std::size_t request, response;  // 0: not a request of this system
    } const cases[] = {
        {"A1DNT1S", 101, 595},   {"A1TFF1S", 2305, 1320}, {"A1TFF2S", 2305, 1320}, {"A1TFH3S", 2305, 1320},
        {"A1TFH4S", 2305, 1320}, {"A1TFP1S", 2305, 1320}, {"A1TFF3S", 365, 308},   {"A1TFF7S", 365, 308},
        {"A1TFF8S", 365, 308},   {"A1TFF9S", 404, 276},   {"A1TFT2S", 418, 1118},  {"A1HKC1S", 175, 175},
        {"A1TFM1S", 0, 0},       {"A1XXF1S", 0, 0},       {"A1TF", 0, 0},          {"", 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.header);
        const CWireLayout* request = CHostMessageReply::RequestLayoutFor(k.header);
        const CWireLayout* response = CHostMessageReply::ResponseLayoutFor(k.header);
        EXPECT_EQ(request ? request->Length() : 0, k.request);
        EXPECT_EQ(response ? response->Length() : 0, k.response);
    }
}

TEST(HostMessageReply, EchoesTheRequestHeader)
{
    // A fixed clock keeps the built request the same on every run.
    const CHostMessageBuilder builder([] { return std::string("20261212103000"); });
    std::string request(C::kChequeRequestLength, ' ');
    ASSERT_EQ(builder.BuildCheque(request.data(), request.size(), {"0000012345", "POS-DATA", "1", "11", "", "", "", "", ""}),
              0);
    // Compose takes the response layout, the request it answers, and named field values that
    // override blanks.
    const std::string reply = CHostMessageReply::Compose(C::kChequeResponse, request,
                                                         {{"TrdDate", "20261212103005"}, {"TrdNo", "77"}, {"AnsCode", "0000"}});
    // The expected 65 bytes are the request's first six bytes with 'R' in place of 'S', its
    // 10-byte terminal ID, the 14-byte date, TrdNo padded to 10, MchData padded to 20 and AnsCode.
    // With 109 blanks and the CR that makes 175.
    const std::string header = "A1HKC1R0000012345" "20261212103005" "77        " "POS-DATA            " "0000";
    EXPECT_EQ(reply, header + std::string(109, ' ') + "\r");
    EXPECT_TRUE(CHostMessageChecks::IsResponse(reply));

    // A request cut inside its header echoes what there is.
    const std::string cut = CHostMessageReply::Compose(C::kChequeResponse, request.substr(0, 10), {});
    // The ten kept bytes are "A1HKC1S000". The 'S' still becomes 'R', and the missing seven bytes
    // of the terminal ID are left blank, while the message keeps its full length.
    EXPECT_EQ(cut.substr(0, 17), "A1HKC1R000       ");
    EXPECT_EQ(cut.size(), 175u);
}

}  // namespace
