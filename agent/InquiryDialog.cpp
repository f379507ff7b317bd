/*
 * Builds the inquiry dialog: a group holding one date edit, prefilled from the clock's local date,
 * and OK and Cancel buttons. Day reads the edit's text once the caller has run the dialog.
 */
#include "agent/InquiryDialog.h"

#include "agent/AgentTexts.h"
#include "platform/Clock.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cstdio>

namespace {
constexpr int kDayLength = 8;
}

CInquiryDialog::CInquiryDialog(const CClock& clock, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(CAgentTexts::kInquiryTitle));
    auto* group = new QGroupBox(QString::fromUtf8(CAgentTexts::kInquiryGroup), this);
    m_day = new QLineEdit(group);
    m_day->setObjectName(QStringLiteral("day"));
    // The length limit and the validator together keep the text to at most eight ASCII digits;
    // fewer digits are still accepted.
    m_day->setMaxLength(kDayLength);
    // ASCII digits only: other scripts' digits are digits to Unicode, not to the engine.
    m_day->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), m_day));
    const CClock::SLocal today = clock.LocalNow();
    char text[16];
    // With a four-digit year the padded date is exactly eight digits, the edit's limit.
    std::snprintf(text, sizeof(text), "%04d%02d%02d", today.year, today.month, today.day);
    m_day->setText(QString::fromLatin1(text));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_day);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // As the default button, OK is what Enter presses in the date edit.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* all = new QVBoxLayout(this);
    all->addWidget(group);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);
}

std::string CInquiryDialog::Day() const
{
    return m_day->text().toStdString();
}
