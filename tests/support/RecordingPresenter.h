#pragma once
// A message presenter that answers every box with OK and keeps its text (as UTF-8).
#include "engine/windows/MessagePresenter.h"
#include "platform/Cp949.h"

#include <string>
#include <vector>

class CRecordingPresenter final : public CMessagePresenter {
public:
    int Show(const std::string& text, const std::string& /*caption*/) override
    {
        shown.push_back(CCp949::ToUtf8(text));
        return kOk;
    }
    std::vector<std::string> shown;
};
