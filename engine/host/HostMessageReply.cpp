#include "engine/host/HostMessageReply.h"

#include <algorithm>

#include "engine/host/HostMessageLayouts.h"
#include "platform/TimeStamp.h"

namespace {

using C = CHostMessageLayouts;

struct SKind {
    const CWireLayout& request;
    const CWireLayout& response;
};

// Every response table begins with the response header, whose fields lie where the
// request header has them: an echoed field is copied to the place it came from.
constexpr bool SharePlaces(const CWireLayout& one, const CWireLayout& other)
{
    for (const SWireField& field : one.Fields()) {
        bool placed = false;
        for (const SWireField& same : other.Fields())
            placed = placed || (same.name == field.name && same.offset == field.offset && same.width == field.width);
        if (!placed)
            return false;
    }
    return true;
}
static_assert(SharePlaces(C::kRequestHeader, C::kResponseHeader));

// Null when the header names no message of this system.
const SKind* KindOf(std::string_view header)
{
    static constexpr SKind kDownload{C::kDownloadRequest, C::kDownloadResponse};
    static constexpr SKind kApproval{C::kApprovalRequest, C::kApprovalResponse};
    static constexpr SKind kCash{C::kCashRequest, C::kCashResponse};
    static constexpr SKind kKeyRenewal{C::kKeyRenewalRequest, C::kKeyRenewalResponse};
    static constexpr SKind kTms{C::kTmsRequest, C::kTmsResponse};
    static constexpr SKind kCheque{C::kChequeRequest, C::kChequeResponse};
    constexpr const CWireLayout& sent = C::kRequestHeader;
    constexpr const SWireField& svcField = sent.At("SvcType");
    constexpr const SWireField& typeField = sent.At("TrdType");
    // Both substr calls need bytes up to TrdType's end (6), so a shorter header gives null even
    // when it says "DN".
    if (header.size() < typeField.End())
        return nullptr;
    const std::string_view svc = header.substr(svcField.offset, svcField.width);
    const std::string_view type = header.substr(typeField.offset, typeField.width);
    if (svc == "DN")
        return &kDownload;
    if (svc == "HK")
        return &kCheque;
    // Only "TF" looks at the trade type: a header starting "A1TFF5" selects the cash pair.
    if (svc != "TF")
        return nullptr;
    if (type == "F9")
        return &kKeyRenewal;
    if (type == "T2")
        return &kTms;
    if (type == "F3" || type == "F4" || type == "F5" || type == "F6" || type == "F7" || type == "F8")
        return &kCash;
    if (type == "F1" || type == "F2" || type == "H3" || type == "H4" || type == "P1" || type == "FC")
        return &kApproval;
    return nullptr;
}

}  // namespace

const CWireLayout* CHostMessageReply::RequestLayoutFor(std::string_view header)
{
    const SKind* kind = KindOf(header);
    return kind == nullptr ? nullptr : &kind->request;
}

const CWireLayout* CHostMessageReply::ResponseLayoutFor(std::string_view header)
{
    const SKind* kind = KindOf(header);
    return kind == nullptr ? nullptr : &kind->response;
}

std::string CHostMessageReply::Compose(const CWireLayout& response, std::string_view request,
                                       std::initializer_list<std::pair<std::string_view, std::string_view>> values)
{
    constexpr const CWireLayout& sent = C::kRequestHeader;
    constexpr const CWireLayout& answer = C::kResponseHeader;
    // Starts from the table's blank message, holding its fixed values and final 0x0D, at full
    // length.
    std::string message = response.Compose({});
    for (const SWireField& from : {sent.At("SvcType"), sent.At("TrdType"), sent.At("TermID"), sent.At("MchData")}) {
        // A field starting past the request's end is skipped; one cut short copies only what
        // exists, so a 50-byte request gives 9 MchData bytes and leaves the rest blank.
        if (from.offset >= request.size())
            continue;
        // Echoed byte for byte, as the host does.
        const std::string_view bytes = request.substr(from.offset, from.width);
        // The replace has equal length, so the message keeps the table's length.
        message.replace(from.offset, bytes.size(), bytes);
    }
    answer.Write(message.data(), message.size(), answer.At("TrdDate"), CTimeStamp::LocalNow());
    // Applied last, so a named value overrides an echoed field or the time stamp.
    for (const auto& [name, value] : values)
        response.Write(message.data(), message.size(), name, value);
    return message;
}
