#pragma once
// What the settings and inquiry dialog tests share: controls found by name or text, and
// an action on the next modal dialog, run from inside its own event loop.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dialogtest {

inline QString Shown(const char* utf8) { return QString::fromUtf8(utf8); }

template <typename T>
T* Named(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << "no control " << name;
    return found;
}

template <typename T>
T* Labelled(QWidget& parent, const char* utf8)
{
    for (T* control : parent.findChildren<T*>())
        if (control->text() == Shown(utf8))
            return control;
    ADD_FAILURE() << "no control " << utf8;
    return nullptr;
}

// Runs `action` once on the next visible modal dialog other than `except`.
class CModalAction {
public:
    explicit CModalAction(std::function<void(QDialog&)> action, QWidget* except = nullptr)
        : m_action(std::move(action)), m_except(except)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || dialog == m_except)
                return;
            m_timer.stop();
            m_done = true;
            m_action(*dialog);
        });
        m_timer.start();
    }
    bool Done() const { return m_done; }

private:
    std::function<void(QDialog&)> m_action;
    QPointer<QWidget> m_except;
    QTimer m_timer;
    bool m_done = false;
};

}  // namespace dialogtest
