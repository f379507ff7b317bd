#include "engine/windows/TouchSignDialog.h"

#include "engine/windows/TouchSignCanvas.h"
#include "platform/SecureWipe.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 50;
constexpr int kOkFromRight = 175;
constexpr int kButtonsFromBottom = 100;

int Side(int setting, int fallback, int smallest)
{
    return setting <= 0 ? fallback : std::max(setting, smallest);
}

} // namespace

QSize CTouchSignDialog::WindowSize(const SSignatureSettings& settings)
{
    return {Side(settings.touchWidth, kDefaultWidth, kSmallestWidth),
            Side(settings.touchHeight, kDefaultHeight, kSmallestHeight)};
}

std::optional<QPoint> CTouchSignDialog::SecondScreenPlace(bool usesSecondScreen, int screenCount, QRect virtualDesktop,
                                                          QRect mainScreen)
{
    if (!usesSecondScreen || screenCount < 2)
        return std::nullopt;
    if (virtualDesktop.left() != 0)
        return virtualDesktop.topLeft();
    return QPoint(mainScreen.width(), virtualDesktop.top());
}

std::optional<QPoint> CTouchSignDialog::SecondScreenPlace(const SSignatureSettings& settings)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
        return std::nullopt;
    return SecondScreenPlace(settings.UsesSecondScreen(), static_cast<int>(QGuiApplication::screens().size()),
                             primary->virtualGeometry(), primary->geometry());
}

CTouchSignDialog::CTouchSignDialog(const SSignatureSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint),
      m_settings(settings)
{
    setWindowTitle(QStringLiteral("ZEZER"));
    setModal(true);
    const QSize size = WindowSize(settings);
    m_width = size.width();

    m_text = new QLabel(QString::fromUtf8("서명을 해주세요"), this);
    m_text->setObjectName(QStringLiteral("textLine"));
    m_text->setAlignment(Qt::AlignCenter);
    QFont font = m_text->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    m_text->setFont(font);
    m_text->setGeometry(0, (kAreaTop - kTextHeight) / 2, size.width(), kTextHeight);

    CTouchSignCanvas::SListener listener;
    listener.pressed = [this] { m_started = true; };
    listener.drawn = [this] {
        m_popupTimer.stop();
        m_autoTimer.stop();
        m_ok->setEnabled(true);
    };
    listener.released = [this] { m_autoTimer.start(SSignatureSettings::TimerMs(m_settings.autoSignSeconds)); };
    m_canvas = new CTouchSignCanvas(QSize(size.width(), size.height() - kAreaHeightLess), std::move(listener), this);
    m_canvas->setObjectName(QStringLiteral("signatureArea"));
    m_canvas->move(0, kAreaTop);

    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->resize(kButtonWidth, kButtonHeight);
        return b;
    };
    m_ok = button("확 인", "okButton");
    m_cancel = button("취 소", "cancelButton");
    connect(m_ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });

    m_popupTimer.setSingleShot(false);
    m_autoTimer.setSingleShot(false);
    connect(&m_popupTimer, &QTimer::timeout, this, [this] {
        if (m_started)
            Confirm();
        else
            Cancel();
    });
    connect(&m_autoTimer, &QTimer::timeout, this, [this] {
        if (m_started)
            Confirm();
    });

    setFixedSize(size);
    if (const std::optional<QPoint> place = SecondScreenPlace(m_settings))
        move(*place);
}

CTouchSignDialog::~CTouchSignDialog()
{
    CSecureWipe::Wipe(m_picture.data(), m_picture.size());
}

void CTouchSignDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = event->size().width(), h = event->size().height();
    m_ok->move(w - kOkFromRight, h - kButtonsFromBottom);
    m_cancel->move(m_width - w, h - kButtonsFromBottom);
}

void CTouchSignDialog::showEvent(QShowEvent* event)
{
    if (!m_opened) {
        m_opened = true;
        m_started = m_completed = false;
        m_ok->setEnabled(false);
        m_popupTimer.start(SSignatureSettings::TimerMs(m_settings.popupSeconds));
    }
    QDialog::showEvent(event);
}

void CTouchSignDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_started)
            Confirm();
        event->accept();
        return;
    case Qt::Key_Escape:
        Cancel();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CTouchSignDialog::Confirm()
{
    if (m_closing)
        return;
    m_completed = true;
    m_picture = m_canvas->Capture();
    Close(QDialog::Accepted);
}

void CTouchSignDialog::Cancel()
{
    Close(QDialog::Rejected);
}

void CTouchSignDialog::reject()
{
    Cancel();
}

void CTouchSignDialog::Close(int result)
{
    if (m_closing)
        return;
    m_closing = true;
    m_popupTimer.stop();
    m_autoTimer.stop();
    done(result);
}
