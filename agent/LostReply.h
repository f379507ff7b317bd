#pragma once
#include "agent/PosLayouts.h"
#include "agent/RequestDigest.h"
#include "platform/WipedArea.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

// An approval or cancel whose reply the POS never got: the reply as it would have been
// sent, the request's code and keyed digest to recognise the retry by, and when it was
// kept. Nothing of the request itself. Wiped when made and when it goes.
struct SLostReply : CWipedArea<SLostReply> {
    static constexpr std::size_t kReplyCapacity =
        std::max(CPosLayouts::kApprovalReply.Length(), CPosLayouts::kCashICReply.Length());

    SLostReply() { Wipe(); }
    ~SLostReply() { Wipe(); }

    std::string_view Code() const { return {code, sizeof(code)}; }
    std::string_view Reply() const { return {reply, replyLength}; }

    char code[2];
    CRequestDigest::Digest digest;
    char reply[kReplyCapacity];
    std::size_t replyLength;
    std::int64_t keptAtMs; // the clock's time, milliseconds since the epoch
};
