/*
 * Unwraps the signature working key: both key texts are packed from hexadecimal digits into 8
 * bytes, and the wrapped one is DES-decrypted under the other.
 */
#include "engine/host/SignatureKey.h"

#include "engine/host/SignatureDes.h"
#include "platform/HexText.h"
#include "platform/SecureWipe.h"

CSignatureKey::Key CSignatureKey::PackHex(std::string_view text) noexcept
{
    Key packed{};
    std::size_t pos = 0;
    for (std::size_t half = 0; half < packed.size() * 2; ++half) {
        char c = 0;
        // Once a zero byte or the text's end is reached, c stays 0 for every later digit.
        if (pos < text.size() && text[pos] != '\0')
            c = text[pos++];
        const std::uint8_t value = static_cast<std::uint8_t>(CHexText::DigitValue(c));
        // Even halves overwrite the byte with the high nibble; odd halves OR in the low nibble.
        packed[half / 2] = static_cast<std::uint8_t>(half % 2 == 0 ? value << 4 : packed[half / 2] | value);
    }
    return packed;
}

CSignatureKey::Key CSignatureKey::Derive() noexcept
{
    Key kek = PackHex(kKeyEncryptionKeyText);
    const Key wrapped = PackHex(kWrappedKeyText);
    Key working{};
    CSignatureDes des(kek.data());
    des.DecryptBlock(wrapped.data(), working.data());
    CSecureWipe::Wipe(kek.data(), kek.size());
    return working;
}
