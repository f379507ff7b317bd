#pragma once
#include <QValidator>

#include <cstddef>
#include <string>

// Limits an edit to a number of CP949 bytes, as the stored value and the engine count
// them (a Korean syllable takes two).
class CCp949LimitValidator final : public QValidator {
public:
    CCp949LimitValidator(std::size_t limit, QObject* parent) : QValidator(parent), m_limit(limit) {}

    State validate(QString& input, int& position) const override;

    // CP949 text cut to at most `limit` bytes without splitting a two-byte character.
    static std::string Cut(const std::string& cp949, std::size_t limit);

private:
    std::size_t m_limit;
};
