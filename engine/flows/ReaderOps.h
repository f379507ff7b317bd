#pragma once

// The reader maintenance operations behind the card-control exports.
class CReaderOps {
public:
    CReaderOps();
    ~CReaderOps();
    CReaderOps(const CReaderOps&) = delete;
    CReaderOps& operator=(const CReaderOps&) = delete;
};
