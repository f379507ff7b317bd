#pragma once
#include "engine/flows/CardWindows.h"

// Stands in for the customer windows until the engine shows real ones: every window
// reports that it could not start, and the notice is not shown.
class CPendingCardWindows final : public CCardWindows {
public:
    EWindowResult ShowCardPrompt(int, std::string_view, std::string_view, char, char, std::string_view,
                                 SCardOutputs&) override { return EWindowResult::StartFailed; }
    EWindowResult ContinueAfterPin(int, std::string_view, char, std::string_view, SCardOutputs&) override
    {
        return EWindowResult::StartFailed;
    }
    EWindowResult ContinueAfterAccount(int, std::string_view, char, std::string_view, SCardOutputs&) override
    {
        return EWindowResult::StartFailed;
    }
    void ResetReaderAfterCancel(int) override {}
    EWindowResult ShowPinEntry(int, int, std::span<char>, std::size_t&) override { return EWindowResult::StartFailed; }
    EWindowResult ShowCustomerNumberEntry(int, int, std::span<char, 40>) override { return EWindowResult::StartFailed; }
    EWindowResult ShowCardPinEntry(std::string_view, int, int, std::span<char, 16>) override
    {
        return EWindowResult::StartFailed;
    }
    EWindowResult ShowAccountSelection(int, int, const char (&)[10][17], std::string_view, std::span<char, 16>) override
    {
        return EWindowResult::StartFailed;
    }
    void ShowNotice(std::string_view, std::string_view) override {}
};
