#pragma once
#include "agent/MaintenanceLayouts.h"
#include "platform/WipedArea.h"

#include <string_view>

// What the registration download leaves for its report: the engine's record and its
// result. The record holds working keys, so the area is wiped when made, after the
// report and when it goes.
struct CDownloadReply : CWipedArea<CDownloadReply> {
    CDownloadReply() { Wipe(); }
    ~CDownloadReply() { Wipe(); }

    // Spaces over the whole engine buffer, as the engine expects it, and a zero after it.
    void Prepare();
    std::string_view Record() const { return {record, CMaintenanceLayouts::kDownloadBufferSize}; }

    bool ran = false;
    int result = 0;
    char record[CMaintenanceLayouts::kDownloadBufferSize + 1];
};
