#pragma once
#include "engine/windows/CustomerDialog.h"

#include <cstdint>

class QLabel;

// The firmware update's progress window (template 6010): "TMS 업그레이드" over the
// running count (control 6002, right-aligned), "/" and the image length (control 6008).
// It has no buttons and no close box, and Enter and Esc do nothing: only the worker that
// sends the blocks ends it, with RequestClose().
class CFirmwareProgressDialog final : public CCustomerDialog {
public:
    static constexpr int kWidthDlu = 124;
    static constexpr int kHeightDlu = 29;

    CFirmwareProgressDialog();

    // From any thread: shows the count and the length as decimal text.
    void ShowProgress(std::uint32_t count, std::uint32_t length);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_count;
    QLabel* m_length;
};
