#pragma once
#include "agent/EngineCalls.h"

class CClock;
class CMessagePresenter;
class QWidget;

// Opens the verification inquiry once at a time (named mutex "RIVARUVERO_SCRVIEW_MUTEX");
// on OK the engine shows that day's self-protection history.
class CInquiryCommand {
public:
    CInquiryCommand(const CEngineCalls& calls, CMessagePresenter& presenter, const CClock& clock)
        : m_calls(calls), m_presenter(presenter), m_clock(clock)
    {
    }

    // False when another inquiry window is open (its message was shown) or the inquiry was
    // cancelled; true when the engine was asked for the day's history.
    bool Open(QWidget* parent = nullptr);

private:
    const CEngineCalls& m_calls;
    CMessagePresenter& m_presenter;
    const CClock& m_clock;
};
