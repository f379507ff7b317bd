// Any bytes a POS can send, as one read of the request server: the dispatcher must
// answer within its reply area, call the engine with bounded fields, and never read
// past what was received.
#include "agent/RequestDispatcher.h"
#include "tests/support/RecordingEngine.h"
#include "tests/support/RecordingPresenter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What each export writes into the output buffer when it succeeds.
std::size_t RecordSize(const std::string& exportName)
{
    if (exportName == "AuthICRequest") return 432;
    if (exportName == "CashICRequest") return 308;
    if (exportName == "BillRequest") return 175;
    if (exportName == "DownLoadRequest") return 595;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool prefixSet = [] {
        // Settings are read for every request: an empty prefix reads as a fresh profile.
        static char dir[] = "/tmp/rzfuzzpos.XXXXXX";
        if (::mkdtemp(dir) != nullptr)
            ::setenv("RIVARUVERO_PREFIX", dir, 1);
        return true;
    }();
    (void)prefixSet;
    if (size < 2)
        return 0;
    // The first two bytes choose the engine's answer; the rest is the request. The
    // recording engine reads every text argument up to its width or its zero byte.
    static const int32_t results[] = {0, -1, -2, -3, -4, -5, -7, -8, -101, -102, 1};
    CRecordingEngine::Reset();
    CRecordingEngine::result = results[data[0] % (sizeof(results) / sizeof(results[0]))];
    const char fill = static_cast<char>(data[1]);
    CRecordingEngine::cardState = std::string(3, fill);
    CRecordingEngine::fill = [fill](char* out) {
        std::memset(out, fill, RecordSize(CRecordingEngine::calls.back().name));
    };
    data += 2;
    size -= 2;

    const CEngineCalls calls = CRecordingEngine::Table();
    CRecordingPresenter presenter;
    CRequestDispatcher dispatcher(calls, presenter);

    // Exactly the received bytes, in a buffer of that size: any read past it is caught.
    std::vector<char> request(data, data + size);
    std::vector<char> reply(CRequestDispatcher::kReplyAreaSize, '\0');
    dispatcher.Dispatch(request.data(), request.size(), reply.data());
    return 0;
}
