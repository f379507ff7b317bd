#pragma once
#include "platform/SecureWipe.h"

// Base of an output area that holds card, PIN or signature data: Wipe() wipes the whole
// area (three passes, ending in zeros) and the area is never copied. The area calls Wipe()
// from its own constructor and destructor, where all of it is alive:
//     struct SPinAnswer : CWipedArea<SPinAnswer> {
//         SPinAnswer() { Wipe(); }
//         ~SPinAnswer() { Wipe(); }
//         std::uint8_t block[16];
//     };
template <typename TArea>
class CWipedArea {
public:
    void Wipe() noexcept { CSecureWipe::Wipe(static_cast<TArea*>(this), sizeof(TArea)); }

protected:
    CWipedArea() = default;
    ~CWipedArea() = default;
    CWipedArea(const CWipedArea&) = delete;
    CWipedArea& operator=(const CWipedArea&) = delete;
};
