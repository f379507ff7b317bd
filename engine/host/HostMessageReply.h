#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "wire/WireLayout.h"

// What a stand-in host needs beyond the tables: which message a request is, and a
// response that echoes the request's header.
class CHostMessageReply {
public:
    // The request table for a request that begins with `header` (bytes 2 to 5, SvcType
    // and TrdType, are enough): "DN" download, "HK" cheque inquiry; "TF" with "F9" key
    // renewal, "T2" TMS, "F3" to "F8" cash IC, "F1", "F2", "H3", "H4", "P1", "FC"
    // approval. Null for anything else or fewer than 6 bytes.
    static const CWireLayout* RequestLayoutFor(std::string_view header);
    // The matching response table, or null.
    static const CWireLayout* ResponseLayoutFor(std::string_view header);

    // A complete response of the given table (one of the host response tables, which all
    // begin with the response header): "A1", "R", the request's SvcType, TrdType, TermID
    // and MchData echoed (as far as the request reaches), TrdDate the local time, then
    // the named values (which may override any of these), 0x0D last.
    static std::string Compose(const CWireLayout& response, std::string_view request,
                               std::initializer_list<std::pair<std::string_view, std::string_view>> values);
};
