#pragma once
// A message presenter that keeps every box's text and caption (as UTF-8) and answers with
// the next of `answers`, or OK when none is left.
#include "engine/windows/MessagePresenter.h"
#include "platform/Cp949.h"

#include <deque>
#include <string>
#include <vector>

class CRecordingPresenter final : public CMessagePresenter {
public:
    int Show(const std::string& text, const std::string& caption) override
    {
        shown.push_back(CCp949::ToUtf8(text));
        captions.push_back(CCp949::ToUtf8(caption));
        if (answers.empty())
            return kOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> shown;
    std::vector<std::string> captions;
    std::deque<int> answers;
};
