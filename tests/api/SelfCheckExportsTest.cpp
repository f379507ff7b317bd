// The self-protection exports in this process: the check in front of a sale, the check on
// request, and the history window for a day without a file.
#include "engine/api/RoderOZ.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Prefix.h"

#include "support/ReadersimInProcess.h"
#include "support/TempPrefix.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kPort = 8;
constexpr std::uint8_t kSelfCheckCode = 0x50;
constexpr std::uint8_t kCardReadCode = 0x10;

// Every history line of every day, from the mode on (the date and time are the clock's).
std::vector<std::string> HistoryRecords()
{
    std::vector<std::string> records;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(CPrefix::DriveC() / "Zezer" / "Scr", ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);)
            records.push_back(line.substr(std::min<std::size_t>(20, line.size())));
    }
    return records;
}

// The text lines of every window shown while it runs; each window is closed as soon as it
// is up, as the customer would.
class CWindowsSeen {
public:
    CWindowsSeen()
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
                    QStringList lines;
                    for (const QLabel* label : dialog->findChildren<QLabel*>())
                        lines << label->text();
                    shown.push_back(lines.join('|').toStdString());
                    dialog->close();
                }
        });
        m_poll.start();
    }
    std::vector<std::string> shown;

private:
    QTimer m_poll;
};

TEST(SelfCheckExports, AReaderThatFailsItsCheckEndsTheSaleBeforeTheCard)
{
    ASSERT_TRUE(CWindowApplication::Ensure());
    CWindowsSeen windows;
    CTempPrefix prefix;
    fs::create_directories(CPrefix::DriveC() / "Zezer");
    CReadersimInProcess reader(kPort, R"({"selfCheck": {"result": "01", "detail": "INTEGRITY FAILED"}})");

    char record[432];
    std::memset(record, ' ', sizeof(record));
    EXPECT_EQ(AuthICRequest(record, kPort, 0, "127.0.0.1", 9, "F1", "0", "3148995292", "RIVARUVERO", "I", "00",
                            "000000001004", "0", "0", "0", " ", " ", " ", " ", " ", " ", " ", " ", "./outfile.bmp",
                            nullptr, 0, 50000),
              RZ_SELF_CHECK_FAILED);
    EXPECT_EQ(std::string(record, sizeof(record)), std::string(432, ' '));
    EXPECT_EQ(RequestSelfScr(kPort), RZ_SELF_CHECK_FAILED);

    // Each failure shows the reader-failure notice, and no other window comes up.
    EXPECT_EQ(windows.shown, std::vector<std::string>(2, "보안 리더기 오류|리더기 사용 불가"));
    EXPECT_EQ(reader.DataOf(kSelfCheckCode).size(), 2u);
    EXPECT_EQ(reader.DataOf(kCardReadCode).size(), 0u);
    EXPECT_EQ(HistoryRecords(), (std::vector<std::string>{"\xC0\xDA\xB5\xBF/0/INTEGRITY FAILED    \r",
                                                          "\xBC\xF6\xB5\xBF/0/INTEGRITY FAILED    \r"}));
}

TEST(SelfCheckExports, ADayWithoutHistoryIsTheMissingFileMessage)
{
    CTempPrefix prefix;
    testing::internal::CaptureStderr(); // no one to press a button here: the message goes to stderr
    EXPECT_EQ(ScrViewRequest("20261207"), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("검증 파일이 없습니다."), std::string::npos);
}

} // namespace
