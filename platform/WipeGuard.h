#pragma once
#include "platform/SecureWipe.h"

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// Wipes the buffers it was given when it leaves scope, on every path out of a block
// that held card, PIN, key or amount data.
class CWipeGuard {
public:
    CWipeGuard(void* data, std::size_t size) : m_spans{{static_cast<unsigned char*>(data), size}} {}
    template <typename T, std::size_t N>
    explicit CWipeGuard(T (&array)[N]) : CWipeGuard(array, sizeof(array)) {}
    // Text copies: wiped at their size when the guard ends.
    CWipeGuard(std::initializer_list<std::string*> texts) : m_texts(texts) {}
    ~CWipeGuard()
    {
        for (const std::span<unsigned char>& span : m_spans)
            CSecureWipe::Wipe(span.data(), span.size());
        for (std::string* text : m_texts)
            CSecureWipe::Wipe(text->data(), text->size());
    }
    CWipeGuard(const CWipeGuard&) = delete;
    CWipeGuard& operator=(const CWipeGuard&) = delete;

private:
    std::vector<std::span<unsigned char>> m_spans;
    std::vector<std::string*> m_texts;
};
