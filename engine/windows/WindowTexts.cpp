/*
 * Converts each UTF-8 text to CP949 once, on its first call, into a function-local static. The
 * returned references therefore stay valid for the rest of the process. The pad texts hold their
 * four converted strings together with the PadLines built from them.
 */
#include "engine/windows/WindowTexts.h"

#include "platform/Cp949.h"

#include <array>

namespace {

// Four pad lines kept as CP949 for the life of the process.
class CPadText {
public:
    // m_text is declared before m_lines, so all four strings are converted before m_lines is built
    // from them.
    CPadText(const char* first, const char* second, const char* third, const char* fourth)
        : m_text{CCp949::FromUtf8(first), CCp949::FromUtf8(second), CCp949::FromUtf8(third), CCp949::FromUtf8(fourth)},
          m_lines{m_text[0], m_text[1], m_text[2], m_text[3]}
    {
    }
    const CWindowTexts::PadLines& Lines() const { return m_lines; }

private:
    std::array<std::string, 4> m_text;
    CWindowTexts::PadLines m_lines;
};

}  // namespace

const std::string& CWindowTexts::Cancel()
{
    static const std::string text = CCp949::FromUtf8("취 소");
    return text;
}

const std::string& CWindowTexts::Confirm()
{
    static const std::string text = CCp949::FromUtf8("확 인");
    return text;
}

const std::string& CWindowTexts::Close()
{
    static const std::string text = CCp949::FromUtf8("닫 기");
    return text;
}

const std::string& CWindowTexts::EnterPin()
{
    static const std::string text = CCp949::FromUtf8("비밀번호를 입력해주세요");
    return text;
}

const CWindowTexts::PadLines& CWindowTexts::PinPad()
{
    // Each pad has its own CPadText even where its lines match the other pad's.
    static const CPadText pad(" 고객비밀번호를 ", "  입력해주세요  ", "     처리중     ", "잠시만기다리세요");
    return pad.Lines();
}

const CWindowTexts::PadLines& CWindowTexts::NumberPad()
{
    static const CPadText pad(" 고객식별번호를 ", "  입력해주세요  ", "     처리중     ", "잠시만기다리세요");
    return pad.Lines();
}

const std::string& CWindowTexts::AccountPadTitle()
{
    static const std::string text = CCp949::FromUtf8("< 계좌선택 >    ");
    return text;
}
