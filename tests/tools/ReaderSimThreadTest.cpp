// The simulated reader run inside the test process, as the window tests use it.
#include "engine/reader/ReaderCommands.h"
#include "engine/reader/ReaderLink.h"
#include "tools/readersim/ReaderSimThread.h"

#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>

namespace {

constexpr int kPort = 8;

TEST(ReaderSimThread, AnswersOnItsLinkAndHangsUpUnderAnOpenPort)
{
    CTempPrefix prefix;
    CReaderSimThread reader;
    std::string error;
    ASSERT_TRUE(reader.Start(kPort, CReaderSimScenario::Default(), error)) << error;
    CReaderLink link;
    ASSERT_EQ(link.Open(kPort, 115200), EReaderResult::Ok);
    EXPECT_EQ(CReaderCommands(link).ResetReader(), EReaderResult::Ok);
    ASSERT_FALSE(reader.Received().empty());
    EXPECT_EQ(reader.Received().front(), (CReaderSimThread::Bytes{0x02, 0x00, 0x04, 0xA0, 0x39, 0x39, 0x03, 0xA7}));

    reader.HangUp();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(CReaderLink::DevicePath(kPort))));
    pollfd line{link.Port().Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&line, 1, 1000), 1);
    EXPECT_NE(line.revents & POLLHUP, 0);  // the line is gone, not merely silent
    EXPECT_FALSE(reader.Received().empty());  // what it got stays readable
}

}  // namespace
