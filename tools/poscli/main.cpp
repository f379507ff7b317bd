// poscli: a POS on the command line. It builds a request, sends it to the agent and
// prints the reply field by field.
#include "agent/PosLayouts.h"
#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"
#include "platform/Cp949.h"
#include "platform/Tcp.h"
#include "tools/poscli/PosRequestBuilder.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kUsage =
    "usage: poscli [--host ADDR] [--port N] [--timeout MS] CODE [--FIELD VALUE]...\n"
    "       poscli [--host ADDR] [--port N] [--timeout MS] --raw TEXT | --raw-hex HEX\n"
    "       poscli --fields CODE\n"
    "Sends one request to the agent and prints the reply field by field.\n"
    "CODE is C1 C2 C3 F1 F2 H3 H4 F3..F7 CB T1; --fields CODE lists the fields of its request.\n"
    "Values are UTF-8; text is left-aligned and blank-padded, numbers zero-filled.\n"
    "The port defaults to the agent's (SLNETPORT in the settings), else 10001.\n"
    "Exit status: 0 reply printed, 1 usage, 2 cannot connect, 3 no reply in time.\n";

// Turns hex text into bytes, skipping every non-hex character so spaces and separators may be
// used. For example, "43 31" gives the bytes 0x43 and 0x31. An odd number of digits is refused.
std::string Hex(const std::string& hex)
{
    std::string out;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits.push_back(c);
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("--raw-hex needs an even number of hex digits");
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// printf wants terminated text.
std::string Text(std::string_view text)
{
    return std::string(text);
}

// For --fields: lists each field's option name, offset, width and label.
void PrintFields(const CWireLayout& layout)
{
    std::printf("%s, %zu bytes:\n", Text(layout.Name()).c_str(), layout.Length());
    for (const SWireField& f : layout.Fields())
        std::printf("  --%-16s %3zu %3zu  %s\n", Text(f.name).c_str(), f.offset, f.width, Text(f.label).c_str());
}

// Prints each reply field that starts inside the received bytes, so a short error reply stops at
// its last field. Without a reply layout, the whole reply is printed as one string converted from
// CP949.
void PrintReply(const std::string& code, const std::string& reply)
{
    const CWireLayout* layout = CPosLayouts::ReplyFor(code);
    std::printf("reply: %zu bytes\n", reply.size());
    if (layout == nullptr) {
        std::printf("  [%s]\n", CCp949::ToUtf8(reply).c_str());
        return;
    }
    for (const SWireField& f : layout->Fields()) {
        if (f.offset >= reply.size())
            break;
        // Falls back to the field name when the layout gives no label.
        const std::string_view title = f.label.empty() ? f.name : f.label;
        const std::string value(layout->Read(reply, f));
        std::printf("  %-34s [%s]\n", Text(title).c_str(), CCp949::ToUtf8(value).c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string host = "127.0.0.1";
    int port = 0;
    int timeoutMs = 120000;
    std::string code;
    std::string raw;
    bool haveRaw = false;
    std::map<std::string, std::string> values;
    // Any std::exception while reading the arguments becomes a usage error with status 1. That
    // includes std::stoi's exception for a port or timeout that is not a number, and Build's
    // invalid_argument.
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // Returns the option's value and moves i past it; it throws when no argument is left.
            auto next = [&]() -> std::string {
                if (i + 1 >= args.size())
                    throw std::invalid_argument(a + " needs a value");
                return args[++i];
            };
            if (a == "-h" || a == "--help") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (a == "--host") {
                host = next();
            } else if (a == "--port") {
                port = std::stoi(next());
            } else if (a == "--timeout") {
                timeoutMs = std::stoi(next());
            } else if (a == "--fields") {
                // --fields prints its list and exits at once, ignoring any later arguments.
                const CWireLayout* layout = CPosLayouts::RequestFor(next());
                if (layout == nullptr)
                    throw std::invalid_argument("unknown request code");
                PrintFields(*layout);
                return 0;
            } else if (a == "--raw") {
                raw = CCp949::FromUtf8(next());
                haveRaw = true;
            } else if (a == "--raw-hex") {
                raw = Hex(next());
                haveRaw = true;
            } else if (a.rfind("--", 0) == 0) {
                values[a.substr(2)] = next();
            } else if (code.empty()) {
                // The first bare argument is the request code; any further bare argument is an
                // error.
                code = a;
            } else {
                throw std::invalid_argument("unexpected argument '" + a + "'");
            }
        }
        if (!haveRaw && code.empty())
            throw std::invalid_argument("give a request code or --raw");
        if (!haveRaw)
            raw = CPosRequestBuilder::Build(code, values);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "poscli: %s\n%s", e.what(), kUsage);
        return 1;
    }
    // With raw bytes and no code, the first two bytes are taken as the code, which selects the
    // reply layout below.
    if (code.empty())
        code = raw.substr(0, 2);
    // Port 0, the default, means reading the agent's listening port from the settings, and 10001
    // when that gives 0.
    if (port == 0) {
        char slnetport[CConfigStore::kRawCallerSize] = {};
        CConfigStore::ReadConfigRaw("SLNETPORT", slnetport);
        port = CConfigConversions::ListeningPort(slnetport);
        if (port == 0)
            port = 10001;
    }

    CUniqueFd fd = CTcp::Connect(host, port, 5000);
    if (!fd.Valid()) {
        std::fprintf(stderr, "poscli: cannot connect to %s:%d\n", host.c_str(), port);
        return 2;
    }
    std::printf("request: %zu bytes [%s]\n", raw.size(), CCp949::ToUtf8(raw).c_str());
    if (CTcp::SendAll(fd.Get(), raw.data(), raw.size(), 5000) != raw.size()) {
        std::fprintf(stderr, "poscli: the request could not be sent\n");
        return 2;
    }

    // The reply comes in one piece of at most its layout's width; after its first bytes
    // a short quiet spell ends it (error replies are shorter than the layout).
    const CWireLayout* layout = CPosLayouts::ReplyFor(code);
    const std::size_t expected = layout != nullptr ? layout->Length() : 4096;
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    while (reply.size() < expected) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        // The first read may use all the remaining timeout. Once bytes have arrived, each further
        // read waits at most 300 ms, so a reply shorter than its layout ends after 300 ms of
        // quiet. For example, with the 120000 ms default, an error reply that arrives after 10 s
        // is printed about 300 ms later.
        const int wait = reply.empty() ? static_cast<int>(left) : std::min<int>(static_cast<int>(left), 300);
        const long n = CTcp::RecvSome(fd.Get(), buffer, sizeof(buffer), wait);
        // A close, an error or a quiet spell ends reading, and the bytes already received are
        // kept.
        if (n <= 0)
            break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    // Status 3 only when nothing arrived at all; a partial reply is still printed and gives status
    // 0.
    if (reply.empty()) {
        std::fprintf(stderr, "poscli: no reply within %d ms\n", timeoutMs);
        return 3;
    }
    PrintReply(code, reply);
    return 0;
}
