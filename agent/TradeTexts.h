#pragma once

// The texts of the manual trade: its window, its input checks, its log sections and its
// result boxes (UTF-8; shown and logged in CP949). The texts of engine results are in
// CResultTexts.
struct CTradeTexts {
    static constexpr const char* kTitle = "거래";
    static constexpr const char* kAlreadyOpen = "현재 결재창이 열려 있습니다.";

    // Input checks of the trade buttons.
    static constexpr const char* kPurposeMustBeUnused = "용도 구분을 사용안함으로 선택하세요.";
    static constexpr const char* kReasonMustBeUnused = "취소 사유를 사용안함으로 선택하세요.";
    static constexpr const char* kNoAmount = "최저 금액 오류! 금액을 입력하세요.";
    static constexpr const char* kChoosePurpose = "용도 구분을 선택하세요.";
    static constexpr const char* kChooseReason = "취소 사유를 선택하세요.";

    // Result handling.
    static constexpr const char* kSection = "-----승인거래-----";
    static constexpr const char* kPrintFailed = "-----프린트오류-----";
    static constexpr const char* kAccepted = "정상승인";
    // The host's 32-byte message of a trade it did not accept.
    static constexpr const char* kHostMessageFormat = "Message    [%.32s]";
};
