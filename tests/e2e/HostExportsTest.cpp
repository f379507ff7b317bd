// DownLoadRequest and BillRequest through libRoderOZ.so against the hostsim program.
#include "config/ConfigStore.h"
#include "engine/api/RoderOZ.h"
#include "support/TempPrefix.h"
#include "tests/tools/HostsimProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kTermId = "3148995292";
// Exactly 20 bytes; it comes back unchanged at offset 41 of the download result.
const char kMch[] = "RIVARUVERO          "; // 20

// Returns "<missing>" when the read fails; the tests compare against that marker to tell whether
// anything was stored.
std::string StoredTermId(const char* key)
{
    std::string data;
    return CConfigStore::ReadValue(key, "TERMID", 1, &data) ? data : "<missing>";
}

// Used to get a port where nobody listens, so a connection to it is refused.
int FreePort()
{
    CHostsimProcess probe;
    return probe.Port(); // free again once the probe has ended
}

struct SDownloadCall {
    int rc = 0;
    // Filled with spaces beforehand so a test can tell whether the export wrote anything (see the
    // case loop).
    std::string result = std::string(595, ' ');
};

SDownloadCall Download(int port, const std::string& termId = kTermId)
{
    SDownloadCall call;
    call.rc = DownLoadRequest(call.result.data(), "127.0.0.1", port, termId.c_str(), kMch, "00001",
                              "SERIAL0001          ", "V1        ");
    return call;
}

struct SBillCall {
    int rc = 0;
    std::string result = std::string(175, ' ');
};

SBillCall Bill(int port, const char* field2 = "11000000", const char* field1 = "1")
{
    SBillCall call;
    call.rc = BillRequest(call.result.data(), "127.0.0.1", port, kTermId.c_str(), kMch, field1, field2, "123456", "01",
                          "50000", "654321", "12345678901234");
    return call;
}

TEST(HostExportsDownload, AcceptedDownloadReturnsTheResponseAndStoresTheTerminalId)
{
    CTempPrefix prefix;
    // The host answers with a terminal ID other than the one sent; the stored values show that the
    // response's ID is the one kept.
    CHostsimProcess host(R"({"default": {"termId": "1111122222"}})");
    const SDownloadCall call = Download(host.Port());
    EXPECT_EQ(call.rc, RZ_OK);
    EXPECT_EQ(call.result.substr(0, 7), "A1DNT1R");
    EXPECT_EQ(call.result.substr(7, 10), "1111122222");
    EXPECT_EQ(call.result.substr(41, 24), std::string(kMch) + "0000");
    EXPECT_EQ(call.result.back(), '\r');
    // The stored ID is a 20-byte value: the 10 digits followed by 10 NUL bytes.
    EXPECT_EQ(StoredTermId(CConfigStore::kConfigKey), "1111122222" + std::string(10, '\0'));
    EXPECT_EQ(StoredTermId(CConfigStore::kDownKey), "1111122222" + std::string(10, '\0'));

    const std::vector<std::string> requests = host.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // 101 bytes: "A1DNT1S", the terminal ID, and from offset 65 the fixed fields ending in '\r'.
    ASSERT_EQ(requests[0].size(), 101u);
    EXPECT_EQ(requests[0].substr(0, 17), "A1DNT1S" + kTermId);
    EXPECT_EQ(requests[0].substr(65, 36), "00001SERIAL0001          V1        \r");
}

TEST(HostExportsDownload, HostErrorsAreMappedAndRefusalsReturned)
{
    struct SCase {
        const char* name;
        const char* scenario; // nullptr: nobody listens
        std::string termId;
        int rc;
        bool resultWritten;
        bool stored;
    };
    // A refusal still returns RZ_OK with the result written, but no ID is stored. The empty
    // scenario runs a host with no settings; the too-short ID fails before any result is written.
    const SCase cases[] = {
        {"refused by the host", R"({"default": {"answer": "8001"}})", kTermId, RZ_OK, true, false},
        {"nobody listening", nullptr, kTermId, RZ_HOST_ERROR, false, false},
        {"terminal id too short", "", "12345     ", RZ_HOST_ERROR, false, false},
        // The response was taken (the terminal ID it confirms is kept) but the trade failed:
        // the caller gets nothing of it, working keys included.
        {"wrong end mark", R"({"default": {"fault": "wrong-end-mark"}})", kTermId, RZ_HOST_ERROR, false, true},
        {"closed after the response", R"({"default": {"fault": "close-after-response"}})", kTermId, RZ_HOST_ERROR, false, true},
        {"wrong send type", R"({"default": {"fault": "wrong-send-type"}})", kTermId, RZ_HOST_ERROR, false, false},
        {"garbage answer", R"({"default": {"rawHex": "00FF00FF0D", "fault": "close-after-response"}})", kTermId, RZ_HOST_ERROR, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh prefix per case, so the ID stored by the end-mark cases is not read again by the
        // later cases that expect nothing.
        CTempPrefix prefix;
        int port;
        std::unique_ptr<CHostsimProcess> host;
        if (c.scenario != nullptr) {
            host = std::make_unique<CHostsimProcess>(c.scenario);
            port = host->Port();
        } else {
            port = FreePort();
        }
        const SDownloadCall call = Download(port, c.termId);
        EXPECT_EQ(call.rc, c.rc);
        EXPECT_EQ(call.result != std::string(595, ' '), c.resultWritten);
        EXPECT_EQ(StoredTermId(CConfigStore::kConfigKey) != "<missing>", c.stored);
        EXPECT_EQ(StoredTermId(CConfigStore::kDownKey) != "<missing>", c.stored);
    }
}

TEST(HostExportsBill, ChequeInquiryReturnsTheResponseAsReceived)
{
    CHostsimProcess host;
    // For "11000000" the seventh field goes out as given; for "12000000" the request carries 14
    // zeros in its place.
    for (const auto& [field2, field7] : {std::pair{"11000000", "12345678901234"}, std::pair{"12000000", "00000000000000"}}) {
        SCOPED_TRACE(field2);
        const SBillCall call = Bill(host.Port(), field2);
        EXPECT_EQ(call.rc, RZ_OK);
        EXPECT_EQ(call.result.substr(0, 17), "A1HKC1R" + kTermId);
        EXPECT_EQ(call.result.substr(61, 4), "0000");
        EXPECT_EQ(call.result.back(), '\r');
        const std::vector<std::string> requests = host.Requests();
        ASSERT_FALSE(requests.empty());
        const std::string& request = requests.back();
        ASSERT_EQ(request.size(), 175u);
        // From offset 65 the request holds 31 bytes: field1 (1), field2 (8), "123456", "01", the
        // amount zero-padded from "50000" to "00050000", and "654321".
        EXPECT_EQ(request.substr(65, 31), std::string("1") + field2 + "12345601" + "00050000" + "654321");
        EXPECT_EQ(request.substr(96, 14), field7);
    }
}

TEST(HostExportsBill, FirstChequeFieldGoesOutAsGiven)
{
    CHostsimProcess host;
    // A one-byte field holding NUL: that byte goes out at offset 65 unchanged.
    const char zeroField[1] = {'\0'};
    ASSERT_EQ(Bill(host.Port(), "11000000", zeroField).rc, RZ_OK);
    const std::vector<std::string> requests = host.Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].size(), 175u);
    EXPECT_EQ(requests[0].substr(65, 9), std::string(1, '\0') + "11000000");
}

// BillRequest returns the raw results instead of RZ_ codes: -1 when nobody listens or the host
// closes before answering, and -2 when no end mark comes.
TEST(HostExportsBill, HostLayerResultsAreReturnedUnmapped)
{
    {
        const SBillCall call = Bill(FreePort());
        EXPECT_EQ(call.rc, -1);
        EXPECT_EQ(call.result, std::string(175, ' '));
    }
    {
        CHostsimProcess host(R"({"default": {"fault": "close-before-response"}})");
        EXPECT_EQ(Bill(host.Port()).rc, -1);
    }
    {
        // The engine's own wait: the end-mark phase gives up after fifteen seconds.
        CHostsimProcess host(R"({"default": {"fault": "no-end-mark"}})");
        const SBillCall call = Bill(host.Port());
        EXPECT_EQ(call.rc, -2);
        EXPECT_EQ(call.result.substr(0, 7), "A1HKC1R"); // the response taken stays
    }
}

TEST(HostExportsDownload, SilentHostTimesOutAsMinus102)
{
    CTempPrefix prefix;
    CHostsimProcess host(R"({"default": {"fault": "silent"}})");
    const SDownloadCall call = Download(host.Port());
    // Silence ends in RZ_HOST_TIMEOUT, with the result buffer left as it was filled.
    EXPECT_EQ(call.rc, RZ_HOST_TIMEOUT);
    EXPECT_EQ(call.result, std::string(595, ' '));
}

} // namespace
