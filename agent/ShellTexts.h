#pragma once

// The texts of the agent's shell (UTF-8): the status window, the tray menu, the about
// box and the start-up refusal. The other windows keep theirs in CAgentTexts.
struct CShellTexts {
    static constexpr const char* kProgram = "RivarUVEro";
    static constexpr const char* kVersion = "1.0.0.9";
    static constexpr const char* kStatusTitle = "RivarUVEro 1.0.0.9";
    static constexpr const char* kSoftwareId = "##RIVARUVERO1009";
    static constexpr const char* kTerminalGroup = "단말정보";
    static constexpr const char* kTradeButton = "거래";
    static constexpr const char* kSettingsButton = "환경설정";

    static constexpr const char* kAlreadyRunning = "이미 실행중인 프로세스가 있습니다.";
    static constexpr const char* kRunMutex = "RIVARUVERO_RUN_MUTEX";

    // The tray menu, in this order; the first is the default item.
    static constexpr const char* kShow = "보이기";
    static constexpr const char* kHide = "숨기기";
    static constexpr const char* kExit = "종료";

    static constexpr const char* kAboutItem = "RivarUVEro 정보(&A)...";
    static constexpr const char* kAboutTitle = "정보";
    static constexpr const char* kAboutText = "RivarUVEro 버전 1.0.0.9";
    static constexpr const char* kOk = "OK";

    // The icon shipped inside the program (agent/resources).
    static constexpr const char* kIconResource = ":/rivaruvero/rivaruvero.png";
};
