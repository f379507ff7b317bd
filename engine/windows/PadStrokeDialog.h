#pragma once
#include "engine/windows/PadStrokeState.h"
#include "engine/windows/PadStrokeWorker.h"
#include "engine/windows/SignatureDialog.h"

#include <QString>

#include <atomic>
#include <mutex>

class CPadStrokeView;
class CReaderLink;
class QLabel;
class QPushButton;
class QShowEvent;

// The window that mirrors a signature drawn on the pad: its text line, the drawing area,
// OK, cancel and (on the separate pad) retry. When it opens it clears the area and its
// state, disables OK, starts the untouched-window timer and its stroke worker; every way
// it closes stops the worker first. The worker reports strokes from its own thread; the
// window's timers and buttons follow them through one queued update at a time.
//
// Timers: the untouched-window timer (POPUP seconds) cancels, or confirms when the pen
// was lifted; the auto-confirm timer (AUTOSIGN seconds, started when the pen lifts)
// confirms when the pen is still lifted. Enter confirms when OK is enabled; Esc cancels
// when OK is enabled or before any stroke.
class CPadStrokeDialog : public CSignatureDialog {
public:
    enum class EPad {
        Separate,      // the customer pad: retry offered, strokes stop the timers
        ReadAndSign,   // the IC pad that also reads the card: its card data ends the signature
    };
    struct SOptions {
        EPad pad = EPad::Separate;
        QString text;              // the text line
        int popupSeconds = 0;
        int autoSignSeconds = 0;
        bool readsEvents = true;   // read-and-sign: only in entry modes "1" and "3"
    };

    // The worker reads pad events on `link`, which stays open while the window is up.
    CPadStrokeDialog(CReaderLink& link, SOptions options, QWidget* parent = nullptr);
    ~CPadStrokeDialog() override;

    bool RetryRequested() const { return m_state.RetryRequested(); }
    const CPadStrokeView& StrokeView() const { return *m_view; }

    // The buttons' actions (also what the keys and timers end in).
    void Confirm() override;
    void Cancel() override;
    void Retry();

protected:
    void showEvent(QShowEvent* event) override;
    bool EnterConfirms() const override { return m_state.Confirmable(); }
    bool EscCancels() const override { return m_state.Confirmable() || !m_state.Started(); }
    void BeforeClose() override { m_worker.Stop(); }

private:
    // Worker thread.
    bool OnPadEvent(const CPadStrokeWorker::SEvent& event);
    void PostUpdate();
    // Window thread.
    void ApplyUpdate();
    void Open();

    // What the worker asks of the window since the last update.
    struct SPending {
        bool stopTimers = false;
        bool startAutoTimer = false;
        int autoTimerMs = 0;
    };

    CReaderLink& m_link;
    SOptions m_options;
    CPadStrokeState m_state;
    QLabel* m_text = nullptr;
    CPadStrokeView* m_view = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_opened = false;
    std::mutex m_pendingMutex;
    SPending m_pending;
    std::atomic<bool> m_updatePosted{false};
    CPadStrokeWorker m_worker; // last: stopped before anything it touches goes
};
