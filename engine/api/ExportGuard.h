#pragma once
#include "engine/api/RoderOZ.h"

#include <cstdint>

// No failure crosses an export as an exception: an unexpected one reads as a failed command.
template <typename Call>
int32_t ExportGuard(Call call)
{
    try {
        return call();
    } catch (...) {
        return RZ_READER_FAILED;
    }
}
