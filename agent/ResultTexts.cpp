#include "agent/ResultTexts.h"

#include "engine/api/RoderOZ.h"

namespace {

using Kind = CPosLayouts::Kind;

constexpr const char* kHostError = "승인요구 에러";
constexpr const char* kHostTimeout = "승인요구 Timeout";

// One row per engine result: its text for each kind of request, nullptr where that
// request answers it with spaces. The card column is the message box of "C1" and "C3";
// the maintenance column the report of the operator's maintenance operations.
struct SResultText {
    int result;
    const char* approval;
    const char* cashIC;
    const char* cheque;
    const char* download;
    const char* card;
    const char* maintenance;
};

// The cheque inquiry's engine call returns the host layer's own -1 and -2 (request
// error, time-out), which share their numbers with the reader's port and
// initialisation failures.
constexpr SResultText kTexts[] = {
    // result             approval           cash IC                    cheque        download      card               maintenance
    {RZ_HOST_ERROR,       kHostError,        kHostError,                nullptr,      kHostError,   nullptr,           kHostError},
    {RZ_HOST_TIMEOUT,     kHostTimeout,      kHostTimeout,              nullptr,      kHostTimeout, nullptr,           kHostTimeout},
    {RZ_PORT_NOT_OPENED,  "포트 연결 실패",  "포트 연결 실패",          kHostError,   nullptr,      "포트 연결 실패",  "포트 연결 실패"},
    {RZ_READER_FAILED,    "초기화 실패",     "초기화 실패",             kHostTimeout, nullptr,      "초기화 실패",     "초기화 실패"},
    {RZ_NOT_SENT,         "요청 실패",       "요청 실패",               nullptr,      nullptr,      "요청 실패",       "요청 실패"},
    {RZ_REPLY_WRONG,      "얻기 실패",       "얻기 실패",               nullptr,      nullptr,      "얻기 실패",       "얻기 실패"},
    {RZ_CANCELLED,        "취소",            "취소",                    nullptr,      nullptr,      "취소",            "취소"},
    {RZ_CARD_REFUSED,     "거래불가 카드",   "비밀번호 입력횟수 초과",  nullptr,      nullptr,      nullptr,           nullptr},
};

const SResultText* RowOf(int result)
{
    for (const SResultText& row : kTexts)
        if (row.result == result)
            return &row;
    return nullptr;
}

} // namespace

const char* CResultTexts::ErrorReply(Kind kind, int result)
{
    const SResultText* row = RowOf(result);
    if (row == nullptr)
        return nullptr;
    switch (kind) {
    case Kind::Approval: return row->approval;
    case Kind::CashIC: return row->cashIC;
    case Kind::Cheque: return row->cheque;
    case Kind::Download: return row->download;
    case Kind::Card:
    case Kind::None: break;
    }
    return nullptr;
}

const char* CResultTexts::CardMessage(int result)
{
    const SResultText* row = RowOf(result);
    return row != nullptr ? row->card : nullptr;
}

const char* CResultTexts::MaintenanceMessage(int result)
{
    const SResultText* row = RowOf(result);
    return row != nullptr ? row->maintenance : nullptr;
}

const char* CResultTexts::TradeMessage(int result)
{
    if (result == RZ_SELF_CHECK_FAILED)
        return "자체보호 실패";
    return ErrorReply(Kind::Approval, result);
}
