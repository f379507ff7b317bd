#include "engine/host/HostMessageReply.h"

#include <algorithm>

#include "engine/host/HostMessageBuilder.h"
#include "engine/host/HostMessageLayouts.h"

namespace {

using C = CHostMessageLayouts;

struct SKind {
    const CMessageLayout& (*request)();
    const CMessageLayout& (*response)();
};

// Null when the header names no message of this system.
const SKind* KindOf(std::string_view header)
{
    static constexpr SKind kDownload{&C::DownloadRequest, &C::DownloadResponse};
    static constexpr SKind kApproval{&C::ApprovalRequest, &C::ApprovalResponse};
    static constexpr SKind kCash{&C::CashRequest, &C::CashResponse};
    static constexpr SKind kKeyRenewal{&C::KeyRenewalRequest, &C::KeyRenewalResponse};
    static constexpr SKind kTms{&C::TmsRequest, &C::TmsResponse};
    static constexpr SKind kCheque{&C::ChequeRequest, &C::ChequeResponse};
    if (header.size() < 6)
        return nullptr;
    const std::string_view svc = header.substr(2, 2);
    const std::string_view type = header.substr(4, 2);
    if (svc == "DN")
        return &kDownload;
    if (svc == "HK")
        return &kCheque;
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

const CMessageLayout* CHostMessageReply::RequestLayoutFor(std::string_view header)
{
    const SKind* kind = KindOf(header);
    return kind == nullptr ? nullptr : &kind->request();
}

const CMessageLayout* CHostMessageReply::ResponseLayoutFor(std::string_view header)
{
    const SKind* kind = KindOf(header);
    return kind == nullptr ? nullptr : &kind->response();
}

std::string CHostMessageReply::Compose(const CMessageLayout& response, std::string_view request,
                                       std::initializer_list<std::pair<std::string_view, std::string_view>> values)
{
    std::string message = response.Compose({});
    const CMessageLayout& sent = C::RequestHeader();
    for (std::string_view name : {"SvcType", "TrdType", "TermID", "MchData"}) {
        const SMessageField* from = sent.Find(name);
        const SMessageField* to = response.Find(name);
        if (from == nullptr || to == nullptr || from->offset >= request.size())
            continue;
        // Echoed byte for byte, as the host does.
        const std::string_view bytes = request.substr(from->offset, std::min(from->width, to->width));
        message.replace(to->offset, bytes.size(), bytes);
    }
    response.Write(message.data(), message.size(), "TrdDate", CHostMessageBuilder::LocalDateText());
    for (const auto& [name, value] : values)
        response.Write(message.data(), message.size(), name, value);
    return message;
}
