/*
 * Checks how the request dispatcher turns a raw POS request, led by a two-character code, into one
 * call on the engine table and a reply string. The fixture gives it a recording engine table and
 * seeds CONFIG, so addresses, ports and flags can be traced into the recorded arguments.
 * `Dispatch` copies the request into a zeroed buffer, keeps the dispatcher's result and reads the
 * reply up to its first NUL. The recording engine's calls, result, fill and card state are shared
 * between tests; SetUp resets them, and each case sets the ones it needs. Replies are checked byte
 * for byte: the layouts of success and error replies, the blanking of the card number and the
 * wiping of the dispatcher's buffers.
 */
#include "agent/RequestDispatcher.h"
#include "config/ConfigStore.h"
#include "platform/Cp949.h"
#include "support/RecordingEngine.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

class RequestDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording engine keeps static state, so without this reset calls and results from an
        // earlier test would leak into the next one.
        CRecordingEngine::Reset();
        // The stored values are strings, Korean flags included, written as CP949. COM3 and COM12
        // reach the engine as the port numbers "3" and "12".
        const std::pair<const char*, const char*> settings[] = {
            {"IP", "127.0.0.1"}, {"SNETPORT", "9100"}, {"SICPADYN", "사용"}, {"TERMID", "3148995292"},
            {"STOUCHSIGN", "사용"}, {"NOCVM", "5"}, {"SPORT1", "COM3"}, {"SPORT2", "COM12"},
        };
        for (const auto& [name, value] : settings)
            ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", name, CCp949::FromUtf8(value)));
    }

    // Sends `request` as one read and returns the bytes the server would send.
    std::string Dispatch(const std::string& request)
    {
        // The buffer is zeroed, so bytes beyond the request read as NUL. At most 4096 bytes are
        // copied.
        char buffer[4096] = {};
        std::memcpy(buffer, request.data(), std::min(request.size(), sizeof(buffer)));
        char reply[4096] = {};
        lastResult = dispatcher.Dispatch(buffer, request.size(), reply);
        // The reply ends at its first NUL, so trailing spaces written by the dispatcher are kept.
        return std::string(reply, strnlen(reply, sizeof(reply)));
    }

    static std::string Pad(std::string s, std::size_t width, char fill = ' ')
    {
        // `resize` also truncates, so the result is always exactly `width` bytes.
        s.resize(width, fill);
        return s;
    }

    // The 105-byte approval request with every field set.
    static std::string ApprovalRequest(const std::string& code)
    {
        // The field widths are 2+20+1+2+12+9+9+12+8+9+1+13+1+6, which gives the 105 bytes.
        return code + Pad("MERCHANT-DATA-XYZ", 20) + "I" + "03" + "000000050000" + "000000500" + "000004545" +
               "AU1234567890" + "20261201" + "000000000" + "1" + "0101234567890" + "2" + "xxyyzz";
    }

    CTempPrefix prefix;
    CRecordingPresenter presenter;
    CEngineCalls table = CRecordingEngine::Table();
    CRequestDispatcher dispatcher{table, presenter};
    int lastResult = 0;
};

TEST_F(RequestDispatcherTest, ApprovalRequestsCallTheEngineArgumentByArgument)
{
    const std::string ip = "127.0.0.1", mch = Pad("MERCHANT-DATA-XYZ", 20);
    // F1 passes blanks for the approval number and date, while F2 passes them through. The H types
    // blank the installment and image path, carry the "1"/"2" and phone fields, and end with "0"
    // "0". With NOCVM at 5, the card types end with "50000".
    struct Case { std::string code; Args args; } const cases[] = {
        {"F1", {"out", "3", "12", ip, "9100", "F1", "1", "3148995292", mch, "I", "03", "000000050000", "000000500",
                "000004545", "000000000", " ", " ", " ", " ", " ", " ", " ", " ", "./outfile.bmp", "-", "1", "50000"}},
        {"F2", {"out", "3", "12", ip, "9100", "F2", "1", "3148995292", mch, "I", "03", "000000050000", "000000500",
                "000004545", "000000000", "AU1234567890", "20261201", " ", " ", " ", " ", " ", " ", "./outfile.bmp",
                "-", "1", "50000"}},
        {"H3", {"out", "3", "12", ip, "9100", "H3", "0", "3148995292", mch, "I", " ", "000000050000", "000000500",
                "000004545", "000000000", " ", " ", "1", "0101234567890", " ", " ", " ", " ", " ", "-", "0", "0"}},
        {"H4", {"out", "3", "12", ip, "9100", "H4", "0", "3148995292", mch, "I", " ", "000000050000", "000000500",
                "000004545", "000000000", "AU1234567890", "20261201", "1", "0101234567890", "2", " ", " ", " ", " ",
                "-", "0", "0"}},
    };
    for (const Case& c : cases) {
        CRecordingEngine::calls.clear();
        Dispatch(ApprovalRequest(c.code));
        ASSERT_EQ(CRecordingEngine::calls.size(), 1u) << c.code;
        EXPECT_EQ(CRecordingEngine::calls[0].name, "AuthICRequest");
        EXPECT_EQ(CRecordingEngine::calls[0].args, c.args) << c.code;
    }
}

TEST_F(RequestDispatcherTest, OtherRequestsCallTheirExports)
{
    const std::string mch = Pad("SHOP", 20);
    // Each code maps to its own export. C1 and C3 get only the reader port from SPORT1, and C2
    // also gets a three-space argument.
    struct Case { std::string request; std::string name; Args args; } const cases[] = {
        {"F5" + mch + "000000012000" + "000000100" + "000000200" + "000000300" + "A" + "B" + "20261130" + "TRADENO123456",
         "CashICRequest",
         {"out", "3", "12", "127.0.0.1", "9100", "F5", "1", "3148995292", mch, "A", "B", "000000012000", "000000100",
          "000000200", "000000300", "20261130", "TRADENO123456"}},
        {"CB" + mch + "1" + "12345678" + "123456" + "01" + "20261212" + "654321" + "00000001000000",
         "BillRequest",
         {"out", "127.0.0.1", "9100", "3148995292", mch, "1", "12345678", "123456", "01", "20261212", "654321",
          "00000001000000"}},
        // The download uses the terminal ID of the request, not the stored one.
        {"T1" + std::string("1234567890") + mch + "01009" + Pad("SERIAL-0001", 20) + "2208112345",
         "DownLoadRequest",
         {"out", "127.0.0.1", "9100", "1234567890", mch, "01009", Pad("SERIAL-0001", 20), "2208112345"}},
        {"C1", "CardAccept", {"3"}},
        {"C2", "RequestCardState", {"3", "   "}},
        {"C3", "CardEject", {"3"}},
    };
    for (const Case& c : cases) {
        CRecordingEngine::calls.clear();
        Dispatch(c.request);
        ASSERT_EQ(CRecordingEngine::calls.size(), 1u) << c.name;
        EXPECT_EQ(CRecordingEngine::calls[0].name, c.name);
        EXPECT_EQ(CRecordingEngine::calls[0].args, c.args) << c.name;
    }
}

TEST_F(RequestDispatcherTest, ApprovalReplyCarriesTheRecordButNeverTheCardNumber)
{
    // A 432-byte record of letters with a space last. The engine copies only its first 431 bytes,
    // with the card number at offset 135.
    std::string record(432, ' ');
    for (std::size_t i = 0; i < 431; ++i)
        record[i] = static_cast<char>('A' + i % 26);
    std::memcpy(&record[135], "9410991234567890123", 19); // card number as the reader returned it
    CRecordingEngine::fill = [&](char* out) { std::memcpy(out, record.data(), 431); };

    const std::string reply = Dispatch(ApprovalRequest("F1"));
    ASSERT_EQ(reply.size(), 432u);
    // Bytes up to 141 pass unchanged, which keeps the card's first six digits. The next 34 bytes
    // are blanked and the rest is copied.
    EXPECT_EQ(reply.substr(0, 141), record.substr(0, 141));
    EXPECT_EQ(reply.substr(141, 34), std::string(34, ' '));
    EXPECT_EQ(reply.substr(175, 256), record.substr(175, 256));
    // The engine filled only 431 bytes, and the reply's last byte is a space.
    EXPECT_EQ(reply[431], ' ');
    // Nothing of the record stays behind in the agent.
    EXPECT_EQ(std::string(dispatcher.EngineOutput(), 432), std::string(432, '\0'));
    EXPECT_EQ(std::string(dispatcher.WorkArea(), 432), std::string(432, '\0'));
}

TEST_F(RequestDispatcherTest, ErrorRepliesByteForByte)
{
    // Card approval errors put "9999" at offset 61 and the message 38 bytes later. F3 and F7 put
    // it 70 bytes later, and CB puts it right after the code. Results without a message give an
    // all-space reply of the type's full length: 432, 308, 126 or 266 bytes. The same -8 yields
    // different messages for F2 and F3.
    struct Case { std::string request; int result; std::string expected; } const cases[] = {
        {ApprovalRequest("F1"), -102, std::string(61, ' ') + "9999" + std::string(38, ' ') + CCp949::FromUtf8("승인요구 Timeout")},
        {ApprovalRequest("H3"), -101, std::string(61, ' ') + "9999" + std::string(38, ' ') + CCp949::FromUtf8("승인요구 에러")},
        {ApprovalRequest("F2"), -8, std::string(61, ' ') + "9999" + std::string(38, ' ') + CCp949::FromUtf8("거래불가 카드")},
        {ApprovalRequest("F1"), -5, std::string(61, ' ') + "9999" + std::string(38, ' ') + CCp949::FromUtf8("취소")},
        {ApprovalRequest("F1"), -7, std::string(432, ' ')}, // not listed: spaces only
        {"F3" + std::string(82, '0'), -8,
         std::string(61, ' ') + "9999" + std::string(70, ' ') + CCp949::FromUtf8("비밀번호 입력횟수 초과")},
        {"F7", -1, std::string(61, ' ') + "9999" + std::string(70, ' ') + CCp949::FromUtf8("포트 연결 실패")},
        {"F4", -7, std::string(308, ' ')},
        {"CB", -1, std::string(61, ' ') + "9999" + CCp949::FromUtf8("승인요구 에러")},
        {"CB", -2, std::string(61, ' ') + "9999" + CCp949::FromUtf8("승인요구 Timeout")},
        {"CB", -101, std::string(126, ' ')},
        {"T1", -101, std::string(61, ' ') + "9999" + std::string(20, ' ') + CCp949::FromUtf8("승인요구 에러")},
        {"T1", -102, std::string(61, ' ') + "9999" + std::string(20, ' ') + CCp949::FromUtf8("승인요구 Timeout")},
        {"T1", -1, std::string(266, ' ')},
    };
    for (const Case& c : cases) {
        CRecordingEngine::result = c.result;
        EXPECT_EQ(Dispatch(c.request), c.expected) << c.request.substr(0, 2) << " " << c.result;
        // The dispatcher passes the engine's result back unchanged.
        EXPECT_EQ(lastResult, c.result);
    }
    // The output area is zeroed after a cash request too, not only after card approvals.
    EXPECT_EQ(std::string(dispatcher.EngineOutput(), 308), std::string(308, '\0')) << "wiped after cash IC too";
}

TEST_F(RequestDispatcherTest, ChequeAndDownloadRepliesTakeTheirFields)
{
    std::string record(1025, ' ');
    for (std::size_t i = 0; i < 600; ++i)
        record[i] = static_cast<char>('a' + i % 26);
    CRecordingEngine::fill = [&](char* out) { std::memcpy(out, record.data(), 600); };

    const std::string cheque = Dispatch("CB");
    // The cheque reply takes bytes 0–64, 114–153 and 154–173 of the engine output, then a space:
    // 126 bytes, the length of its blank error reply.
    EXPECT_EQ(cheque, record.substr(0, 65) + record.substr(114, 40) + record.substr(154, 20) + " ");

    const std::string download = Dispatch("T1");
    // The download reply takes 265 bytes plus a space, and cash IC takes the first 308 bytes
    // whole.
    EXPECT_EQ(download, record.substr(0, 265) + " ");

    const std::string cash = Dispatch("F6");
    EXPECT_EQ(cash, record.substr(0, 308));
}

TEST_F(RequestDispatcherTest, CardRequests)
{
    // A reader failure on C1/C3 shows its message on the PC; the POS still gets "00".
    CRecordingEngine::result = -1;
    // C1 and C3 always answer "00". Three failures here show only two boxes, so not every result
    // code raises one.
    EXPECT_EQ(Dispatch("C1"), "00");
    CRecordingEngine::result = -3;
    EXPECT_EQ(Dispatch("C3"), "00");
    CRecordingEngine::result = -7;
    EXPECT_EQ(Dispatch("C3"), "00");
    EXPECT_EQ(presenter.shown, (std::vector<std::string>{"포트 연결 실패", "요청 실패"}));

    for (int result = -1; result >= -5; --result) {
        CRecordingEngine::result = result;
        // A C2 failure of -n answers "9" followed by n, for example -3 gives "93".
        EXPECT_EQ(Dispatch("C2"), "9" + std::to_string(-result));
    }
    CRecordingEngine::result = 0;
    CRecordingEngine::cardState = "02X";
    // On success, C2 answers the first two characters of the card state.
    EXPECT_EQ(Dispatch("C2"), "02");
}

TEST_F(RequestDispatcherTest, UnknownAndShortRequests)
{
    // Empty, one-byte, unknown, lowercase and NUL codes all give an empty reply and no engine
    // call.
    for (const std::string& request : std::vector<std::string>{"", "F", "12", "ZZ", "f1", "T2xxxxxxxx", std::string("\0\0\0", 3)}) {
        EXPECT_EQ(Dispatch(request), "") << request;
    }
    EXPECT_TRUE(CRecordingEngine::calls.empty());

    // Fields beyond the received bytes read as empty.
    Dispatch("F1" + Pad("SHOP", 20) + "I0");
    ASSERT_EQ(CRecordingEngine::calls.size(), 1u);
    const Args& args = CRecordingEngine::calls[0].args;
    EXPECT_EQ(args[9], "I");
    EXPECT_EQ(args[10], "0");
    EXPECT_EQ(args[11], "");
    EXPECT_EQ(args[14], "");
}

TEST_F(RequestDispatcherTest, FreshProfileGivesEmptySettings)
{
    // With a second prefix made inside the test, the fixture's settings are not seen. Ports and
    // numbers come out as "0", the address and terminal ID as "", and the pad flag as a blank.
    CTempPrefix fresh;
    Dispatch(ApprovalRequest("F1"));
    ASSERT_EQ(CRecordingEngine::calls.size(), 1u);
    const Args& args = CRecordingEngine::calls[0].args;
    EXPECT_EQ(args[1], "0");
    EXPECT_EQ(args[2], "0");
    EXPECT_EQ(args[3], "");
    EXPECT_EQ(args[4], "0");
    EXPECT_EQ(args[6], " ") << "no pad setting: a blank flag";
    EXPECT_EQ(args[7], "");
    EXPECT_EQ(args[25], "0");
    EXPECT_EQ(args[26], "0");
}

} // namespace
