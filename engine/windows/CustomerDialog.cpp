/*
 * Builds the modal window that the customer windows share. The constructor sets the caption and
 * flags, then nests the text lines between two stretches above a row of buttons. The Add methods
 * append lines, an edit field, rows or buttons. showEvent fixes the window's size and starts any
 * time limit once, on the first show. keyPressEvent turns Enter into accept and Esc into reject.
 * RequestClose lets another thread end the window through its event loop.
 */
#include "engine/windows/CustomerDialog.h"

#include "platform/Cp949.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr const char* kCaption = "ZEZER";
constexpr int kMarginPx = 6;

}  // namespace

CCustomerDialog::CCustomerDialog(int widthDlu, int heightDlu)
    : m_widthDlu(widthDlu), m_heightDlu(heightDlu), m_lines(new QVBoxLayout), m_buttons(new QHBoxLayout)
{
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    setModal(true);

    // The outer layout is parented to the dialog, and the two member layouts are added to it, so
    // Qt owns and deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMarginPx, kMarginPx, kMarginPx, kMarginPx);
    // Equal stretches above and below the lines keep the text centred vertically at any fixed
    // size.
    layout->addStretch(1);
    layout->addLayout(m_lines);
    layout->addStretch(1);
    // The button row starts as two stretches, and AddButton inserts between them, so the buttons
    // stay centred.
    m_buttons->addStretch(1);
    m_buttons->addStretch(1);
    layout->addLayout(m_buttons);
}

QString CCustomerDialog::FromCp949(std::string_view text)
{
    return QString::fromStdString(CCp949::ToUtf8(text));
}

QLabel* CCustomerDialog::AddLine(std::string_view cp949, bool emphasised)
{
    auto* label = new QLabel(FromCp949(cp949), this);
    label->setAlignment(Qt::AlignCenter);
    if (emphasised) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    m_lines->addWidget(label);
    return label;
}

QLineEdit* CCustomerDialog::AddEdit(int maxLength)
{
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(maxLength);
    edit->setAlignment(Qt::AlignCenter);
    m_lines->addWidget(edit);
    edit->setFocus();
    return edit;
}

QHBoxLayout* CCustomerDialog::AddRow()
{
    auto* row = new QHBoxLayout;
    m_lines->addLayout(row);
    return row;
}

QPushButton* CCustomerDialog::AddButton(std::string_view cp949, bool confirms)
{
    auto* button = new QPushButton(FromCp949(cp949), this);
    // Enter is the window's own: it confirms whichever button has the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    if (confirms)
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
    else
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
    // This inserts before the last stretch. For an empty row the count is 2, so the button goes at
    // index 1. The next button goes at index 2, to the right of the first.
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

void CCustomerDialog::RequestClose()
{
    // Queued, so reject runs on the dialog's own thread whichever thread calls this.
    QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
}

QSize CCustomerDialog::TemplateSize() const
{
    static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics metrics(font());
    // For example, if the alphabet is 312 px wide, 312/26 is 12 and (12+1)/2 is 6. Then a width of
    // 124 gives 124*6/4 = 186 px, and with a 16 px font height a height of 50 gives 50*16/8 = 100
    // px.
    const int averageWidth = (metrics.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
    return {m_widthDlu * averageWidth / 4, m_heightDlu * metrics.height() / 8};
}

void CCustomerDialog::showEvent(QShowEvent* event)
{
    // m_opened makes a second show keep the size and start no second timer.
    if (!m_opened) {
        m_opened = true;
        // expandedTo only grows the template size, so a long text is not clipped.
        setFixedSize(TemplateSize().expandedTo(sizeHint()));
        // The default of -1 means no limit, and 0 rejects as soon as the event loop runs.
        if (m_timeLimitMs >= 0)
            QTimer::singleShot(m_timeLimitMs, this, [this] { reject(); });
    }
    QDialog::showEvent(event);
}

void CCustomerDialog::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out, so the number pad's Enter confirms too. Any other modifier
    // passes the key on unhandled.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}
