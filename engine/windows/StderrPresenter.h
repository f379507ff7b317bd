#pragma once
#include "engine/windows/MessagePresenter.h"

// Message boxes where nobody can press a button: the caption and text go to stderr as
// one line and the box counts as confirmed.
class CStderrPresenter final : public CMessagePresenter {
public:
    int Show(const std::string& text, const std::string& caption) override;
};
