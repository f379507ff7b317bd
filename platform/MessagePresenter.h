#pragma once
#include <string>

// The one place where the system shows a message box. Protocol and flow code call
// Current().Show(...); the program installs a window-backed presenter, tests install
// one that records and answers. The default prints the text on stderr and answers OK.
class CMessagePresenter {
public:
    enum Answer { kOk = 1, kCancel = 2 };

    virtual ~CMessagePresenter() = default;
    // text and caption are CP949. Returns the button that closed the box.
    virtual int Show(const std::string& text, const std::string& caption) = 0;

    static CMessagePresenter& Current();
    // Installs `presenter` (not owned; nullptr restores the default).
    static void Install(CMessagePresenter* presenter);
};
