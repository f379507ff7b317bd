#pragma once
#include <cstddef>
#include <string>

// The host layer hands its progress texts (and the received response) to a trace sink.
// The engine's own sink is an empty operation: nothing reaches a file or a screen.
class CHostTrace {
public:
    virtual ~CHostTrace() = default;
    virtual void Text(const std::string& /*cp949*/) {}
    virtual void Block(const char* /*data*/, std::size_t /*size*/) {}
};
