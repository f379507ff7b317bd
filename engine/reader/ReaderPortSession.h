#pragma once
#include "engine/reader/ReaderLink.h"

// Closes a reader link when an operation leaves, on every path after its port opened.
class CReaderPortSession {
public:
    explicit CReaderPortSession(CReaderLink& link) : m_link(link) {}
    ~CReaderPortSession() { m_link.Close(); }
    CReaderPortSession(const CReaderPortSession&) = delete;
    CReaderPortSession& operator=(const CReaderPortSession&) = delete;

private:
    CReaderLink& m_link;
};
