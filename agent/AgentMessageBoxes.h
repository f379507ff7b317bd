#pragma once
#include "engine/windows/MessagePresenter.h"

#include <QMessageBox>

// The agent's message boxes on the desktop: a box titled "Error" carries the error
// icon; the warnings that ask before a field is unlocked offer "확인" and "취소"; every
// other box is information with "확인". Where no window can be shown (no application,
// the offscreen platform) the text goes to stderr and the box counts as confirmed.
class CAgentMessageBoxes final : public CMessagePresenter {
public:
    struct SForm {
        QMessageBox::Icon icon;
        bool offersCancel;
    };

    int Show(const std::string& text, const std::string& caption) override;

    // How a box with this text and caption (CP949) looks.
    static SForm FormOf(const std::string& text, const std::string& caption);
};
