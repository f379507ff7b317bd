#pragma once
// What the signature window tests share: the application object, a fresh prefix with the
// window settings, readersim running in-process on a pseudo-terminal (it can also hang
// up), and a driver that acts on each window as it is shown, inside its modal loop.
#include "config/ConfigStore.h"
#include "engine/flows/SignatureWindows.h"
#include "engine/host/SignatureBitmapFile.h"
#include "engine/host/SignatureCipher.h"
#include "engine/host/SignatureCodec.h"
#include "engine/host/SignatureImage.h"
#include "engine/reader/ReaderFrame.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Cp949.h"
#include "platform/Prefix.h"
#include "support/ReadersimInProcess.h"
#include "support/TempPrefix.h"
#include "tools/readersim/ReaderSimPty.h"
#include "tools/readersim/ReaderSimScenarioParser.h"
#include "tools/readersim/ReaderSimulator.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace signtest {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWaitMs = 10000; // bound of every wait for something the test expects

// Processes events until `condition` holds (bounded); the condition's value.
inline bool WaitUntil(const std::function<bool()>& condition, int waitMs = kWaitMs)
{
    return QTest::qWaitFor(condition, waitMs);
}

// readersim on COM`port` of the current prefix, in this process.
class CInProcessReadersim : public ::CReadersimInProcess {
public:
    using ::CReadersimInProcess::CReadersimInProcess;

    // The received frames' code bytes (the marker for a status frame), once at least
    // `atLeast` arrived: the last frame of a routine may still be on the line when it returns.
    std::vector<int> Codes(std::size_t atLeast = 0) const
    {
        WaitUntil([&] { return Received().size() >= atLeast; });
        std::vector<int> codes;
        for (const Bytes& frame : Received())
            if (frame.size() > CReaderFrame::CodeOffset)
                codes.push_back(frame[CReaderFrame::CodeOffset]);
        return codes;
    }
};

// Calls `step` with each window the routine under test shows (0 for the first), inside
// that window's modal loop, once it is on screen. A step ends by closing its window or
// by returning and leaving the window to its timers.
class CWindowDriver : public QObject {
public:
    using FStep = std::function<void(QDialog& window, int index)>;

    explicit CWindowDriver(FStep step = {}) : m_step(std::move(step)) { qApp->installEventFilter(this); }
    ~CWindowDriver() override { qApp->removeEventFilter(this); }

    int Shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* dialog = qobject_cast<QDialog*>(object);
            if (dialog != nullptr && dialog->isWindow()) {
                const int index = m_shown++;
                QPointer<QDialog> shown(dialog);
                QTimer::singleShot(0, this, [this, shown, index] {
                    if (shown && shown->isVisible() && m_step)
                        m_step(*shown, index);
                });
            }
        }
        return QObject::eventFilter(object, event);
    }

private:
    FStep m_step;
    int m_shown = 0;
};

// The threads of this process.
inline int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// The picture of an encrypted signature record (blank when it does not decode).
inline CSignatureImage DecodeRecord(const std::uint8_t* record, std::size_t length)
{
    CSignatureImage image;
    std::vector<std::uint8_t> plain(length);
    if (length > 0
        && CSignatureCipher::Decrypt(record, static_cast<std::uint16_t>(length), plain.data(),
                                     static_cast<std::uint16_t>(plain.size())) == length)
        CSignatureCodec::Decode(plain, image);
    return image;
}
inline CSignatureImage DecodeRecord(const SSignatureOutputs& out) { return DecodeRecord(out.record, out.length); }

// The picture of a signature bitmap file (blank when it is not one).
inline CSignatureImage ReadBitmap(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CSignatureImage image;
    if (bytes.size() != CSignatureBitmapFile::kFileSize)
        return image;
    for (int y = 0; y < CSignatureImage::kHeight; ++y) {
        const std::size_t row = CSignatureBitmapFile::kPixelOffset + static_cast<std::size_t>(CSignatureImage::kHeight - 1 - y) * 16;
        for (int x = 0; x < CSignatureImage::kWidth; ++x)
            if ((static_cast<unsigned char>(bytes[row + static_cast<std::size_t>(x / 8)]) & (0x80 >> (x % 8))) == 0)
                image.SetInk(x, y);
    }
    return image;
}

// The signature file as the windows are given it, and where it lands.
constexpr const char* kSignFile = "C:\\sign.bmp";
inline std::filesystem::path SignFilePath() { return CPrefix::FromWindowsPath(kSignFile); }

// A fresh prefix with the window settings (UTF-8 texts, stored as CP949).
class CWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CWindowApplication::Ensure()); }

    void SetSettings(const std::map<std::string, std::string>& values)
    {
        for (const auto& [name, value] : values)
            ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", name, CCp949::FromUtf8(value)));
    }

    void SetUp() override { std::filesystem::create_directories(CPrefix::DriveC()); }

    CTempPrefix m_prefix;
};

} // namespace signtest
