#pragma once
#include "agent/ActivityLog.h"
#include "agent/LostReply.h"
#include "agent/LostReplyStore.h"
#include "agent/RequestDigest.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

// Keeps an accepted approval or cancel whose reply never reached the POS (the POS closed
// its connection while the engine worked, or the reply could not be sent whole), so that
// the POS's retry gets it instead of charging the card again.
//
// Only replies to "F1" "F2" "H3" "H4" "F3"-"F7" with the answer code "0000" are kept, one
// at a time, for the retry window ("SRETRYWINDOW"). A request byte-for-byte equal to the
// one that was lost gets the kept reply once; any other payment or cancel request, the
// end of the window, or the window set to 0 drops it. Other requests leave it alone.
// Kept, given and dropped replies are entered in the activity log, without card data.
class CLostReplyKeeper {
public:
    // Files in `folder`: lostreply.db and the digest key lostreply.key.
    CLostReplyKeeper(const CClock& clock, const std::filesystem::path& folder);
    ~CLostReplyKeeper();
    CLostReplyKeeper(const CLostReplyKeeper&) = delete;
    CLostReplyKeeper& operator=(const CLostReplyKeeper&) = delete;

    // At start: takes up the reply kept before a restart, or drops it when its window
    // has ended.
    void Load();

    // Before a request is dispatched. True when `request` is the retry of the kept reply:
    // the reply is then in `reply` (at most `size` bytes, zero-filled by the caller) and no
    // longer kept. Another payment or cancel request drops the kept reply.
    bool GiveBack(std::string_view request, char* reply, std::size_t size);

    // After `reply` to `request` could not be delivered: kept when it is an accepted
    // payment or cancel and the window is not 0.
    void KeepUndelivered(std::string_view request, std::string_view reply);

    // Drops the kept reply once its window has ended.
    void DropIfExpired();

    bool Holds() const { return m_kept != nullptr; }
    // Until the kept reply's window ends; nothing when none is kept.
    std::optional<std::chrono::milliseconds> TimeLeft() const;

    // True for the codes whose accepted replies are kept: approvals and cancels.
    static bool IsPaymentCode(std::string_view code);

private:
    enum class EExpiry { Valid, Ended };
    EExpiry Expiry(std::chrono::minutes window) const;
    void Drop(const char* why);
    void Log(const char* what, std::string_view code, std::string_view reply, std::string_view request = {});

    const CClock& m_clock;
    CLostReplyStore m_store;
    CRequestDigest m_digest;
    CActivityLog m_log;
    std::unique_ptr<SLostReply> m_kept;
};
