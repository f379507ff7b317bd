/*
 * Builds the simulated host's responses. KindOf finds a request's tables from its header through
 * CHostMessageReply. Build fills that kind's response table in layers: first spaces, then the
 * plausible body values of BodyValues, then the header echoed from the request, then the
 * behaviour's message and fields, and last the send-type fault and the length cut. A later write
 * to the same field overwrites an earlier one, so scenario fields beat the built-in values. Raw
 * hex in the behaviour bypasses all of this.
 */
#include "tools/hostsim/HostSimResponder.h"

#include "engine/host/HostMessageLayouts.h"
#include "engine/host/HostMessageReply.h"
#include "platform/Cp949.h"
#include "platform/HexText.h"
#include "platform/TimeStamp.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

using C = CHostMessageLayouts;

// Formats n into a 32-byte buffer; the formats used here hold at most 20 digits. Example: "%012lu"
// with 3 gives "000000000003".
std::string Numbered(const char* format, std::size_t n)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, static_cast<unsigned long>(n));
    return text;
}

// The scenario checked the digits when it was read.
std::string FromHex(const std::string& hex)
{
    // Two hex digits make one byte, so "0A1b" gives two bytes.
    std::string bytes(hex.size() / 2, '\0');
    CHexText::Decode(hex, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    return bytes;
}

// The body values a plausible host sends back, by message (UTF-8 texts).
std::vector<std::pair<std::string, std::string>> BodyValues(const CWireLayout& layout, bool accepted,
                                                            std::size_t connection)
{
    const std::string date = CTimeStamp::LocalNow();
    // Tables are told apart by address, so only these table objects match. Any other response
    // table gets no body values; only the header, the message and the fields fill it. For
    // connection 5, an accepted approval carries the approval number "30000005"; a refused one
    // leaves it empty.
    if (&layout == &C::kApprovalResponse)
        return {{"TradeNo", Numbered("%012lu", connection)},
                {"AuNo", accepted ? Numbered("%08lu", 30000000 + connection) : ""},
                {"TradeDate", date},
                {"Message", accepted ? "정상승인" : "승인거절"},
                {"CardKind", "신용카드"},
                {"OrdCd", "0101"},
                {"OrdNm", "모의카드사"},
                {"InpCd", "0101"},
                {"InpNm", "모의매입"},
                {"MchNo", "1234567890123456"},
                {"DDCYN", "N"},
                {"EDIYN", "N"},
                {"CardType", "1"},
                {"TrdKey", Numbered("%012lu", 500000 + connection)},
                {"KeyRenewal", "00"}};
    if (&layout == &C::kDownloadResponse)
        return {{"Serial", Numbered("%020lu", connection)},
                {"MsgA01", accepted ? "다운로드 완료" : "다운로드 거절"},
                {"SftVer", "1009"},
                {"ShpNm", "리바르 모의상점"},
                {"BsnNo", "1238112345"},
                {"PreNm", "홍길동"},
                {"ShpAdr", "서울특별시 중구 세종대로 110"},
                {"ShpTel", "02-1234-5678"},
                {"EsnNo", "000000000000001"},
                {"WrkIdx", "01"},
                {"WrkKey", "0123456789ABCDEF"},
                {"WrkMst", "FEDCBA9876543210"},
                {"PtcNm1", "모의카드사"}};
    if (&layout == &C::kCashResponse)
        return {{"AccountData", "01110-123-456789      0000000000"}};
    if (&layout == &C::kKeyRenewalResponse)
        return {{"KeyData", std::string(96, 'A')}, {"Message", accepted ? "키 갱신 완료" : "키 갱신 거절"}};
    if (&layout == &C::kTmsResponse)
        return {{"CertNo", "ZEZERSIMCERT000000000000000000001"},
                {"ReaderInfo", "SIM0000001"},
                {"Message", accepted ? "펌웨어 정보 응답" : "펌웨어 정보 거절"},
                {"ReaderData", std::string(96, 'B')},
                {"FtpAddress", "127.0.0.1"},
                {"FtpPort", "21"},
                {"FtpUser", "zezer"},
                {"FtpPassword", "zezer"},
                {"FileName", "ZEZER_FIRMWARE.BIN"},
                {"ReaderData2", std::string(64, 'C')},
                {"ReaderData3", std::string(32, 'D')}};
    return {};
}

} // namespace

CHostSimResponder::SKind CHostSimResponder::KindOf(std::string_view header)
{
    // These names are only for people. A request that the message tables know but that is not
    // listed here keeps the name "unknown".
    static constexpr std::pair<const CWireLayout*, const char*> kNames[] = {
        {&C::kDownloadRequest, "download"},       {&C::kChequeRequest, "cheque inquiry"},
        {&C::kApprovalRequest, "approval"},       {&C::kCashRequest, "cash IC"},
        {&C::kKeyRenewalRequest, "key renewal"},  {&C::kTmsRequest, "firmware information"},
    };
    const CWireLayout* request = CHostMessageReply::RequestLayoutFor(header);
    // A header that is too short, or a request no table knows, gives the default kind:
    // requestLength 0 and no response table.
    if (header.size() < C::kHeaderLength || request == nullptr)
        return {};
    // The response table comes from the same header, so requestLength and response always describe
    // one kind.
    SKind kind{"unknown", request->Length(), CHostMessageReply::ResponseLayoutFor(header)};
    for (const auto& [layout, name] : kNames)
        if (layout == request)
            kind.name = name;
    return kind;
}

std::string CHostSimResponder::Build(std::string_view request, const SHostSimBehaviour& behaviour,
                                     std::size_t connection)
{
    // Raw bytes are sent exactly as given: no header echo, no fault byte, no length cut.
    if (!behaviour.rawHex.empty())
        return FromHex(behaviour.rawHex);
    const SKind kind = KindOf(request);
    // A request with no response table gets an empty response.
    if (kind.response == nullptr)
        return {};
    // Body fields are named at run time (the scenario's "fields" among them); the header
    // is the same in every response table.
    const CWireLayout& layout = *kind.response;
    constexpr const CWireLayout& sent = C::kRequestHeader;
    constexpr const CWireLayout& header = C::kResponseHeader;
    // Every byte starts as a space, so a field nothing writes stays blank.
    std::string response(layout.Length(), ' ');
    layout.Prepare(response.data(), response.size());
    // put converts the value from UTF-8 to CP949 before writing; putHeader writes header values as
    // given.
    const auto put = [&](std::string_view name, const std::string& utf8) {
        layout.Write(response.data(), response.size(), name, CCp949::FromUtf8(utf8));
    };
    const auto putHeader = [&](const SWireField& field, std::string_view value) {
        header.Write(response.data(), response.size(), field, value);
    };

    // Only the answer "0000" counts as accepted and picks the accepting texts; any other code
    // picks the refusing ones.
    const bool accepted = behaviour.answer == "0000";
    for (const auto& [name, value] : BodyValues(layout, accepted, connection))
        put(name, value);
    // The header echoes the request, with the host's own date, number and answer.
    putHeader(header.At("SvcType"), sent.Read(request, sent.At("SvcType")));
    putHeader(header.At("TrdType"), sent.Read(request, sent.At("TrdType")));
    putHeader(header.At("MchData"), sent.Read(request, sent.At("MchData")));
    // A termId from the behaviour replaces the echoed one; an empty termId keeps the request's
    // own.
    putHeader(header.At("TermID"), behaviour.termId.empty() ? sent.Read(request, sent.At("TermID")) : behaviour.termId);
    putHeader(header.At("TrdDate"), CTimeStamp::LocalNow());
    // Connection 42 gives the trade number "0000000042".
    putHeader(header.At("TrdNo"), Numbered("%010lu", connection));
    putHeader(header.At("AnsCode"), CCp949::FromUtf8(behaviour.answer));
    // An empty message keeps the body's default Message.
    if (!behaviour.message.empty())
        put("Message", behaviour.message);
    // Scenario fields are written last, so they overwrite body and message values of the same
    // name.
    for (const auto& [name, value] : behaviour.fields)
        put(name, value);

    // This is written after every field, so no later write undoes it. It replaces only the first
    // byte of SndType.
    if (behaviour.fault == EHostSimFault::WrongSendType)
        response[header.At("SndType").offset] = 'S';
    // Applied after all writes. With a 300-byte table, a length of 200 drops the last 100 bytes
    // and a length of 400 adds 100 trailing spaces. A length of -1 keeps the table's length.
    if (behaviour.length >= 0)
        response.resize(static_cast<std::size_t>(behaviour.length), ' ');
    return response;
}
