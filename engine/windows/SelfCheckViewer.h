#pragma once
#include <string_view>

class CMessagePresenter;

// The self-protection history of one day in a list window: one row per check with its
// number, date, time, mode, result character and message. A day without a history file
// gets the message "검증 파일이 없습니다." instead of a window.
class CSelfCheckViewer {
public:
    // Close codes, as the window's buttons would give them.
    enum ECloseCode { kOk = 1, kCancel = 2 };

    // The presenter (not owned) shows the missing-file message and outlives the viewer.
    explicit CSelfCheckViewer(CMessagePresenter& presenter);

    // Shows the history of `day` (YYYYMMDD: the first 8 bytes, or up to a zero byte)
    // modally and returns the close code; kCancel when the day has no file.
    int Show(const char* day);

private:
    CMessagePresenter& m_presenter;
};
