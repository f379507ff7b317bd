#pragma once
#include <QObject>

class QWidget;

// Swallows Enter and Esc on the way to a window, so that neither closes it nor presses a
// button; every button of the window is made a non-default one for the same reason. The
// filter belongs to the window it is installed on.
class CEnterEscFilter final : public QObject {
public:
    static void InstallOn(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CEnterEscFilter(QObject* parent) : QObject(parent) {}
};
