#pragma once
#include "tools/readersim/ReaderSimScenario.h"

// The signature the simulated pad delivers: the strokes drawn into a 128 x 64 picture,
// written as a stored, narrow, half-height signature record and encrypted with single
// DES under the working key that the engine derives from its two key texts.
class CReaderSimSignature {
public:
    using Bytes = CReaderSimScenario::Bytes;

    static Bytes Record(const std::vector<CReaderSimScenario::SStroke>& strokes);
    // Zero-padded to whole 8-byte blocks, each encrypted on its own.
    static Bytes Encrypt(const Bytes& record);
    static Bytes Encrypted(const std::vector<CReaderSimScenario::SStroke>& strokes) { return Encrypt(Record(strokes)); }
};
