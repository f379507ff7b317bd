#include "agent/ResultTexts.h"
#include "engine/api/RoderOZ.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = CPosLayouts::Kind;

std::string TextOf(const char* text)
{
    return text != nullptr ? text : "<none>";
}

// Every result each export the agent calls can return, with the text the POS gets; the
// self-check failure alone is answered with a reply of spaces.
TEST(ResultTexts, EveryResultOfEveryExportHasItsReplyText)
{
    struct Case { const char* exportName; Kind kind; int result; const char* text; } const cases[] = {
        {"AuthICRequest", Kind::Approval, -1, "포트 연결 실패"},
        {"AuthICRequest", Kind::Approval, -2, "초기화 실패"},
        {"AuthICRequest", Kind::Approval, -3, "요청 실패"},
        {"AuthICRequest", Kind::Approval, -4, "얻기 실패"},
        {"AuthICRequest", Kind::Approval, -5, "취소"},
        {"AuthICRequest", Kind::Approval, -7, nullptr},
        {"AuthICRequest", Kind::Approval, -8, "거래불가 카드"},
        {"AuthICRequest", Kind::Approval, -101, "승인요구 에러"},
        {"AuthICRequest", Kind::Approval, -102, "승인요구 Timeout"},
        {"CashICRequest", Kind::CashIC, -1, "포트 연결 실패"},
        {"CashICRequest", Kind::CashIC, -2, "초기화 실패"},
        {"CashICRequest", Kind::CashIC, -3, "요청 실패"},
        {"CashICRequest", Kind::CashIC, -4, "얻기 실패"},
        {"CashICRequest", Kind::CashIC, -5, "취소"},
        {"CashICRequest", Kind::CashIC, -8, "비밀번호 입력횟수 초과"},
        {"CashICRequest", Kind::CashIC, -101, "승인요구 에러"},
        {"CashICRequest", Kind::CashIC, -102, "승인요구 Timeout"},
        // The cheque inquiry passes the host layer's own codes through.
        {"BillRequest", Kind::Cheque, -1, "승인요구 에러"},
        {"BillRequest", Kind::Cheque, -2, "승인요구 Timeout"},
        {"DownLoadRequest", Kind::Download, -101, "승인요구 에러"},
        {"DownLoadRequest", Kind::Download, -102, "승인요구 Timeout"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(CResultTexts::ErrorReply(c.kind, c.result)), TextOf(c.text)) << c.exportName << " " << c.result;
}

TEST(ResultTexts, EveryCardCommandFailureHasItsMessageBox)
{
    // CardAccept and CardEject fail with -1, -2 or -4; the other reader codes read alike.
    const std::pair<int, const char*> cases[] = {
        {-1, "포트 연결 실패"}, {-2, "초기화 실패"}, {-3, "요청 실패"}, {-4, "얻기 실패"}, {-5, "취소"},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(TextOf(CResultTexts::CardMessage(result)), text) << result;
}

// Results an export does not return, or another kind's, get no text: a reply of spaces
// and no message box.
TEST(ResultTexts, ResultsWithoutText)
{
    struct Case { Kind kind; int result; } const cases[] = {
        {Kind::Approval, RZ_OK},           {Kind::Approval, -6},           {Kind::Approval, 1},
        {Kind::CashIC, RZ_SELF_CHECK_FAILED}, {Kind::Cheque, RZ_HOST_ERROR}, {Kind::Cheque, RZ_NOT_SENT},
        {Kind::Download, RZ_PORT_NOT_OPENED}, {Kind::Download, RZ_CARD_REFUSED},
        {Kind::Card, RZ_PORT_NOT_OPENED},  {Kind::None, RZ_HOST_ERROR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CResultTexts::ErrorReply(c.kind, c.result), nullptr) << static_cast<int>(c.kind) << " " << c.result;
    for (int result : {RZ_OK, RZ_SELF_CHECK_FAILED, RZ_CARD_REFUSED, RZ_HOST_ERROR, RZ_HOST_TIMEOUT})
        EXPECT_EQ(CResultTexts::CardMessage(result), nullptr) << result;
}

} // namespace
