// The hostsim program as its users run it: command line, scenario layers, recording.
#include "engine/host/HostLink.h"
#include "engine/host/HostMessageBuilder.h"
#include "engine/host/HostMessageLayouts.h"
#include "tests/tools/HostsimProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using C = CHostMessageLayouts;
using enum EHostResult;  // the case table names results briefly

// The buffer is exactly kDownloadRequestLength long and pre-filled with spaces, so any byte the
// builder does not write goes out blank.
std::string DownloadRequest()
{
    std::string request(C::kDownloadRequestLength, ' ');
    CHostMessageBuilder().BuildDownload(request.data(), request.size(),
                                        {{"T1", "3148995292", "RIVARUVERO"}, "00001", "SERIAL", "V1"});
    return request;
}

// Built the same way as the download request, with the cheque layout's length.
std::string ChequeRequest()
{
    std::string request(C::kChequeRequestLength, ' ');
    CHostMessageBuilder().BuildCheque(request.data(), request.size(),
                                      {"3148995292", "RIVARUVERO", "1", "11000000", "1", "01", "1", "1", "1"});
    return request;
}

// rc starts as Ok and is overwritten on every path through Exchange.
struct SExchange {
    EHostResult rc = EHostResult::Ok;
    std::string response;
};

// One exchange over a fresh link with a short wait.
SExchange Exchange(int port, std::string request, std::size_t responseLength)
{
    // A new link per call means a new connection per exchange. The tests count on the host
    // numbering them 1, 2, 3 in call order.
    CHostLink link;
    link.SetServer("127.0.0.1", port);
    // The 1000 ms wait bounds how long each TimedOut case takes.
    link.SetResponseWaitMs(1000);
    SExchange out;
    // Pre-filling with '.' leaves any byte the link did not write visible in a failed comparison.
    out.response.assign(responseLength, '.');
    const SHostTraceTexts texts = SHostTraceTexts::ForTransaction("s", "s!", "r", "r!", "t");
    // When the connect fails, the result is Failed and no exchange is attempted.
    if (link.Connect() != CHostLink::EConnect::Connected)
        out.rc = EHostResult::Failed;
    else
        out.rc = link.Exchange(out.response.data(), responseLength, request.data(), request.size(), texts);
    return out;
}

// Each argument is single-quoted for the shell. The result is the exit code, or -1 if the program
// was ended by a signal.
int RunToExit(const std::vector<std::string>& args)
{
    std::string command = CHostsimProcess::Program();
    for (const std::string& a : args)
        command += " '" + a + "'";
    command += " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Help exits 0. An out-of-range port, an unknown option and a missing scenario file each exit 2
// before any port is opened.
TEST(Hostsim, HelpAndBadArgumentsAndBadScenarios)
{
    EXPECT_EQ(RunToExit({"--help"}), 0);
    EXPECT_EQ(RunToExit({"--port", "99999"}), 2);
    EXPECT_EQ(RunToExit({"--frobnicate"}), 2);
    EXPECT_EQ(RunToExit({"--scenario", "/nonexistent/scenario.json"}), 2);

    const char* badScenarios[] = {
        "not json",
        "[1, 2]",
        R"({"defaults": {}})",
        R"({"default": {"fault": "explode"}})",
        R"({"default": {"answer": "00000"}})",
        R"({"types": {"F1": {"delayMs": -5}}})",
        R"({"connections": [{"rawHex": "0G"}]})",
        R"({"connections": {"fault": "silent"}})",
        R"({"default": {"colour": "red"}})",
    };
    // A rejected scenario never prints a port, so Port() is 0, and the program ends by itself with
    // status 2 within the bounded wait.
    for (const char* scenario : badScenarios) {
        SCOPED_TRACE(scenario);
        CHostsimProcess host(scenario);
        EXPECT_EQ(host.Port(), 0);
        EXPECT_EQ(host.AwaitExit(5000), 2);
    }
}

TEST(Hostsim, RecordsEveryRequestAndAcknowledgementAndStopsAfterTheConnectionsAsked)
{
    // With --connections 2 the host exits by itself after serving the second connection, which is
    // why AwaitExit returns 0 rather than -1.
    CHostsimProcess host("", {"--connections", "2"});
    ASSERT_NE(host.Port(), 0);
    const SExchange first = Exchange(host.Port(), DownloadRequest(), C::kDownloadResponseLength);
    const SExchange second = Exchange(host.Port(), ChequeRequest(), C::kChequeResponseLength);
    EXPECT_EQ(first.rc, EHostResult::Ok);
    EXPECT_EQ(second.rc, EHostResult::Ok);
    EXPECT_EQ(host.AwaitExit(5000), 0);

    const std::vector<CHostsimProcess::SRecord> records = host.Records();
    // There are two records per connection: the request as received, then the acknowledgement of
    // the response.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].connection, 1);
    EXPECT_EQ(records[0].kind, "request");
    EXPECT_EQ(records[0].bytes.substr(0, 7), "A1DNT1S");
    EXPECT_EQ(records[1].kind, "ack");
    EXPECT_EQ(records[1].bytes, "CTACK\r");
    EXPECT_EQ(records[2].connection, 2);
    EXPECT_EQ(records[2].bytes.substr(0, 7), "A1HKC1S");
    EXPECT_EQ(records[3].bytes, "CTACK\r");
    EXPECT_NE(host.Output().find("served 2 connection(s)"), std::string::npos);
}

TEST(Hostsim, LayersApplyDefaultThenTradeTypeThenConnection)
{
    // Connection 1 has an empty layer, so the T1 layer's answer 0000 wins. Connection 2 overrides
    // the answer and termId but keeps the type layer's field. The cheque on connection 3 does not
    // match the T1 layer and gets the default answer 8001.
    CHostsimProcess host(R"({
        "default": {"answer": "8001"},
        "types": {"T1": {"answer": "0000", "fields": {"ShpNm": "TYPE LAYER"}}},
        "connections": [{}, {"answer": "7777", "termId": "1234567890"}]
    })");
    const SExchange c1 = Exchange(host.Port(), DownloadRequest(), C::kDownloadResponseLength);
    const SExchange c2 = Exchange(host.Port(), DownloadRequest(), C::kDownloadResponseLength);
    const SExchange c3 = Exchange(host.Port(), ChequeRequest(), C::kChequeResponseLength);
    ASSERT_EQ(c1.rc, EHostResult::Ok);
    ASSERT_EQ(c2.rc, EHostResult::Ok);
    ASSERT_EQ(c3.rc, EHostResult::Ok);
    // The offsets are fixed positions in the response layout: answer code at 61 (4 bytes),
    // terminal id at 7 (10), and the field set through "fields" at 130 (10).
    EXPECT_EQ(c1.response.substr(61, 4), "0000");
    EXPECT_EQ(c1.response.substr(130, 10), "TYPE LAYER");
    EXPECT_EQ(c1.response.substr(7, 10), "3148995292");
    EXPECT_EQ(c2.response.substr(61, 4), "7777");
    EXPECT_EQ(c2.response.substr(130, 10), "TYPE LAYER");
    EXPECT_EQ(c2.response.substr(7, 10), "1234567890");
    EXPECT_EQ(c3.response.substr(61, 4), "8001");
    EXPECT_EQ(c3.response.substr(31, 10), "0000000003"); // the host's trade number is the connection number
}

TEST(Hostsim, FaultsShowOnTheWire)
{
    struct SCase {
        const char* scenario;
        EHostResult rc;
        std::vector<std::string> kinds; // what the host recorded, in order
    };
    // Each case lists the link's result and the host's records in order. An "ack" is recorded only
    // where the link received a response it could end.
    const SCase cases[] = {
        {R"({"default": {"fault": "wrong-send-type"}})", Failed, {"request"}},
        {R"({"default": {"fault": "close-before-response"}})", Failed, {"request"}},
        {R"({"default": {"fault": "no-end-mark", "holdMs": 5000}})", TimedOut, {"request", "ack"}},
        {R"({"default": {"fault": "end-mark-without-cr"}})", TimedOut, {"request", "ack"}},
        {R"({"default": {"fault": "short-response", "cutAt": 70}})", TimedOut, {"request"}},
        {R"({"default": {"length": 100}})", TimedOut, {"request"}},
        {R"({"default": {"length": 601}})", Ok, {"request", "ack"}}, // the bytes past the response go with it
        {R"({"default": {"endMarkDelayMs": 3000}})", TimedOut, {"request", "ack"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        CHostsimProcess host(c.scenario, {"--connections", "1"});
        const SExchange x = Exchange(host.Port(), DownloadRequest(), C::kDownloadResponseLength);
        EXPECT_EQ(x.rc, c.rc);
        // Waiting for the host to exit ensures the record file is complete before it is read.
        EXPECT_EQ(host.AwaitExit(10000), 0); // the host has finished with the connection
        std::vector<std::string> kinds;
        for (const CHostsimProcess::SRecord& r : host.Records())
            kinds.push_back(r.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(Hostsim, UnknownRequestIsRecordedAndClosed)
{
    CHostsimProcess host;
    std::string request = DownloadRequest();
    // Replacing bytes 2 and 3 with "ZZ" keeps the length but makes the request a kind the host
    // does not know. The host records it unchanged and closes, so the exchange fails.
    request.replace(2, 2, "ZZ");
    const SExchange x = Exchange(host.Port(), request, C::kDownloadResponseLength);
    EXPECT_EQ(x.rc, EHostResult::Failed);
    const std::vector<std::string> requests = host.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], request);
}

} // namespace
