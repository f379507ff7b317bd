#pragma once
#include "tools/manualtrade/ManualTradeOptions.h"

#include <QTimer>

class QDialog;

// Plays the person at the trade dialog: once the dialog is up, fills its fields from the
// options (each cut to its field's limit, as typing would), presses the trade button, and
// closes the dialog with "닫기" when it refused the input (it stays open with its message).
class CManualTradeScript {
public:
    explicit CManualTradeScript(const SManualTradeOptions& options);

    // True once the trade button was pressed and the dialog kept the input.
    bool Traded() const { return m_traded; }

private:
    void Play(QDialog& dialog);

    const SManualTradeOptions& m_options;
    QTimer m_watch;
    bool m_traded = false;
};
