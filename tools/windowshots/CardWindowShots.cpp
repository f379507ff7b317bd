// The card prompt, PIN, customer number, card PIN, account and notice windows, each against a
// reader that never answers, so that the window stays up for its picture.
#include "engine/flows/CardWindows.h"
#include "engine/windows/QtCardWindows.h"
#include "platform/Cp949.h"
#include "tools/windowshots/WindowShot.h"

#include <array>
#include <cstring>

namespace {

// Baud rate handed, with the port, to each pad entry window below; the card prompt and the notice
// take none.
constexpr int kBaud = 38400;

// One window object, built on first use and shared by every shot in this file.
CQtCardWindows& Windows()
{
    static CQtCardWindows windows;
    return windows;
}

// The type picks the prompt variant ("01", "08" and "10" below). The other arguments stay fixed,
// and the outputs are never read.
void CardPrompt(int port, const char* type)
{
    SCardOutputs out;
    Windows().ShowCardPrompt(port, type, "50000", '0', '0', " ", out);
}

void Accounts(int port)
{
    // Ten account slots of 16 characters plus a terminator. The two filled here fit, and the rest
    // stay empty strings.
    char fields[10][17] = {};
    std::strcpy(fields[0], "110-123-456789");
    std::strcpy(fields[1], "220-987-654321");
    std::array<char, 16> account{};
    Windows().ShowAccountSelection(port, kBaud, fields, "00", account);
}

// Each reader scenario answers its request with silence, so the window waits for the driver's
// picture. The notice has no reader, so its scenario is empty.
const CWindowShotRegistration kShots({
    {"card-prompt-01", "card prompt, IC credit", R"({"cards": [{"replace": "silence"}]})",
     [](int port) { CardPrompt(port, "01"); }},
    {"card-prompt-08", "card prompt, RF", R"({"cards": [{"replace": "silence"}]})",
     [](int port) { CardPrompt(port, "08"); }},
    {"card-prompt-10", "card prompt, longest title", R"({"cards": [{"replace": "silence", "kind": "msr"}]})",
     [](int port) { CardPrompt(port, "10"); }},
    {"pin-entry", "PIN on the pad", R"({"pinEntries": [{"replace": "silence"}]})",
     [](int port) {
         // The PIN buffer and the entered count are never read afterwards.
         std::array<char, 40> pin{};
         std::size_t entered = 0;
         Windows().ShowPinEntry(port, kBaud, pin, entered);
     }},
    {"customer-number", "customer number on the pad or the PC", R"({"customerNumbers": [{"replace": "silence"}]})",
     [](int port) {
         std::array<char, 40> number{};
         Windows().ShowCustomerNumberEntry(port, kBaud, number);
     }},
    {"card-pin", "card PIN on the pad", R"({"cardPins": [{"replace": "silence"}]})",
     [](int port) {
         std::array<char, 16> block{};
         // The card number is passed already masked.
         Windows().ShowCardPinEntry("941012******5678=2812", port, kBaud, block);
     }},
    {"account-select", "account choice on the pad", R"({"accountChoices": [{"replace": "silence"}]})", Accounts},
    {"notice", "two-line notice", "",
     [](int) {
         // The literals are UTF-8 and are converted to CP949 before they reach the window.
         Windows().ShowNotice(CCp949::FromUtf8("IC카드는 IC리더기에"), CCp949::FromUtf8("삽입해주세요"));
     }},
});

}  // namespace
