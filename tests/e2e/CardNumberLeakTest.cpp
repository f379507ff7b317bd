// The full card number must not be left behind by a run of the whole terminal: not in a
// log, a history file, a setting, the output of the agent or the simulators, nor in any
// other file in the prefix. The sale scenario's card carries a known number: the reader
// hands out only its masked text, and the full number travels to the host inside the
// card data blocks, where a test can see it.
#include "support/SaleTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct SForm {
    std::string name;
    std::string bytes;
};

std::string Hex(std::string_view bytes, bool upper, std::string_view separator)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += separator;
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

// Every form in which the number could be written: as text (the same in CP949 as in
// ASCII), as packed digits (the hexadecimal text of those is the number itself), as
// hexadecimal text of the text, joined or spaced as dumps write it, and as UTF-16 text.
std::vector<SForm> FormsOf(std::string_view number)
{
    std::string packed;
    for (std::size_t i = 0; i + 1 < number.size(); i += 2)
        packed.push_back(static_cast<char>((number[i] - '0') << 4 | (number[i + 1] - '0')));
    std::string utf16;
    for (char c : number)
        utf16 += std::string{c, '\0'};
    return {
        {"text", std::string(number)},
        {"packed digits", packed},
        {"packed digits in spaced hexadecimal", Hex(packed, true, " ")},
        {"hexadecimal text", Hex(number, true, "")},
        {"hexadecimal text, lower case", Hex(number, false, "")},
        {"spaced hexadecimal text", Hex(number, true, " ")},
        {"spaced hexadecimal text, lower case", Hex(number, false, " ")},
        {"UTF-16 text", utf16},
    };
}

// "where: form" for each form of the number found in `content`.
std::vector<std::string> Find(const std::vector<SForm>& forms, const std::string& where, const std::string& content)
{
    std::vector<std::string> found;
    for (const SForm& form : forms)
        if (content.find(form.bytes) != std::string::npos)
            found.push_back(where + ": " + form.name);
    return found;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += "  " + line + "\n";
    return out;
}

TEST(CardNumberLeak, AWholeRunOfTheTerminalLeavesTheFullCardNumberNowhere)
{
    const std::vector<SForm> forms = FormsOf(CSaleTerminal::kCardNumber);
    {
        // The masked text is not one of the forms: the reader and the records may carry it.
        std::string maskedAsSent(CSaleTerminal::kMaskedCardNumber);
        std::replace(maskedAsSent.begin(), maskedAsSent.end(), '*', '0');
        ASSERT_TRUE(Find(forms, "masked", CSaleTerminal::kMaskedCardNumber).empty());
        ASSERT_TRUE(Find(forms, "masked", maskedAsSent).empty());
    }

    CSaleTerminal terminal;
    ASSERT_TRUE(terminal.Started()) << terminal.Host().Output() << terminal.Reader().Output();
    // The demo's requests: card control, download and cheque inquiry, then the card trades.
    for (const std::vector<std::string>& request : std::vector<std::vector<std::string>>{
             {"C1"}, {"C2"}, {"C3"},
             {"T1", "--term-id", "3148995292", "--mch-data", "RIVARUVERO", "--version", "1009", "--serial-no",
              "RIVARUVERO1009", "--business-no", "1234567890"},
             {"CB", "--mch-data", "RIVARUVERO", "--bill1", "1", "--bill2", "12345678", "--bill3", "123456", "--bill4",
              "01", "--bill5", "20261212", "--bill6", "123456", "--bill7", "100000"}})
        EXPECT_EQ(terminal.Pos(request).exitStatus, 0);
    const CSaleTerminal::SReply sale = terminal.Sale(CSaleTerminal::kNoSignatureLimit + 10000);
    ASSERT_EQ(sale.Field("AnsCode"), "0000") << sale.output << terminal.Outputs();
    const std::string auNo = sale.Field("AuNo");
    EXPECT_EQ(terminal.Cancel(60000, auNo.substr(0, auNo.find(' ')), sale.Field("TradeDate").substr(0, 8))
                  .Field("AnsCode"), "0000");
    EXPECT_EQ(terminal.CashReceipt(15000, "01012345678").Field("AnsCode"), "0000");
    EXPECT_EQ(terminal.CashIC(12000).Field("AnsCode"), "0000");
    terminal.StopAll();

    // The host is where the card data is meant to go: its requests carry the number (as
    // the hexadecimal text of the credit card's blocks and in the cash IC card's block),
    // so the forms searched for are the ones the number travels in.
    std::string requests;
    for (const std::string& request : terminal.Host().Requests())
        requests += request;
    EXPECT_FALSE(Find(forms, "host requests", requests).empty());

    std::vector<std::string> leaks;
    auto check = [&](const std::string& where, const std::string& content) {
        const std::vector<std::string> found = Find(forms, where, content);
        leaks.insert(leaks.end(), found.begin(), found.end());
    };
    // Every file the run left in the prefix: the settings store, the drive's logs and
    // history files, the signature picture, the output of the agent and of each poscli.
    // The serial port links lead to terminals, not files, and are not followed.
    std::set<std::string> scanned;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(terminal.Prefix())) {
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        const std::string name = std::filesystem::relative(entry.path(), terminal.Prefix()).string();
        scanned.insert(name);
        check(name, CProgramRun::ReadFile(entry.path()));
    }
    for (const char* expected : {"registry.db", "agent.txt", "outfile.bmp"})
        EXPECT_TRUE(scanned.contains(expected)) << expected << " was not left where the scan looks";
    check("output of hostsim", terminal.Host().Output());
    check("output of readersim", terminal.Reader().Output());
    // The frames the engine sent to the reader: the card PIN request would carry the
    // masked card number text there, never the full number.
    check("readersim's record of the frames it received", terminal.Reader().RecordText());
    EXPECT_TRUE(leaks.empty()) << "the full card number was found in:\n" << Lines(leaks);
}

} // namespace
