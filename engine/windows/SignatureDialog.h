#pragma once
#include <QDialog>
#include <QTimer>

class QKeyEvent;
class QLabel;
class QPushButton;

// What the signature windows share: the caption "ZEZER", a place above all other windows,
// the untouched-window timer and the auto-confirm timer, the Enter and Esc rules, and one
// way to close that stops both timers and ends the modal loop once.
class CSignatureDialog : public QDialog {
public:
    explicit CSignatureDialog(QWidget* parent);

    virtual void Confirm() = 0;
    virtual void Cancel() = 0;
    void reject() override { Cancel(); } // the window's close button

protected:
    // Enter confirms when EnterConfirms(); Esc cancels when EscCancels().
    virtual bool EnterConfirms() const = 0;
    virtual bool EscCancels() const = 0;
    void keyPressEvent(QKeyEvent* event) override;

    // Ends the window with `result` (once): stops the timers after BeforeClose().
    void Close(int result);
    virtual void BeforeClose() {}
    bool Closing() const { return m_closing; }

    QLabel* TextLine(const QString& text);
    QPushButton* Button(const char* text, const char* name, QSize size);

    QTimer m_popupTimer; // "POPUP" seconds
    QTimer m_autoTimer;  // "AUTOSIGN" seconds after the pen lifts

private:
    bool m_closing = false;
};
