#pragma once
#include <QMenu>

#include <functional>

// The agent's tray menu: "보이기", "숨기기", "종료" in this order, "보이기" the default
// item (drawn bold). The tray icon and the stand-in window for desktops without a
// notification area show this same menu.
class CTrayMenu final : public QMenu {
public:
    struct SCommands {
        std::function<void()> show;
        std::function<void()> hide;
        std::function<void()> exit;
    };

    explicit CTrayMenu(SCommands commands, QWidget* parent = nullptr);

    // What a double-click on the icon does: the command of the first item.
    void RunDefault();

private:
    SCommands m_commands;
};
