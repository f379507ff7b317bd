// Arbitrary bytes of any length as every kind of host response (and as a request seen
// by a stand-in host): every field read, every check, and the automatic cancel built
// from them. Nothing may read outside the data or crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/host/HostMessageBuilder.h"
#include "engine/host/HostMessageChecks.h"
#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostMessageReply.h"

namespace {

using C = CHostMessageLayouts;

std::size_t Touch(std::string_view bytes)
{
    std::size_t sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    volatile std::size_t sink = 0;

    const CWireLayout* layouts[] = {
        &C::kResponseHeader,     &C::kDownloadResponse, &C::kApprovalResponse, &C::kCashResponse,
        &C::kKeyRenewalResponse, &C::kTmsResponse,      &C::kChequeResponse,   &C::kRequestHeader,
        &C::kDownloadRequest,    &C::kApprovalRequest,  &C::kCashRequest,      &C::kKeyRenewalRequest,
        &C::kTmsRequest,         &C::kChequeRequest,
    };
    for (const CWireLayout* layout : layouts)
        for (const SWireField& field : layout->Fields())
            sink = sink + Touch(layout->Read(message, field));

    sink = sink + CHostMessageChecks::IsResponse(message) + CHostMessageChecks::IsAccepted(message) +
           CHostMessageChecks::IsKnownTradeType(message) + CHostMessageChecks::IsValidTermId(message) +
           CHostMessageChecks::HasCertNo(message);

    // A stand-in host answering these bytes taken as a request.
    if (const CWireLayout* response = CHostMessageReply::ResponseLayoutFor(message))
        sink = sink + Touch(CHostMessageReply::Compose(*response, message, {{"AnsCode", "0000"}}));
    sink = sink + Touch(CHostMessageReply::Compose(C::kApprovalResponse, message, {}));

    // The automatic cancel of an approval answered with these bytes.
    const CHostMessageBuilder builder([] { return std::string("20261212103000"); });
    CHostMessageBuilder::SApproval in{};
    in.header = {message.substr(0, 2), "0000012345", "RIVARUVERO"};
    in.keySn = message;
    in.signFlag = message.substr(0, 1);
    in.signLength = message.substr(0, 4);
    in.signData = message;
    in.emvData = message;
    in.amount = message.substr(0, 12);
    in.tax = message.substr(0, 9);
    in.optionFlagA = "2";
    in.optionA3 = message;
    char request[C::kApprovalRequestLength];
    if (builder.BuildApproval(request, sizeof request, in) == 0)
        CHostMessageBuilder::MakeAutoCancel(request, sizeof request, message);
    sink = sink + Touch(std::string_view(request, sizeof request));
    return 0;
}
