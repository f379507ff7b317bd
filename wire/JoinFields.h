#pragma once
#include "wire/WireField.h"

#include <array>
#include <cstddef>

// One field table made of a shared head (a message header every layout of a family
// starts with) and the fields of one layout, while compiling:
//   static constexpr auto kFields = JoinFields(kHeader, {{"TradeNo", 65, 12}, ...});
template <std::size_t HeadSize, std::size_t TailSize>
consteval std::array<SWireField, HeadSize + TailSize> JoinFields(const SWireField (&head)[HeadSize],
                                                                 const SWireField (&tail)[TailSize])
{
    std::array<SWireField, HeadSize + TailSize> fields{};
    for (std::size_t i = 0; i < HeadSize; ++i)
        fields[i] = head[i];
    for (std::size_t i = 0; i < TailSize; ++i)
        fields[HeadSize + i] = tail[i];
    return fields;
}
