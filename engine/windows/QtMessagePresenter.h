#pragma once
#include "engine/windows/MessagePresenter.h"

// Message boxes as real modal windows on the caller's thread. Without an application
// object, or on the offscreen platform where nobody could press a button, the text goes
// to stderr instead and the box counts as confirmed.
class CQtMessagePresenter final : public CMessagePresenter {
public:
    int Show(const std::string& text, const std::string& caption) override;

    // True when a box can be shown to a person.
    static bool CanShowWindows();
};
