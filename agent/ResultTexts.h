#pragma once
#include "agent/PosLayouts.h"

// The texts the agent gives for an engine result (UTF-8; sent and shown in CP949). Most
// results read the same for every request; where a request differs, its own text wins.
class CResultTexts {
public:
    // The message of the error reply to a request of `kind`, or nullptr when that
    // result is answered with a reply of spaces only.
    static const char* ErrorReply(CPosLayouts::Kind kind, int result);

    // The message box the agent shows on the PC after a card lock or release, or
    // nullptr for none.
    static const char* CardMessage(int result);

    // The report of a maintenance operation's result (a reader or host failure), or
    // nullptr for a result that has none.
    static const char* MaintenanceMessage(int result);

    // The report of a manual trade's result, or nullptr when the trade's record tells
    // the rest. The approval's texts, and the self-protection failure that a POS only
    // sees as spaces.
    static const char* TradeMessage(int result);
};
