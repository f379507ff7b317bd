#pragma once
#include <QDialog>
#include <QString>

#include <string_view>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The shape the customer windows share: caption "ZEZER", centred text lines, an optional
// edit field and a row of buttons, kept above all other windows at the size of its
// template (given in dialog units: a quarter of the font's average character width by an
// eighth of its height; widened only where the font would otherwise clip a text).
//
// Enter confirms (accepted); Esc, the close box and a cancelling button cancel
// (rejected). A time limit, when set, starts as the window opens and cancels it on
// expiry. A worker thread ends the window with RequestClose(), which goes through the
// window's own event loop, so the worker never waits for the window.
class CCustomerDialog : public QDialog {
public:
    CCustomerDialog(int widthDlu, int heightDlu);

    // The system's texts are CP949; windows show them as Unicode.
    static QString FromCp949(std::string_view text);

    QLabel* AddLine(std::string_view cp949, bool emphasised = false);
    QLineEdit* AddEdit(int maxLength);
    // A row of controls side by side, in the place of the next line.
    QHBoxLayout* AddRow();
    // A button that confirms (like Enter) or cancels (like Esc).
    QPushButton* AddButton(std::string_view cp949, bool confirms);
    // A one-shot limit in milliseconds, started when the window opens (0: at once).
    void SetTimeLimit(int ms) { m_timeLimitMs = ms; }

    // From any thread: ends the window as its close box would.
    void RequestClose();

    // The template size in pixels for the dialog's font.
    QSize TemplateSize() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_widthDlu;
    int m_heightDlu;
    int m_timeLimitMs = -1;
    bool m_opened = false;
    QVBoxLayout* m_lines;
    QHBoxLayout* m_buttons;
};
