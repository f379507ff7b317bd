/*
 * Checks the built engine library and program from outside, with nm and readelf, and calls two
 * exported entry points directly with no reader present. Each of those calls must fail its port
 * check and leave the caller's buffer exactly as filled. A last test fills the engine work area's
 * card, signature, PIN and amount fields and checks that Wipe zeroes them.
 */
#include "engine/api/EngineApp.h"
#include "engine/api/RoderOZ.h"
#include "engine/api/TransactionWorkArea.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace {

// Returns everything the command printed on stdout. When popen fails the result is empty, and the
// callers' comparisons then fail.
std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        // Lines longer than 511 characters arrive in pieces that are appended in order, so the
        // output stays whole.
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

} // namespace

TEST(EngineLibrary, ExportsExactlyTheTwelveCalls)
{
    // RZ_BINARY_DIR is joined to the literals at compile time. -D reads the dynamic symbol table,
    // and --defined-only drops the symbols the library only imports.
    const std::string listing = RunCommand("nm -D --defined-only " RZ_BINARY_DIR "/engine/api/libRoderOZ.so");
    std::set<std::string> names;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // The name is the last field. Only text, data, bss, weak and read-only symbols are kept.
        const std::string name = line.substr(line.rfind(' ') + 1);
        if (line.find(" T ") != std::string::npos || line.find(" D ") != std::string::npos ||
            line.find(" B ") != std::string::npos || line.find(" W ") != std::string::npos ||
            line.find(" V ") != std::string::npos || line.find(" R ") != std::string::npos)
            names.insert(name);
    }
    const std::set<std::string> expected = {"AuthICRequest", "RequestSelfScr", "RequestInfo", "VerifyRequest",
                                            "DownLoadRequest", "ScrViewRequest", "CardAccept", "RequestCardState",
                                            "CardEject", "Firmware", "BillRequest", "CashICRequest"};
    // Comparing as sets fails on any extra export and on any of the twelve that is missing, and
    // prints the listing.
    EXPECT_EQ(names, expected) << listing;
}

TEST(EngineLibrary, TheProgramNeedsTheLibraryAtLoadTime)
{
    const std::string dynamic = RunCommand("readelf -d " RZ_BINARY_DIR "/agent/RivarUVEro");
    // A NEEDED entry means the library is resolved when the program loads.
    EXPECT_NE(dynamic.find("Shared library: [libRoderOZ.so]"), std::string::npos) << dynamic;
}

TEST(EngineLibrary, CallsWhoseFlowsAreStillToComeTouchNothing)
{
    CTempPrefix prefix; // no reader on any port
    char record[432];
    // The blanks are compared afterwards: a call refused at the reader check writes nothing into
    // the record.
    std::memset(record, ' ', sizeof(record));
    EXPECT_EQ(AuthICRequest(record, 1, 0, "127.0.0.1", 9100, "F1", "0", "3148995292", "RIVARUVERO", "I", "00",
                            "000000001004", "0", "0", "0", " ", " ", " ", " ", " ", " ", " ", " ", "./outfile.bmp",
                            nullptr, 0, 50000),
              RZ_PORT_NOT_OPENED); // the self-protection check comes first and finds no reader
    EXPECT_EQ(std::string(record, sizeof(record)), std::string(432, ' '));
    char firmware[145];
    std::memset(firmware, ' ', sizeof(firmware));
    // The renewal runs; with no reader on the port it ends before the host is asked.
    EXPECT_EQ(Firmware(firmware, "1009", 1, "127.0.0.1", 9100, "3148995292", "RIVARUVERO"), RZ_PORT_NOT_OPENED);
    EXPECT_EQ(std::string(firmware, sizeof(firmware)), std::string(145, ' '));
}

TEST(TransactionWorkArea, WipeClearsEverySensitiveField)
{
    CTransactionWorkArea& work = CEngineApp::Instance().Engine().WorkArea();
    // Text fields keep their last byte zero, so they stay terminated. The zero checks still cover
    // the whole array.
    std::memset(work.card.block2, '9', sizeof(work.card.block2) - 1);
    std::memset(work.card.block4Hex, '5', sizeof(work.card.block4Hex) - 1);
    std::memset(work.card.block10, 0xAB, sizeof(work.card.block10));
    std::memset(work.signature.record, 0x11, sizeof(work.signature.record));
    std::memset(work.pinEntry, '7', sizeof(work.pinEntry) - 1);
    std::strcpy(work.amount, "000000001004");
    work.total = 1004;
    work.Wipe();
    // True only when all n bytes are zero.
    auto zero = [](const void* p, std::size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        return std::all_of(b, b + n, [](unsigned char c) { return c == 0; });
    };
    EXPECT_TRUE(zero(work.card.block2, sizeof(work.card.block2)));
    EXPECT_TRUE(zero(work.card.block4Hex, sizeof(work.card.block4Hex)));
    EXPECT_TRUE(zero(work.card.block10, sizeof(work.card.block10)));
    EXPECT_TRUE(zero(work.signature.record, sizeof(work.signature.record)));
    EXPECT_TRUE(zero(work.pinEntry, sizeof(work.pinEntry)));
    EXPECT_TRUE(zero(work.amount, sizeof(work.amount)));
    EXPECT_EQ(work.total, 0);
}
