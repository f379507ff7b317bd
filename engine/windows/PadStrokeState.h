#pragma once
#include <cstdint>
#include <mutex>

// What a pad window knows about the strokes the pad reports: the previous point (239 in
// x: no stroke in progress), finished (pen lifted after drawing), confirmable (OK
// enabled), started (any stroke seen), retry requested and drawing stopped. The stroke
// worker writes it, the window's timers, keys and buttons read it; one lock guards it.
class CPadStrokeState {
public:
    static constexpr int kPenLifted = 239;

    struct SPoint {
        int x = kPenLifted;
        int y = kPenLifted;
    };
    // What a pen position asks of the window: a line to mirror, and whether OK goes off.
    struct SPenReaction {
        bool draw = false;
        SPoint from;
        SPoint to;
        bool disableOk = false;
    };

    void Reset();

    // The pen at (x, y), x not 239: the stroke goes on from the previous point (or starts
    // here after a lift). Unless drawing is stopped the segment is drawn and, for any x
    // but 0, OK goes off until the next lift.
    SPenReaction OnPenAt(int x, int y);
    // The pen lifted (239, 239). True when OK goes on (drawing not stopped).
    bool OnPenLifted();
    // Any other pair with 239 in x: no stroke continues through it.
    void OnOtherPoint(int x, int y);
    // The reader sent its card data: the signature is complete.
    void OnCardData();

    void StopDrawing();
    void RequestRetry();

    bool Finished() const;
    bool Confirmable() const;
    bool Started() const;
    bool RetryRequested() const;
    bool DrawingStopped() const;

private:
    mutable std::mutex m_mutex;
    SPoint m_previous;
    bool m_finished = false;
    bool m_confirmable = false;
    bool m_started = false;
    bool m_retryRequested = false;
    bool m_drawingStopped = false;
};
