/*
 * Maps a POS request code to its kind, and the kind to its request and reply layouts, through two
 * constant tables searched in order.
 */
#include "agent/PosLayouts.h"

namespace {

using Kind = CPosLayouts::Kind;

struct SCodeKind {
    std::string_view code;
    Kind kind;
};
constexpr SCodeKind kCodes[] = {
    {"C1", Kind::Card},     {"C2", Kind::Card},     {"C3", Kind::Card},
    {"F1", Kind::Approval}, {"F2", Kind::Approval}, {"H3", Kind::Approval}, {"H4", Kind::Approval},
    {"F3", Kind::CashIC},   {"F4", Kind::CashIC},   {"F5", Kind::CashIC},   {"F6", Kind::CashIC},
    {"F7", Kind::CashIC},
    {"CB", Kind::Cheque},
    {"T1", Kind::Download},
};

struct SKindLayouts {
    Kind kind;
    const CWireLayout& request;
    const CWireLayout& reply;
};
// Each kind appears once, so the first match is the only one.
constexpr SKindLayouts kLayouts[] = {
    {Kind::Card, CPosLayouts::kCardRequest, CPosLayouts::kCardReply},
    {Kind::Approval, CPosLayouts::kApprovalRequest, CPosLayouts::kApprovalReply},
    {Kind::CashIC, CPosLayouts::kCashICRequest, CPosLayouts::kCashICReply},
    {Kind::Cheque, CPosLayouts::kChequeRequest, CPosLayouts::kChequeReply},
    {Kind::Download, CPosLayouts::kDownloadRequest, CPosLayouts::kDownloadReply},
};

const SKindLayouts* LayoutsOf(std::string_view code)
{
    const Kind kind = CPosLayouts::KindOf(code);
    for (const SKindLayouts& layouts : kLayouts)
        if (layouts.kind == kind)
            return &layouts;
    // Kind::None has no row in kLayouts, so a code outside the protocol ends here and RequestFor
    // and ReplyFor return nullptr.
    return nullptr;
}

} // namespace

CPosLayouts::Kind CPosLayouts::KindOf(std::string_view code)
{
    // Only the first two characters count, so "F1" followed by anything is Approval. A code
    // shorter than two characters matches no entry.
    code = code.substr(0, 2);
    for (const SCodeKind& entry : kCodes)
        if (entry.code == code)
            return entry.kind;
    return Kind::None;
}

const CWireLayout* CPosLayouts::RequestFor(std::string_view code)
{
    const SKindLayouts* layouts = LayoutsOf(code);
    return layouts != nullptr ? &layouts->request : nullptr;
}

const CWireLayout* CPosLayouts::ReplyFor(std::string_view code)
{
    const SKindLayouts* layouts = LayoutsOf(code);
    return layouts != nullptr ? &layouts->reply : nullptr;
}
