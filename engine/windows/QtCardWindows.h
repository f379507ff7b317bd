/*
 * Implements the flows' CCardWindows interface with one window object per kind of card window.
 * Each method forwards to its member, so the windows run modally on the caller's thread and are
 * reused by every call. The members are built in declaration order and destroyed in reverse.
 */
#pragma once
#include "engine/flows/CardWindows.h"
#include "engine/windows/AccountSelectWindow.h"
#include "engine/windows/CardPinWindow.h"
#include "engine/windows/CardPromptWindow.h"
#include "engine/windows/CustomerNumberWindow.h"
#include "engine/windows/NoticeWindow.h"
#include "engine/windows/PinEntryWindow.h"

// The card windows the flows call, as real modal windows on the caller's thread. Each
// window object lives as long as this one and is reused by every call.
class CQtCardWindows final : public CCardWindows {
public:
    // The prompt and its two continuations fill the same SCardOutputs type.
    EWindowResult ShowCardPrompt(int port, std::string_view type, std::string_view amount, char entryMode, char option,
                       std::string_view readerText, SCardOutputs& out) override;
    EWindowResult ContinueAfterPin(int port, std::string_view type, char entryMode, std::string_view pinAnswer,
                         SCardOutputs& out) override;
    EWindowResult ContinueAfterAccount(int port, std::string_view type, char entryMode, std::string_view account,
                             SCardOutputs& out) override;
    // Gives no result, so a failed reset is not reported to the caller.
    void ResetReaderAfterCancel(int port) override;

    EWindowResult ShowPinEntry(int port, int baud, std::span<char> out, std::size_t& entered) override;
    // The fixed-extent spans make the area sizes part of the interface.
    EWindowResult ShowCustomerNumberEntry(int port, int baud, std::span<char, 40> out) override;
    EWindowResult ShowCardPinEntry(std::string_view cardNumberText, int port, int baud, std::span<char, 16> pinBlock) override;
    EWindowResult ShowAccountSelection(int port, int baud, const char (&fields)[10][17], std::string_view lastField,
                             std::span<char, 16> account) override;

    void ShowNotice(std::string_view firstLine, std::string_view secondLine) override;

private:
    // Serves ShowCardPrompt, both continuations and ResetReaderAfterCancel.
    CCardPromptWindow m_cardPrompt;
    CCustomerNumberWindow m_customerNumber;
    CPinEntryWindow m_pinEntry;
    CAccountSelectWindow m_accountSelect;
    CCardPinWindow m_cardPin;
    CNoticeWindow m_notice;
};
