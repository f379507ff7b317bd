// readersim as a program: started in a temporary prefix, driven through the engine's own
// reader link and commands, stopped with SIGTERM.
#include "engine/host/SignatureCipher.h"
#include "engine/host/SignatureCodec.h"
#include "engine/host/SignatureImage.h"
#include "engine/reader/ReaderCommands.h"
#include "engine/reader/ReaderLink.h"
#include "engine/reader/ReaderTransactionCommands.h"
#include "platform/Prefix.h"

#include "support/ProgramRun.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Commands = CReaderTransactionCommands;
// Port 6 is used for every simulator in this file. Each test gets its own prefix, so the links
// never collide.
constexpr int kPort = 6;

// The whole file is read as bytes. A missing file gives an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One readersim process for one test; stopped (SIGTERM, then SIGKILL) at the end.
class CReadersim {
public:
    // The scenario file is written only when the JSON is non-empty. The extra arguments go last,
    // so a second --port, as in the bad-port test, comes after the default one.
    CReadersim(const fs::path& dir, const std::string& scenarioJson, std::vector<std::string> extra = {})
        : m_dir(dir)
    {
        std::vector<std::string> args = {RZ_BINARY_DIR "/tools/readersim/readersim", "--port", std::to_string(kPort),
                                         "--record", (dir / "record.txt").string()};
        if (!scenarioJson.empty()) {
            std::ofstream(dir / "scenario.json") << scenarioJson;
            args.push_back("--scenario");
            args.push_back((dir / "scenario.json").string());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        m_run = std::make_unique<CProgramRun>(args, dir / "out.txt");
    }

    // Waits (bounded) for the port link; false if the program ended or never linked it.
    bool Ready() { return !m_run->AwaitLine("ready", 5000).empty(); }
    // SIGTERM and the exit code (bounded wait, then SIGKILL).
    int Stop() { return m_run->Stop(); }

    std::string Output() const { return m_run->Output(); }
    // The record file has one line per frame, written as hex, in the order the simulator saw them.
    std::vector<std::string> Record() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(m_dir / "record.txt"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    fs::path m_dir;
    std::unique_ptr<CProgramRun> m_run;
};

class ReadersimTest : public ::testing::Test {
protected:
    void Start(const std::string& scenario = "")
    {
        // The simulator runs in the test's temporary prefix, so its port link is created there.
        m_sim = std::make_unique<CReadersim>(m_prefix.Path(), scenario);
        ASSERT_TRUE(m_sim->Ready()) << m_sim->Output();
        // The link opens only after Ready, because the port link does not exist before the
        // simulator prints "ready".
        ASSERT_EQ(m_link.Open(kPort, 115200), EReaderResult::Ok);
        m_link.SetWaitCap(1500);
        m_link.SetQuietMs(250);  // room for a loaded machine; the simulator answers later than that
    }

    // The link is closed before the simulator is stopped, and every test that started one expects
    // exit status 0.
    void TearDown() override
    {
        m_link.Close();
        if (m_sim) {
            EXPECT_EQ(m_sim->Stop(), 0) << m_sim->Output();  // a clean stop (and no sanitizer report)
        }
    }

    // Polls the card-data wait as a worker thread does, for at most `seconds`.
    EReaderResult AwaitCard(std::string_view type, char entryMode, Commands::SCardData& out, int seconds = 5)
    {
        // About three attempts per second are allowed. Any result other than Silence ends the loop
        // at once, so errors come back without waiting out the time.
        EReaderResult result = EReaderResult::Silence;
        for (int i = 0; i < seconds * 3 && result == EReaderResult::Silence; ++i)
            result = m_tx.ReceiveCardData(type, entryMode, out);
        return result;
    }
    template <typename F>
    EReaderResult AwaitPad(F receive)
    {
        // Up to 50 receive attempts. As in AwaitCard, only Silence continues the loop.
        EReaderResult result = EReaderResult::Silence;
        for (int i = 0; i < 50 && result == EReaderResult::Silence; ++i)
            result = receive();
        return result;
    }

    CTempPrefix m_prefix;
    std::unique_ptr<CReadersim> m_sim;
    CReaderLink m_link;
    // m_cmd and m_tx are declared after m_link, so they are built on an open-ready link and
    // destroyed before it.
    CReaderCommands m_cmd{m_link};
    Commands m_tx{m_link};
};

const Commands::PadLines kLines = {"LINE 1", "LINE 2", "LINE 3", "LINE 4"};

TEST_F(ReadersimTest, HealthyReaderAnswersMaintenanceAndACreditChipCard)
{
    Start();
    EXPECT_EQ(m_cmd.ResetReader(), EReaderResult::Ok);
    // The argument string is passed through to the request as is.
    ASSERT_EQ(m_cmd.RequestReaderInfo("20261212093005"), EReaderResult::Ok);
    CReaderCommands::SReaderInfo info{};
    ASSERT_EQ(m_cmd.ReceiveReaderInfo(info), EReaderResult::Ok);
    EXPECT_EQ(std::string(info.identification, 24), "RZSIM-SECURE-READER-0001");
    ASSERT_EQ(m_cmd.RequestSelfCheck(), EReaderResult::Ok);
    CReaderCommands::SSelfCheck check{};
    ASSERT_EQ(m_cmd.ReceiveSelfCheck(check), EReaderResult::Ok);
    EXPECT_EQ(std::string(check.result, 2), "00");
    ASSERT_EQ(m_cmd.QueryCardState(), EReaderResult::Ok);
    char state[2] = {};
    ASSERT_EQ(m_cmd.ReceiveCardState(state), EReaderResult::Ok);
    EXPECT_EQ(std::string(state, 2), "01");
    EXPECT_EQ(m_cmd.AcceptCard(), EReaderResult::Ok);
    EXPECT_EQ(m_cmd.EjectCard(), EReaderResult::Ok);

    ASSERT_EQ(m_tx.RequestCardRead("01", "50000", '0', '0', " "), EReaderResult::Ok);
    Commands::SCardData card;
    ASSERT_EQ(AwaitCard("01", '0', card), EReaderResult::Ok);
    EXPECT_EQ(std::string(card.resultCode), "00");
    EXPECT_EQ(std::string(card.block2).substr(0, 6), "941012");
    EXPECT_EQ(std::string(card.block1).substr(0, 5), "RZSIM");

    // Signature on the pad: strokes as status frames, pen lifted, then the signature.
    ASSERT_EQ(m_tx.StartSignature(kLines), EReaderResult::Ok);
    int points = 0, lifts = 0;
    // Up to 200 polls. Non-Ok polls are skipped, and the loop ends at the second pen lift, one per
    // stroke.
    for (int i = 0; i < 200 && lifts < 2; ++i) {
        Commands::SReaderEvent event;
        if (m_tx.PollReaderEvent(event) != EReaderResult::Ok)
            continue;
        if (event.x == Commands::kPenLifted)
            ++lifts;
        else
            ++points;
    }
    EXPECT_EQ(lifts, 2);
    EXPECT_GT(points, 10);
    Commands::SSignatureData sign;
    ASSERT_EQ(m_tx.ReceiveSignature(sign), EReaderResult::Ok);
    EXPECT_GT(sign.length, 10u);
    EXPECT_EQ(sign.length % 8, 0u);  // an encrypted record
    // The engine's own cipher and codec read it back as the strokes drawn.
    std::vector<std::uint8_t> plain(sign.length);
    // Decryption must return exactly sign.length bytes, which the codec then reads.
    ASSERT_EQ(CSignatureCipher::Decrypt(sign.data, static_cast<std::uint16_t>(sign.length), plain.data(),
                                        static_cast<std::uint16_t>(plain.size())),
              sign.length);
    CSignatureImage image;
    ASSERT_EQ(CSignatureCodec::Decode(plain, image), 1024);
    EXPECT_TRUE(image.Ink(20, 40));  // first point of the default first stroke
    EXPECT_TRUE(image.Ink(110, 33)); // last point of the second
    EXPECT_FALSE(image.Ink(0, 0));
    // The link is closed before the simulator stops, so the final record holds every frame of the
    // session.
    m_link.Close();

    EXPECT_EQ(m_sim->Stop(), 0);
    // The simulator removes its port link when it stops.
    EXPECT_FALSE(fs::exists(fs::symlink_status(CPrefix::SerialPortLink(kPort))));
    const auto record = m_sim->Record();
    ASSERT_EQ(record.size(), 10u);  // A0 58 50 26 22 24 10 A1 A2 EOT
    EXPECT_EQ(record[0], "020004A0393903A7");          // the reset, as sent
    EXPECT_EQ(record[1].substr(0, 8), "02001058");      // reader information request, LEN 15 + 1
    EXPECT_EQ(record.back(), "0200020403" + std::string("05"));  // the EOT closing the signature
    const std::string out = m_sim->Output();
    EXPECT_NE(out.find("RequestCardRead type 01 amount 0000050000"), std::string::npos) << out;
    EXPECT_EQ(out.find("941012"), std::string::npos) << "card data must not be printed";
}

TEST_F(ReadersimTest, FaultsOnDemand)
{
    Start(R"({
      "faults": [
        {"command": "A0", "times": 3, "reply": "nak"},
        {"command": "26", "reply": "eot"},
        {"command": "22", "before": ["garbage", "status"]},
        {"command": "50", "reply": "badLrc"},
        {"command": "24", "reply": "silence"},
        {"command": "58", "reply": "frame", "code": "19", "data": "00"},
        {"command": "A3", "reply": "esc"}
      ],
      "cardState": ["02"]
    })");
    EXPECT_EQ(m_cmd.ResetReader(), EReaderResult::Bad);   // NAK three times
    EXPECT_EQ(m_cmd.ResetReader(), EReaderResult::Ok);                    // the fourth is answered
    ASSERT_EQ(m_cmd.QueryCardState(), EReaderResult::Ok);
    char state[2] = {};
    EXPECT_EQ(m_cmd.ReceiveCardState(state), EReaderResult::Ended);
    ASSERT_EQ(m_cmd.QueryCardState(), EReaderResult::Ok);
    EXPECT_EQ(m_cmd.ReceiveCardState(state), EReaderResult::Ok);          // the rule covered the first only
    EXPECT_EQ(std::string(state, 2), "02");
    EXPECT_EQ(m_cmd.AcceptCard(), EReaderResult::Ok);                      // garbage and a status frame are passed over
    ASSERT_EQ(m_cmd.RequestSelfCheck(), EReaderResult::Ok);
    CReaderCommands::SSelfCheck check{};
    // A reply with a bad check byte is reported as Bad.
    EXPECT_EQ(m_cmd.ReceiveSelfCheck(check), EReaderResult::Bad);
    // With no reply at all, EjectCard returns Silence after the link's wait.
    EXPECT_EQ(m_cmd.EjectCard(), EReaderResult::Silence);
    ASSERT_EQ(m_cmd.RequestReaderInfo("20261212093005"), EReaderResult::Ok);
    CReaderCommands::SReaderInfo info{};
    EXPECT_EQ(m_cmd.ReceiveReaderInfo(info), EReaderResult::Bad);  // foreign code
    // The "esc" reply to A3 ends the PIN entry as Cancelled.
    EXPECT_EQ(m_tx.StartPinEntry(0, kLines), EReaderResult::Cancelled);
}

TEST_F(ReadersimTest, CardReadWithProgressPromptAndABrokenFrame)
{
    // This card sends two progress frames, asks one prompt, sends one broken frame, and carries
    // five bytes of IC data.
    Start(R"({"cards": [{"kind": "credit", "progress": 2, "prompt": true, "badFrames": 1, "icDataHex": "0102030405"}]})");
    ASSERT_EQ(m_tx.RequestCardRead("01", "1000", '0', '0', " "), EReaderResult::Ok);
    Commands::SCardData card;
    ASSERT_EQ(AwaitCard("01", '0', card), EReaderResult::Ok);
    EXPECT_EQ(std::string(card.block10), "01" + std::string(14, ' '));  // the 0x16 prompt was answered
    // The five icDataHex bytes arrive in order, so the last one is 5.
    EXPECT_EQ(card.icLength, 5u);
    EXPECT_EQ(card.icData[4], 5);
    m_link.Close();
    // The simulator is stopped first, so the record file is complete when searched.
    m_sim->Stop();
    bool answered = false;
    // The search passes if any recorded frame equals the expected answer to the prompt.
    for (const auto& line : m_sim->Record())
        answered = answered || line == "0200041730300310";
    EXPECT_TRUE(answered) << m_sim->Output();
}

TEST_F(ReadersimTest, FallbackThenSwipeAndAChipCardSwiped)
{
    // The cards are taken one per card read, in order: fallback, then magnetic stripe, then swipe.
    Start(R"({"cards": [{"kind": "fallback"}, {"kind": "msr"}, {"kind": "swipe"}]})");
    struct SStep {
        const char* type;
        const char* result;
    };
    // Each step gives the read type and the expected result code. A reset comes before each read.
    for (const SStep& step : {SStep{"01", "01"}, SStep{"07", "00"}, SStep{"01", "09"}}) {
        ASSERT_EQ(m_cmd.ResetReader(), EReaderResult::Ok);
        ASSERT_EQ(m_tx.RequestCardRead(step.type, "1000", '0', '0', " "), EReaderResult::Ok);
        Commands::SCardData card;
        ASSERT_EQ(AwaitCard(step.type, '0', card), EReaderResult::Ok) << step.type;
        EXPECT_EQ(std::string(card.resultCode), step.result) << step.type;
    }
}

TEST_F(ReadersimTest, CashIcCardWithAccountChoiceAndPinStatuses)
{
    // The card's statuses are given out in order: 02 after the account choice, then 05 and 00
    // after each PIN. The account choice index 1 picks the second account, "222-2". The single
    // scripted PIN entry answers both PIN requests.
    Start(R"({"cards": [{"kind": "cashic", "accounts": ["111-1", "222-2", "333-3"], "statuses": ["02", "05", "00"]}],
              "accountChoices": [1], "pinEntries": ["AB12CD"]})");
    ASSERT_EQ(m_tx.RequestCardRead("03", "20000", '0', '0', "CARD-READ-VALUE"), EReaderResult::Ok);
    Commands::SCardData card;
    ASSERT_EQ(AwaitCard("03", '0', card), EReaderResult::Ok);
    // Result "10" means the card sent its account list in fields instead of the card data.
    ASSERT_EQ(std::string(card.resultCode), "10");
    ASSERT_EQ(std::string(card.fields[1]).substr(0, 5), "222-2");

    std::string_view fields[10];
    // Each field is passed as a 16-byte view, since fields are fixed width and not nul-terminated.
    for (int i = 0; i < 10; ++i)
        fields[i] = std::string_view(card.fields[i], 16);
    ASSERT_EQ(m_tx.StartAccountSelection("< ACCOUNTS >", fields, "00"), EReaderResult::Ok);
    Commands::SAccountAnswer account;
    ASSERT_EQ(AwaitPad([&] { return m_tx.ReceiveAccountSelection(account); }), EReaderResult::Ok);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(account.account), 5), "222-2");

    // All 16 bytes of the chosen account are sent, padding included.
    ASSERT_EQ(m_tx.ContinueWithAccount(std::span<const std::uint8_t>(account.account, 16)), EReaderResult::Ok);
    ASSERT_EQ(AwaitCard("03", '0', card), EReaderResult::Ok);
    EXPECT_EQ(std::string(card.resultCode), "02");  // PIN needed

    // Each PIN entry moves the card to its next status, so the two rounds expect 05 and then 00.
    for (const char* next : {"05", "00"}) {
        ASSERT_EQ(m_tx.StartPinEntry(0, kLines), EReaderResult::Ok);
        Commands::SEntryAnswer pin;
        ASSERT_EQ(AwaitPad([&] { return m_tx.ReceivePinEntry(pin); }), EReaderResult::Ok);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(pin.bytes), pin.count), "AB12CD");
        ASSERT_EQ(m_tx.ContinueWithPin(std::span<const std::uint8_t>(pin.bytes, pin.count)), EReaderResult::Ok);
        ASSERT_EQ(AwaitCard("03", '0', card), EReaderResult::Ok);
        EXPECT_EQ(std::string(card.resultCode), next);
    }
}

TEST_F(ReadersimTest, ReadAndSignSendsStrokesThenTheCardDataAgainOnRequest)
{
    Start();
    // Entry mode '1' asks for read-and-sign, so pen strokes arrive as events before the card
    // event.
    ASSERT_EQ(m_tx.RequestCardRead("01", "90000", '1', '0', " "), EReaderResult::Ok);
    bool cardEvent = false;
    int points = 0;
    // Up to 300 polls. Every Ok event before the card event counts as a stroke point.
    for (int i = 0; i < 300 && !cardEvent; ++i) {
        Commands::SReaderEvent event;
        if (m_tx.PollReaderEvent(event) != EReaderResult::Ok)
            continue;
        cardEvent = event.cardEvent == '1';
        points += cardEvent ? 0 : 1;
    }
    ASSERT_TRUE(cardEvent);
    EXPECT_GT(points, 10);
    Commands::SCardData card;
    ASSERT_EQ(AwaitCard("01", '1', card), EReaderResult::Ok);  // asks with 0xA2; the pad sends the data again
    EXPECT_EQ(std::string(card.resultCode), "00");
    EXPECT_GT(card.icLength, 10u);             // the signature record
}

TEST_F(ReadersimTest, PinNumberAndCardPinEntries)
{
    // The customer number arrives 700 ms after the pad opens. The card PIN block is given as 16
    // hex bytes.
    Start(R"({"customerNumbers": [{"text": "01099998888", "delayMs": 700}],
              "cardPins": [{"pinBlockHex": "00112233445566778899AABBCCDDEEFF"}]})");
    ASSERT_EQ(m_tx.StartPinEntry(1, kLines), EReaderResult::Ok);
    Commands::SEntryAnswer number;
    ASSERT_EQ(AwaitPad([&] { return m_tx.ReceivePinEntry(number); }), EReaderResult::Ok);
    // The number is compared as a nul-terminated string; the count field is not used here.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(number.bytes)), "01099998888");

    ASSERT_EQ(m_tx.StartCardPinEntry("941012******5678=2812", kLines), EReaderResult::Ok);
    Commands::SCardPinAnswer pin;
    ASSERT_EQ(AwaitPad([&] { return m_tx.ReceiveCardPinEntry(pin); }), EReaderResult::Ok);
    // The first and last bytes of the block match the scenario's hex, 00 at the start and FF at
    // the end.
    EXPECT_EQ(pin.pinBlock[0], 0x00);
    EXPECT_EQ(pin.pinBlock[15], 0xFF);
}

TEST_F(ReadersimTest, StatusFloodComesBeforeTheAnswerAndEndsWithAReset)
{
    Start(R"({"pinEntries": [{"text": "1234", "delayMs": 400, "statusFloodMs": 400},
                             {"text": "5678", "delayMs": 400, "statusFloodMs": 10000}]})");
    ASSERT_EQ(m_tx.StartPinEntry(0, kLines), EReaderResult::Ok);
    // The first frame after the start is a status frame, not the answer.
    ASSERT_EQ(m_link.ReceiveFrame(1500), EReaderResult::Ok);
    EXPECT_EQ(m_link.Buffer()[1], CReaderFrame::StatusMarkB1);
    Commands::SEntryAnswer pin;
    ASSERT_EQ(AwaitPad([&] { return m_tx.ReceivePinEntry(pin); }), EReaderResult::Ok);  // the answer follows the flood
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pin.bytes)), "1234");

    ASSERT_EQ(m_tx.StartPinEntry(0, kLines), EReaderResult::Ok);
    ASSERT_EQ(m_link.ReceiveFrame(1500), EReaderResult::Ok);
    EXPECT_EQ(m_link.Buffer()[1], CReaderFrame::StatusMarkB1);
    EXPECT_EQ(m_cmd.ResetReader(), EReaderResult::Ok);  // its ACK comes through, and the flood stops
    m_link.DiscardInput();
    // Buffered frames are discarded first, so 500 ms of silence after that shows the flood really
    // stopped.
    EXPECT_EQ(m_link.ReceiveFrame(500), EReaderResult::Silence);
}

TEST_F(ReadersimTest, FirmwareBlocksAreAcknowledgedUntilTheScriptedRefusal)
{
    // nakAtBlock counts from 1. The third block, block(2), is refused once, and the fourth is
    // acknowledged again.
    Start(R"({"firmware": {"nakAtBlock": 3}})");
    // One block, one attempt, as the firmware transfer sends it.
    auto block = [&](int i) {
        std::uint8_t* b = m_link.Buffer();
        m_link.DiscardInput();
        b[0] = 0x56;
        std::memcpy(b + 1, "0001", 4);
        std::memset(b + 5, 0, 20);
        std::memcpy(b + 5, "1000", 4);
        const std::string count = std::to_string(300 * (i + 1));
        std::memcpy(b + 15, count.data(), count.size());
        std::memset(b + 25, 0x5A, 300);
        m_link.SendFrame(b, 325);
        // The result is -1 if no reply arrives within 2 s, otherwise the reply code: 0x06 (ACK) or
        // 0x15 (NAK).
        if (m_link.ReceiveReply(2000) != EReaderResult::Ok)
            return -1;
        return static_cast<int>(m_link.Code());
    };
    EXPECT_EQ(block(0), 0x06);
    EXPECT_EQ(block(1), 0x06);
    EXPECT_EQ(block(2), 0x15);
    EXPECT_EQ(block(3), 0x06);
    m_link.Close();
    m_sim->Stop();
    EXPECT_NE(m_sim->Output().find("SendFirmwareBlock 2 image length 1000 count 600 block 300 bytes"), std::string::npos)
        << m_sim->Output();
}

TEST(ReadersimProgram, ShippedExampleScenariosLoad)
{
    int count = 0;
    // Every scenario-*.json shipped next to the simulator's sources must load and stop cleanly.
    for (const auto& entry : fs::directory_iterator(RZ_SOURCE_DIR "/tools/readersim")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("scenario-", 0) != 0 || entry.path().extension() != ".json")
            continue;
        ++count;
        CTempPrefix prefix;
        CReadersim sim(prefix.Path(), ReadFile(entry.path()));
        EXPECT_TRUE(sim.Ready()) << name << ": " << sim.Output();
        EXPECT_EQ(sim.Stop(), 0) << name;
    }
    // At least five scenarios must be found, so a moved directory cannot pass with no files
    // checked.
    EXPECT_GE(count, 5);
}

TEST(ReadersimProgram, RefusesABadScenarioAndABadPort)
{
    CTempPrefix prefix;
    // A rejected scenario never prints "ready". Stop returns 2 because the program has already
    // exited with that status.
    CReadersim badJson(prefix.Path(), "{ not json");
    EXPECT_FALSE(badJson.Ready());
    EXPECT_EQ(badJson.Stop(), 2);
    CReadersim badFault(prefix.Path(), R"({"faults": [{"command": "A0", "reply": "explode"}]})");
    EXPECT_FALSE(badFault.Ready());
    EXPECT_EQ(badFault.Stop(), 2);
    // The error message names the value it rejected.
    EXPECT_NE(badFault.Output().find("explode"), std::string::npos);
    // Non-numeric, trailing-character and negative values of --seconds are each refused.
    for (const char* seconds : {"abc", "5x", "-1"}) {
        CReadersim badSeconds(prefix.Path(), "", {"--seconds", seconds});
        EXPECT_FALSE(badSeconds.Ready()) << seconds;
        EXPECT_EQ(badSeconds.Stop(), 2) << seconds;
    }
    // Port 300 comes after the default --port 6 and is refused with status 2.
    CReadersim badPort(prefix.Path(), "", {"--port", "300"});
    EXPECT_FALSE(badPort.Ready());
    EXPECT_EQ(badPort.Stop(), 2);
}

}  // namespace
