#pragma once
#include "platform/MessagePresenter.h"

// Message boxes as real modal windows on the agent's thread.
class CQtMessagePresenter final : public CMessagePresenter {
public:
    int Show(const std::string& text, const std::string& caption) override;
};
