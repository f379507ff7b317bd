#pragma once
#include "engine/host/SignatureImage.h"
#include "engine/windows/SignatureDialog.h"
#include "engine/windows/SignatureSettings.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <optional>

class CTouchSignCanvas;
class QLabel;
class QPushButton;
class QResizeEvent;
class QShowEvent;

// The window the customer signs in on the PC's (second) screen: "XPOINT" by "YPOINT"
// pixels, the text line at the top, the drawing area 50 pixels down and 190 pixels less
// high than the window, OK and cancel below it. OK (also Enter, the auto-confirm timer
// after the pen lifts, and the untouched-window timer once a stroke began) keeps the
// picture reduced to 128 x 64; cancel and Esc drop it.
class CTouchSignDialog : public CSignatureDialog {
public:
    static constexpr int kTextHeight = 30;
    static constexpr int kAreaTop = 50;
    static constexpr int kAreaHeightLess = 190;
    // The window never gets smaller than this (and takes this when a size is missing),
    // so that its text, drawing area and buttons all fit.
    static constexpr int kSmallestWidth = 360;
    static constexpr int kSmallestHeight = 330;
    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 480;

    explicit CTouchSignDialog(const SSignatureSettings& settings, QWidget* parent = nullptr);
    ~CTouchSignDialog() override;

    // Closed with OK: the picture as the codec takes it (ink as 0 bits).
    bool Completed() const { return m_completed; }
    const std::array<std::uint8_t, CSignatureImage::kSize>& Picture() const { return m_picture; }
    CTouchSignCanvas& Canvas() { return *m_canvas; }

    void Confirm() override;
    void Cancel() override;

    // The window's size from the settings.
    static QSize WindowSize(const SSignatureSettings& settings);
    // Where it goes: on the second screen unless "SDUALMONITOR" says "사용안함": the
    // virtual desktop's top left corner when the desktop reaches left of the main screen,
    // otherwise right of the main screen at the desktop's top. With one screen, or not on
    // the second, std::nullopt: the window stays where the window system puts it.
    static std::optional<QPoint> SecondScreenPlace(bool usesSecondScreen, int screenCount, QRect virtualDesktop,
                                                   QRect mainScreen);
    static std::optional<QPoint> SecondScreenPlace(const SSignatureSettings& settings);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool EnterConfirms() const override { return m_started; }
    bool EscCancels() const override { return true; }

private:
    SSignatureSettings m_settings;
    int m_width;
    QLabel* m_text = nullptr;
    CTouchSignCanvas* m_canvas = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_opened = false;
    bool m_started = false;
    bool m_completed = false;
    std::array<std::uint8_t, CSignatureImage::kSize> m_picture{};
};
