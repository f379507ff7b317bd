// Any bytes a POS can send, as one read of the request server: the dispatcher must
// answer within its reply area, call the engine with bounded fields, and never read
// past what was received.
#include "agent/RequestDispatcher.h"
#include "engine/windows/MessagePresenter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int32_t g_result = 0;
unsigned char g_fill = ' ';

int32_t Finish(char* out)
{
    if (g_result == 0 && out != nullptr)
        std::memset(out, g_fill, 432);
    return g_result;
}

// Every text argument must be readable up to its width or its zero byte.
void Touch(const char* field, std::size_t width)
{
    volatile char sink = 0;
    for (std::size_t i = 0; field != nullptr && i < width && field[i] != '\0'; ++i)
        sink = static_cast<char>(sink ^ field[i]);
}

int32_t AuthIC(char* out, int32_t, int32_t, const char* ip, int32_t, const char* a6, const char* a7, const char* a8,
               const char* a9, const char* a10, const char* a11, const char* a12, const char* a13, const char* a14,
               const char* a15, const char* a16, const char* a17, const char* a18, const char* a19, const char* a20,
               const char* a21, const char* a22, const char* a23, const char* a24, const void*, int32_t, int32_t)
{
    Touch(ip, 1025);
    const std::pair<const char*, std::size_t> fields[] = {{a6, 2}, {a7, 1}, {a8, 10}, {a9, 20}, {a10, 1}, {a11, 2},
        {a12, 12}, {a13, 9}, {a14, 9}, {a15, 9}, {a16, 12}, {a17, 8}, {a18, 1}, {a19, 13}, {a20, 1}, {a21, 1},
        {a22, 1}, {a23, 1}, {a24, 64}};
    for (const auto& [field, width] : fields)
        Touch(field, width);
    return Finish(out);
}

int32_t CashIC(char* out, int32_t, int32_t, const char* ip, int32_t, const char* a6, const char* a7, const char* a8,
               const char* a9, const char* a10, const char* a11, const char* a12, const char* a13, const char* a14,
               const char* a15, const char* a16, const char* a17)
{
    Touch(ip, 1025);
    const std::pair<const char*, std::size_t> fields[] = {{a6, 2}, {a7, 1}, {a8, 10}, {a9, 20}, {a10, 1}, {a11, 1},
        {a12, 12}, {a13, 9}, {a14, 9}, {a15, 9}, {a16, 8}, {a17, 13}};
    for (const auto& [field, width] : fields)
        Touch(field, width);
    return Finish(out);
}

int32_t Bill(char* out, const char* ip, int32_t, const char* termId, const char* mch, const char* b1, const char* b2,
             const char* b3, const char* b4, const char* b5, const char* b6, const char* b7)
{
    Touch(ip, 1025);
    const std::pair<const char*, std::size_t> fields[] = {{termId, 10}, {mch, 20}, {b1, 1}, {b2, 8}, {b3, 6}, {b4, 2},
        {b5, 8}, {b6, 6}, {b7, 14}};
    for (const auto& [field, width] : fields)
        Touch(field, width);
    return Finish(out);
}

int32_t DownLoad(char* out, const char* ip, int32_t, const char* termId, const char* mch, const char* d1,
                 const char* d2, const char* d3)
{
    Touch(ip, 1025);
    const std::pair<const char*, std::size_t> fields[] = {{termId, 10}, {mch, 20}, {d1, 5}, {d2, 20}, {d3, 10}};
    for (const auto& [field, width] : fields)
        Touch(field, width);
    if (g_result == 0 && out != nullptr)
        std::memset(out, g_fill, 595);
    return g_result;
}

int32_t Card(int32_t) { return g_result; }

int32_t State(int32_t, char* state)
{
    if (g_result == 0)
        std::memset(state, g_fill, 3);
    return g_result;
}

class CSilentPresenter final : public CMessagePresenter {
public:
    int Show(const std::string&, const std::string&) override { return kOk; }
};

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
    // The first two bytes choose the engine's answer; the rest is the request.
    static const int32_t results[] = {0, -1, -2, -3, -4, -5, -7, -8, -101, -102, 1};
    g_result = results[data[0] % (sizeof(results) / sizeof(results[0]))];
    g_fill = data[1];
    data += 2;
    size -= 2;

    CEngineCalls calls;
    calls.authICRequest = &AuthIC;
    calls.cashICRequest = &CashIC;
    calls.billRequest = &Bill;
    calls.downLoadRequest = &DownLoad;
    calls.cardAccept = &Card;
    calls.cardEject = &Card;
    calls.requestCardState = &State;
    CSilentPresenter presenter;
    CRequestDispatcher dispatcher(calls, presenter);

    // Exactly the received bytes, in a buffer of that size: any read past it is caught.
    std::vector<char> request(data, data + size);
    std::vector<char> reply(CRequestDispatcher::kReplyAreaSize, '\0');
    dispatcher.Dispatch(request.data(), request.size(), reply.data());
    return 0;
}
