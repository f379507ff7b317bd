/*
 * Drives the agent's trade dialog without a person. The constructor starts a 20 ms timer that
 * waits until a visible CTradeDialog is the active modal widget. Play then fills the dialog's line
 * edits and combo boxes from the options, clicks the trade button and records whether the dialog
 * closed. The script has to be created before the dialog opens, so the timer is already running
 * when the dialog's modal loop starts.
 */
#include "tools/manualtrade/ManualTradeScript.h"

#include "agent/Cp949LimitValidator.h"
#include "agent/TradeDialog.h"
#include "platform/Cp949.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr int kWatchMs = 20;

// Finds a button by its exact label. It returns null when there is none, and Play then presses
// nothing.
QPushButton* ButtonOf(QDialog& dialog, const std::string& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QString::fromStdString(text))
            return button;
    return nullptr;
}

} // namespace

CManualTradeScript::CManualTradeScript(const SManualTradeOptions& options) : m_options(options)
{
    m_watch.setInterval(kWatchMs);
    QObject::connect(&m_watch, &QTimer::timeout, [this] {
        auto* dialog = dynamic_cast<CTradeDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // Once: the trade runs inside the button's press, with the engine's own windows.
        m_watch.stop();
        Play(*dialog);
    });
    m_watch.start();
}

void CManualTradeScript::Play(QDialog& dialog)
{
    for (const auto& [name, text] : m_options.edits) {
        auto* edit = dialog.findChild<QLineEdit*>(QString::fromStdString(name));
        if (edit == nullptr)
            continue;
        // The text is converted to CP949 and cut to the edit's maxLength in bytes, so the limit
        // counts CP949 bytes, not characters. A note goes to stderr when anything was cut.
        const std::string kept = CCp949LimitValidator::Cut(CCp949::FromUtf8(text), static_cast<std::size_t>(edit->maxLength()));
        if (kept != CCp949::FromUtf8(text))
            std::fprintf(stderr, "manualtrade: %s cut to its %d bytes\n", name.c_str(), edit->maxLength());
        edit->setText(QString::fromStdString(CCp949::ToUtf8(kept)));
    }
    for (const auto& [name, position] : m_options.choices)
        if (auto* list = dialog.findChild<QComboBox*>(QString::fromStdString(name)))
            list->setCurrentIndex(position);

    QPushButton* trade = ButtonOf(dialog, m_options.button);
    if (trade != nullptr)
        trade->click();
    // Since the trade runs inside the click, a dialog that accepted the input is already hidden
    // when click returns; a visible dialog means it refused.
    if (!dialog.isVisible()) {
        m_traded = true;
        return;
    }
    // The dialog refused the input and showed why; nobody is there to correct it.
    if (QPushButton* close = ButtonOf(dialog, "닫기"))
        close->click();
}
