/*
 * Joins the codec and the cipher in both directions. A screen capture is read as an image, encoded
 * half-height and encrypted. A pad record is copied into a fixed buffer, decrypted in place and
 * decoded. Every intermediate image and record buffer is wiped before return, on failure too.
 */
#include "engine/host/SignatureCoding.h"

#include <algorithm>
#include <array>

#include "engine/host/SignatureBitmapFile.h"
#include "engine/host/SignatureCipher.h"
#include "engine/host/SignatureCodec.h"
#include "platform/SecureWipe.h"

namespace {

// Capacity given to the cipher, as a 16-bit length.
std::uint16_t Capacity(std::size_t size) noexcept
{
    // A buffer larger than 0xFFFF is offered as 65535 bytes instead of wrapping to a small number.
    return static_cast<std::uint16_t>(std::min<std::size_t>(size, 0xFFFF));
}

} // namespace

std::uint16_t CSignatureCoding::CodeScreenCapture(std::span<const std::uint8_t, CSignatureImage::kSize> screenRows,
                                                  std::span<std::uint8_t> out) noexcept
{
    // Captures mark ink with 0 bits, so the image is built with inkIsZero true.
    CSignatureImage image = CSignatureImage::FromRows(screenRows, /*inkIsZero=*/true);
    const std::uint16_t size = CodeImage(image, out);
    CSecureWipe::Wipe(image.Pages().data(), image.Pages().size());
    return size;
}

std::uint16_t CSignatureCoding::CodeImage(const CSignatureImage& image, std::span<std::uint8_t> out) noexcept
{
    // A zero-filled record buffer: the cipher pads the last block with zero bytes.
    std::array<std::uint8_t, CSignatureImage::kSize> record{};
    const std::size_t length = CSignatureCodec::Encode(image, /*halfHeight=*/true, record);
    // Encode returns 0 when the record does not fit the 1024-byte buffer; the cipher is then
    // skipped. Otherwise Encrypt gives 0 when the length rounded up to 8 does not fit out.
    const std::uint16_t size =
        length == 0 ? 0 : CSignatureCipher::Encrypt(record.data(), static_cast<std::uint16_t>(length), out.data(), Capacity(out.size()));
    CSecureWipe::Wipe(record.data(), record.size());
    return size;
}

bool CSignatureCoding::IsBlankScreenCapture(std::span<const std::uint8_t, CSignatureImage::kSize> screenRows) noexcept
{
    return std::all_of(screenRows.begin(), screenRows.end(), [](std::uint8_t byte) { return byte == 0xFF; });
}

int CSignatureCoding::DecodePadRecord(std::span<const std::uint8_t> encrypted, CSignatureImage& image) noexcept
{
    // Cleared first, so every refusal, including one by the decoder, leaves a blank image.
    image = CSignatureImage();
    // A longer record is refused and treated as empty.
    if (encrypted.empty() || encrypted.size() > kMaxEncryptedSize)
        return 0;
    std::array<std::uint8_t, kMaxEncryptedSize> work{};
    std::copy(encrypted.begin(), encrypted.end(), work.begin());
    // Decrypted in place, which Decrypt allows. It returns 0 unless the length is whole 8-byte
    // blocks.
    const std::uint16_t length = CSignatureCipher::Decrypt(work.data(), static_cast<std::uint16_t>(encrypted.size()),
                                                           work.data(), static_cast<std::uint16_t>(work.size()));
    int result = 0;
    if (length != 0)
        result = CSignatureCodec::Decode(std::span(work).first(length), image);
    CSecureWipe::Wipe(work.data(), work.size());
    return result;
}

int CSignatureCoding::WritePadSignatureFile(std::span<const std::uint8_t> encrypted, std::string_view signFile,
                                            int* decoded) noexcept
{
    CSignatureImage image;
    const int result = DecodePadRecord(encrypted, image);
    if (decoded != nullptr)
        *decoded = result;
    const int written = CSignatureBitmapFile::WriteWindowsPath(signFile, image);
    CSecureWipe::Wipe(image.Pages().data(), image.Pages().size());
    return written;
}
