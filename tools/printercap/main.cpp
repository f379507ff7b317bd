// printercap: the receipt printer on a pseudo-terminal, linked as
// $RIVARUVERO_PREFIX/dosdevices/comN; or the renderer of a recorded byte file. See README.md.
#include "tools/printercap/PrinterCapture.h"
#include "tools/printercap/PrinterStream.h"
#include "tools/printercap/ReceiptPicture.h"
#include "tools/printercap/ReceiptText.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

namespace {

// Only the signal handler sets it; the capture loop reads it between bounded waits.
volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnSignal(int)
{
    g_stop = 1;
}

int Usage(const std::string& error)
{
    if (!error.empty())
        std::cerr << "printercap: " << error << "\n";
    std::cerr << "usage: printercap [--port N] [--record FILE] [--text FILE] [--png FILE] [--seconds S] [--quiet]\n"
                 "       printercap --render FILE [--text FILE] [--png FILE]\n";
    // Exit status 2 marks a usage error; main returns 0 for --help, though it prints the same
    // text.
    return 2;
}

std::optional<long> Number(const char* text, long low, long high)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    // Base 10. A trailing non-digit such as "3x" is rejected, and so is any value outside
    // low..high; an overflowing value saturates at the limits of long, which the range check then
    // rejects.
    const long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n < low || n > high)
        return std::nullopt;
    return n;
}

struct SOptions {
    // COM3 unless --port says otherwise; seconds 0 means the capture runs until a signal.
    int port = 3;
    int seconds = 0;
    bool quiet = false;
    std::string record, render, text, png;
};

// Writes the text ("-" or nothing: standard output) and the picture of what was received.
int Output(const CPrinterCapture::Bytes& bytes, const SOptions& options, bool printText)
{
    const std::vector<SPrinterItem> items = CPrinterStream::Parse(bytes);
    const std::string text = CReceiptText::Render(items);
    // A named file gets the text. Otherwise standard output does, when asked with "-" or when
    // printText is set; Capture passes false because it has already streamed the lines.
    if (!options.text.empty() && options.text != "-") {
        std::ofstream out(options.text, std::ios::binary | std::ios::trunc);
        if (!(out << text)) {
            std::cerr << "printercap: cannot write " << options.text << "\n";
            return 1;
        }
    } else if (printText || options.text == "-") {
        std::cout << text << std::flush;
    }
    if (!options.png.empty()) {
        std::string error;
        if (!CReceiptPicture::SavePng(items, options.png, error)) {
            std::cerr << "printercap: " << error << "\n";
            return 1;
        }
    }
    return 0;
}

int Render(const SOptions& options)
{
    std::ifstream in(options.render, std::ios::binary);
    if (!in) {
        std::cerr << "printercap: cannot read " << options.render << "\n";
        return 1;
    }
    // Reads the whole file as bytes, so a file written by --record renders just as it was
    // captured.
    const CPrinterCapture::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Output(bytes, options, true);
}

int Capture(const SOptions& options)
{
    // The handlers are installed before the terminal exists, so a signal during setup still ends
    // the loop through g_stop.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    CPrinterCapture printer;
    std::string error;
    // The record file is set before Start, so it gets the first bytes the thread reads.
    if ((!options.record.empty() && !printer.SetRecordFile(options.record, error)) || !printer.Start(options.port, error)) {
        std::cerr << "printercap: " << error << "\n";
        return 1;
    }
    std::cout << "printercap: COM" << options.port << " ready at " << printer.LinkPath().string() << std::endl;
    // Each finished line is shown as it arrives; the waits are bounded, so a signal or
    // the end of the time is seen within half a second.
    constexpr int kLookMs = 500;
    std::size_t shownItems = 0, seen = 0;
    for (long waited = 0; !g_stop && (options.seconds == 0 || waited < options.seconds * 1000L); waited += kLookMs) {
        // Waits for at least one byte beyond what was last parsed; on a timeout the loop only
        // rechecks the flag and the time.
        if (!printer.WaitForBytes(seen + 1, kLookMs))
            continue;
        const CPrinterCapture::Bytes bytes = printer.Received();
        seen = bytes.size();
        std::vector<SPrinterItem> items = CPrinterStream::Parse(bytes);
        // Example: with items A (ended) and B (no line feed yet), only A is shown now; B is shown
        // on a later pass once its line feed arrives.
        if (!items.empty() && items.back().kind == SPrinterItem::EKind::Line && !items.back().ended)
            items.pop_back();  // still arriving
        if (!options.quiet && items.size() > shownItems)
            std::cout << CReceiptText::Render({items.begin() + static_cast<std::ptrdiff_t>(shownItems), items.end()})
                      << std::flush;
        // Keeping the largest count means no item is printed twice, even in a pass where the
        // trailing line was dropped.
        shownItems = std::max(shownItems, items.size());
    }
    // Copied before HangUp, although the buffer stays readable after it.
    const CPrinterCapture::Bytes bytes = printer.Received();
    printer.HangUp();
    std::cout << "printercap: stopped, " << bytes.size() << " bytes received" << std::endl;
    return Output(bytes, options, false);
}

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The next argument, if there is one; the options that use it advance i past it.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto take = [&](std::string& into) {
            if (value == nullptr)
                return false;
            into = value;
            ++i;
            return true;
        };
        if (arg == "--port") {
            const auto n = Number(value, 1, 255);
            if (!n)
                return Usage("--port takes a number from 1 to 255");
            options.port = static_cast<int>(*n);
            ++i;
        } else if (arg == "--seconds") {
            const auto n = Number(value, 0, 86400);
            if (!n)
                return Usage("--seconds takes a number from 0 to 86400");
            options.seconds = static_cast<int>(*n);
            ++i;
        } else if (arg == "--record" || arg == "--render" || arg == "--text" || arg == "--png") {
            // A repeated option keeps the last file given.
            std::string& into = arg == "--record" ? options.record : arg == "--render" ? options.render
                              : arg == "--text"   ? options.text
                                                  : options.png;
            if (!take(into))
                return Usage(arg + " takes a file");
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage("");
            return 0;
        } else {
            return Usage("unknown argument " + arg);
        }
    }
    // Pictures are drawn off screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built after QT_QPA_PLATFORM is set above, because the platform is chosen here; a value
    // already in the environment is kept.
    QGuiApplication app(argc, argv);
    // --render switches to drawing a recorded file; without it the program captures.
    return options.render.empty() ? Capture(options) : Render(options);
}
