#pragma once
#include "tools/hostsim/HostSimBehaviour.h"

#include <cstddef>
#include <string>
#include <string_view>

class CWireLayout;

// Tells the request kinds apart by their header and builds each kind's fixed-length
// response from the host message tables.
class CHostSimResponder {
public:
    struct SKind {
        const char* name = "unknown";
        std::size_t requestLength = 0;              // 0: not a request this host knows
        const CWireLayout* response = nullptr;
    };

    // From the whole 65-byte header, as the host message tables tell the requests apart
    // (CHostMessageReply): download, cheque inquiry, approval, cash IC, key renewal,
    // firmware information.
    static SKind KindOf(std::string_view header);

    // The response to `request` for connection number `connection` (1-based), as the
    // behaviour says (answer code, fields, send type, length, raw bytes).
    static std::string Build(std::string_view request, const SHostSimBehaviour& behaviour, std::size_t connection);
};
