#pragma once
#include "engine/reader/ReaderResult.h"

// How the windows judge what a reader command answered, by name: the commands answer with
// the reader subsystem's values, as plain numbers or as EReaderResult.
class CReaderOutcome {
public:
    template <typename TResult>
    static constexpr EReaderResult Of(TResult result)
    {
        return static_cast<EReaderResult>(static_cast<int>(result));
    }
    template <typename TResult>
    static constexpr bool IsOk(TResult result)
    {
        return Of(result) == EReaderResult::Ok;
    }
};
