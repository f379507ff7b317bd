#pragma once
#include <string>

// The one way the system shows a message box. Nobody finds a presenter on their own:
// whoever shows a box is handed one. The program and the engine pass their window
// presenter, tests one that records and answers.
class CMessagePresenter {
public:
    enum Answer { kOk = 1, kCancel = 2 };

    virtual ~CMessagePresenter() = default;
    // text and caption are CP949. Returns the button that closed the box.
    virtual int Show(const std::string& text, const std::string& caption) = 0;
};
