#pragma once

// The texts of the agent's own message boxes, log sections and settings windows (UTF-8;
// shown, stored and logged in CP949). The texts of engine results are in CResultTexts.
struct CAgentTexts {
    static constexpr const char* kCaption = "RivarUVEro";
    static constexpr const char* kErrorCaption = "Error";

    // Single-open guards.
    static constexpr const char* kSettingsOpen = "현재 환경설정창이 열려 있습니다.";
    static constexpr const char* kInquiryOpen = "현재 검증조회창이 열려 있습니다.";

    // Settings dialog.
    static constexpr const char* kSettingsTitle = "환경설정";
    static constexpr const char* kNoSignatureTooHigh = "5만원 이상 설정 불가.";
    static constexpr const char* kPopupTooShort = "팝업대기 시간\n10초 이하 설정 불가.";
    static constexpr const char* kLocalPortRestart = "로컬포트 변경시\n프로그램을 종료 후 다시 실행하세요.";
    static constexpr const char* kUnlockIpWarning =
        "접속 아이피를 변경하면 거래를 할 수 없습니다.\r작업을 계속 진행하시려면 \"확인\"을 누르세요.";
    static constexpr const char* kUnlockPortWarning =
        "접속 포트를 변경하면 거래를 할 수 없습니다.\r작업을 계속 진행하시려면 \"확인\"을 누르세요.";
    static constexpr const char* kUnlockTidWarning =
        "단말기 ID를 변경하면 거래를 할 수 없습니다.\r작업을 계속 진행하시려면 \"확인\"을 누르세요.";

    // Verification inquiry.
    static constexpr const char* kInquiryTitle = "검증조회";
    static constexpr const char* kInquiryGroup = "조회일자 입력 (YYYYMMDD)";

    // Maintenance operations: the log's section lines and the boxes.
    static constexpr const char* kDownloadSection = "-----다운로드-----";
    static constexpr const char* kKeyRenewalSection = "-----키갱신-----";
    static constexpr const char* kSelfProtectionSection = "-----자체보호-----";
    static constexpr const char* kTerminalInfoSection = "-----단말정보-----";
    static constexpr const char* kUpgradeSection = "-----TMS-----";
    static constexpr const char* kDownloadFailed = "다운로드를 실패 하였습니다.";
    static constexpr const char* kKeyRenewalDone = "키갱신을 완료 하였습니다.";
    static constexpr const char* kKeyRenewalFailed = "키갱신을 실패 하였습니다.";
    static constexpr const char* kSecureReaderFault = "보안 리더기 오류";
    static constexpr const char* kUpgradeDone = "TMS 업그레이드 완료";
    static constexpr const char* kPadNotConnected = "패드 연결 실패";

    // The warnings that ask: shown with OK and Cancel.
    static bool AsksToConfirm(const char* utf8);
};
