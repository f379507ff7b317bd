#pragma once
#include <string_view>

// The engine's two-line notice to the customer (the card must go into the chip slot, the
// reader failed, the PIN was wrong): shown above all other windows until the customer
// closes it or three seconds pass, whichever comes first.
class CNoticeWindow {
public:
    static constexpr int kShowMs = 3000;

    // Returns when the notice has closed. The lines are CP949, read up to a zero byte.
    void Show(std::string_view firstLine, std::string_view secondLine);
};
