#pragma once
#include <QObject>

class QWidget;

// For a window that only its own buttons may close: installed on it, the filter takes
// Enter, Return and Esc typed anywhere in it, so they neither press a default button nor
// cancel; every button of the window is made a non-default one for the same reason. The
// filter belongs to the window it is installed on.
class CEnterEscFilter final : public QObject {
public:
    static void InstallOn(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CEnterEscFilter(QObject* parent) : QObject(parent) {}
};
