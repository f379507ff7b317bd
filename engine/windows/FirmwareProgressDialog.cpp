/*
 * Shows the firmware transfer's progress as a count over a length. The constructor removes the
 * close box and adds a title line above a row of count, "/" and length labels. ShowProgress may be
 * called from the sending thread; it queues the label update onto the dialog's thread. Enter, Esc
 * and close requests are swallowed, so only RequestClose from the sender ends the window.
 */
#include "engine/windows/FirmwareProgressDialog.h"

#include "platform/Cp949.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

CFirmwareProgressDialog::CFirmwareProgressDialog()
    : CCustomerDialog(kWidthDlu, kHeightDlu), m_count(new QLabel(this)), m_length(new QLabel(this))
{
    // Only the close box goes; the other flags set by CCustomerDialog stay.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    AddLine(CCp949::FromUtf8("TMS 업그레이드"));
    QHBoxLayout* row = AddRow();
    m_count->setObjectName(QStringLiteral("6002"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_length->setObjectName(QStringLiteral("6008"));
    m_length->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Equal stretch factors on the count and the length keep the "/" centred between them.
    row->addWidget(m_count, 1);
    row->addWidget(new QLabel(QStringLiteral("/"), this));
    row->addWidget(m_length, 1);
}

void CFirmwareProgressDialog::ShowProgress(std::uint32_t count, std::uint32_t length)
{
    // count and length are captured by value, so the queued update does not depend on the caller's
    // variables.
    QMetaObject::invokeMethod(
        this,
        [this, count, length] {
            m_count->setText(QString::number(count));
            m_length->setText(QString::number(length));
        },
        Qt::QueuedConnection);
}

void CFirmwareProgressDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();  // taken, and nothing happens
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CFirmwareProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();  // the window ends only when the transfer does
}
