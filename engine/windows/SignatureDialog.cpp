/*
 * Base of the signature windows. The constructor sets the caption, modality, stay-on-top flags and
 * two repeating timers. keyPressEvent turns Enter and Esc into Confirm and Cancel as the subclass
 * allows. Close is the single exit: it runs BeforeClose, stops both timers and calls done once.
 * TextLine and Button build children with the shared look.
 */
#include "engine/windows/SignatureDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

CSignatureDialog::CSignatureDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("ZEZER"));
    // The window blocks input to other windows while shown.
    setModal(true);
    // Windows timers: they fire again and again until stopped, and a start restarts them.
    m_popupTimer.setSingleShot(false);
    m_autoTimer.setSingleShot(false);
}

void CSignatureDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is consumed even when it does not confirm, so QDialog never passes it to a default
        // button.
        if (EnterConfirms())
            Confirm();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (EscCancels())
            Cancel();
        // Esc is consumed as well, so QDialog's own handling never calls reject, which would
        // cancel regardless of EscCancels.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CSignatureDialog::Close(int result)
{
    // A second Close, such as a timer firing or reject arriving during BeforeClose, does nothing,
    // so done runs once.
    if (m_closing)
        return;
    m_closing = true;
    // BeforeClose runs with Closing() already true and before the timers stop.
    BeforeClose();
    m_popupTimer.stop();
    m_autoTimer.stop();
    done(result);
}

QLabel* CSignatureDialog::TextLine(const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("textLine"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    // The text line uses the default font enlarged by 4 points and bold.
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* CSignatureDialog::Button(const char* text, const char* name, QSize size)
{
    auto* button = new QPushButton(QString::fromUtf8(text), this);
    button->setObjectName(QLatin1String(name));
    // Enter and Esc follow the window's rules, never a focused or default button.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(size);
    button->resize(size);
    return button;
}
