#pragma once
#include "engine/reader/ReaderTransactionCommands.h"

#include <string>

// Texts the customer windows share (CP949): button labels, window lines, and the four
// 16-byte lines the pad shows while the customer types.
class CWindowTexts {
public:
    using PadLines = CReaderTransactionCommands::PadLines;

    static const std::string& Cancel();     // "취 소"
    static const std::string& Confirm();    // "확 인"
    static const std::string& Close();      // "닫 기"
    static const std::string& EnterPin();   // "비밀번호를 입력해주세요"

    // The pad while the customer types the PIN, or the identification number.
    static const PadLines& PinPad();
    static const PadLines& NumberPad();
    // The pad's title line over the accounts to choose from.
    static const std::string& AccountPadTitle();
};
