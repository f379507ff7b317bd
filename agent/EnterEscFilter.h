#pragma once
#include <QObject>

// For a dialog that only its own buttons may close: installed on the dialog, it takes
// Enter, Return and Esc typed anywhere in it, so they neither press a default button nor
// cancel.
class CEnterEscFilter final : public QObject {
public:
    explicit CEnterEscFilter(QObject* dialog) : QObject(dialog) { dialog->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override;
};
