/*
 * Shows a fresh signing window until it yields a picture with ink, then codes that picture into
 * the output record and writes it as the bitmap file.
 */
#include "engine/windows/TouchSignWindow.h"

#include "engine/host/SignatureBitmapFile.h"
#include "engine/host/SignatureCoding.h"
#include "engine/windows/SignatureSettings.h"
#include "engine/windows/TouchSignDialog.h"
#include "platform/SecureWipe.h"

#include <span>

int CTouchSignWindow::Run(SSignatureOutputs& out, std::string_view signFile)
{
    for (;;) {
        // A new dialog each round, with the settings read again.
        CTouchSignDialog dialog(SSignatureSettings::Read());
        if (dialog.exec() != QDialog::Accepted)
            return -5;
        if (!dialog.Completed())
            return 0;
        const auto& picture = dialog.Picture();
        if (CSignatureCoding::IsBlankScreenCapture(picture))
            continue; // nothing drawn: ask again

        // Cleared first, so no part of an earlier record remains past the new length.
        out.Wipe();
        const std::uint16_t length = CSignatureCoding::CodeScreenCapture(picture, std::span(out.record));
        out.length = length;
        CSignatureImage image = CSignatureImage::FromRows(picture, /*inkIsZero=*/true);
        CSignatureBitmapFile::WriteWindowsPath(signFile, image);
        // The unpacked image is wiped once the file is written.
        CSecureWipe::Wipe(image.Pages().data(), image.Pages().size());
        return length;
    }
}
