#pragma once
#include "platform/Cp949.h"
#include "platform/MessagePresenter.h"

#include <string>
#include <vector>

// Answers every message box with OK and keeps its text (as UTF-8).
class CRecordingPresenter final : public CMessagePresenter {
public:
    int Show(const std::string& text, const std::string& /*caption*/) override
    {
        shown.push_back(CCp949::ToUtf8(text));
        return kOk;
    }
    std::vector<std::string> shown;
};
