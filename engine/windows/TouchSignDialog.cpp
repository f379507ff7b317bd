/*
 * Builds the signing window: a text line on top, the drawing canvas below it, and OK and cancel
 * placed from the bottom on each resize. Two timers drive it. The popup timer starts on the first
 * show and confirms if a stroke began, otherwise cancels. The auto timer restarts each time the
 * pen lifts and confirms once a stroke began. A drawn line stops both timers and enables OK.
 * Confirm captures the reduced picture before closing, and the destructor wipes it.
 */
#include "engine/windows/TouchSignDialog.h"

#include "engine/windows/TouchSignCanvas.h"
#include "platform/SecureWipe.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr QSize kButtonSize{150, 50};
constexpr int kOkFromRight = 175;
constexpr int kButtonsFromBottom = 100;

// A setting of zero or less takes the fallback, and anything else is raised to at least the
// smallest: width 200 gives 360, 1024 stays 1024.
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
    // Second screen turned off, or only one screen: no placement.
    if (!usesSecondScreen || screenCount < 2)
        return std::nullopt;
    // A desktop at (-1280, 0) places the window at (-1280, 0). Otherwise a main screen 1920 wide
    // gives (1920, desktop top).
    if (virtualDesktop.left() != 0)
        return virtualDesktop.topLeft();
    return QPoint(mainScreen.width(), virtualDesktop.top());
}

std::optional<QPoint> CTouchSignDialog::SecondScreenPlace(const SSignatureSettings& settings)
{
    // Without a primary screen there is no geometry to measure, so the window stays where the
    // window system puts it.
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
        return std::nullopt;
    return SecondScreenPlace(settings.UsesSecondScreen(), static_cast<int>(QGuiApplication::screens().size()),
                             primary->virtualGeometry(), primary->geometry());
}

CTouchSignDialog::CTouchSignDialog(const SSignatureSettings& settings, QWidget* parent)
    : CSignatureDialog(parent), m_settings(settings)
{
    const QSize size = WindowSize(settings);
    // Kept for resizeEvent, which places cancel from the gap between this width and the new one.
    m_width = size.width();

    m_text = TextLine(QString::fromUtf8("서명을 해주세요"));
    // Centred in the band above the drawing area: (50 - 30) / 2 = 10.
    m_text->setGeometry(0, (kAreaTop - kTextHeight) / 2, size.width(), kTextHeight);

    CTouchSignCanvas::SListener listener;
    // A press only marks the start; OK stays disabled until a line is actually drawn.
    listener.pressed = [this] { m_started = true; };
    listener.drawn = [this] {
        m_popupTimer.stop();
        m_autoTimer.stop();
        m_ok->setEnabled(true);
    };
    // Each lift restarts the timer, so it counts from the end of the last stroke, and the next
    // drawn line stops it again.
    listener.released = [this] { m_autoTimer.start(SSignatureSettings::TimerMs(m_settings.autoSignSeconds)); };
    // The canvas is 190 pixels shorter than the window: the default 800 x 480 gives an 800 x 290
    // area.
    m_canvas = new CTouchSignCanvas(QSize(size.width(), size.height() - kAreaHeightLess), std::move(listener), this);
    m_canvas->setObjectName(QStringLiteral("signatureArea"));
    m_canvas->move(0, kAreaTop);

    m_ok = Button("확 인", "okButton", kButtonSize);
    m_cancel = Button("취 소", "cancelButton", kButtonSize);
    connect(m_ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });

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
    // With width 800, OK lands at x 625; cancel sits at m_width - w, which is 0 while the window
    // keeps its built width. Both sit 100 above the bottom.
    m_cancel->move(m_width - w, h - kButtonsFromBottom);
}

void CTouchSignDialog::showEvent(QShowEvent* event)
{
    // Only the first show resets the state, disables OK and starts the popup timer; later shows
    // leave them as they are.
    if (!m_opened) {
        m_opened = true;
        m_started = m_completed = false;
        m_ok->setEnabled(false);
        m_popupTimer.start(SSignatureSettings::TimerMs(m_settings.popupSeconds));
    }
    QDialog::showEvent(event);
}

void CTouchSignDialog::Confirm()
{
    // While Closing() reports true, nothing is captured or closed again, so a timer firing
    // alongside the button has no effect.
    if (Closing())
        return;
    m_completed = true;
    // Captured before closing so that Picture() holds it when exec returns.
    m_picture = m_canvas->Capture();
    Close(QDialog::Accepted);
}

void CTouchSignDialog::Cancel()
{
    // m_completed stays false and the picture is left as it was.
    Close(QDialog::Rejected);
}
