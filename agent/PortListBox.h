#pragma once
#include <QComboBox>

// A list of the machine's serial ports that is filled afresh every time it drops down,
// so ports plugged in meanwhile appear; the refill clears the selection.
class CPortListBox final : public QComboBox {
public:
    explicit CPortListBox(QWidget* parent = nullptr) : QComboBox(parent) {}

    // Empties the list and fills it with the ports, sorted as text.
    void Refill();
    void showPopup() override;
};
