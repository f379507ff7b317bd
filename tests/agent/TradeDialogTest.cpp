// The manual trade dialog: its fields, their limits and initial values, the input checks
// of the two trade buttons and the engine calls they make, with a recording engine.
#include "agent/TradeDialog.h"
#include "config/ConfigStore.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Cp949.h"

#include "agent/DialogTestSupport.h"
#include "support/RecordingEngine.h"
#include "support/RecordingPresenter.h"
#include "support/TempPrefix.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dialogtest;
using Texts = std::vector<std::string>;
using Typed = std::vector<std::pair<const char*, const char*>>; // edit or list name, text

// Fixture for all dialog tests, including the parameterised TradeCallTest and TradeRefusalTest.
// Its members are built in declaration order before SetUp runs, so each test gets its own prefix,
// presenter and engine call table.
class TradeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp ends the test before its body runs, so no dialog is built when
        // Ensure reports failure.
        ASSERT_TRUE(CWindowApplication::Ensure());
        // The recording engine's calls and result are static members, shared across tests. Without
        // this reset, the empty-call checks and CallNames would see calls left by an earlier test.
        CRecordingEngine::Reset();
    }

    // The settings of a set-up terminal: reader on COM3, pad on COM4, multi-pad and touch
    // signature on, no signature up to 50,000 won.
    static void SeedSettings()
    {
        // These values go in as strings. NETPORT, ICPADYN and TOUCHSIGN are written as numbers
        // below, because the store keeps the two types apart and a number read never finds a
        // string.
        const std::pair<const char*, const char*> strings[] = {
            {"IP", "127.0.0.1"}, {"TERMID", "3148995292"}, {"NOCVM", "5"}, {"SPORT1", "COM3"}, {"SPORT2", "COM4"},
        };
        // An ASSERT in a void helper returns only from the helper. A failed write ends
        // SeedSettings early, and the calling test then fails on the arguments it checks.
        for (const auto& [name, value] : strings)
            ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", name, value));
        // The braced list is deduced as std::initializer_list<std::pair<const char*, int>> from
        // the first element, which is written with std::pair.
        for (const auto& [name, value] : {std::pair{"NETPORT", 9100}, {"ICPADYN", 1}, {"TOUCHSIGN", 1}})
            ASSERT_TRUE(CConfigStore::WriteProfileInt("CONFIG", name, value));
    }

    static QLineEdit* EditOf(QWidget& d, const char* name) { return Named<QLineEdit>(d, name); }
    static QComboBox* ListOf(QWidget& d, const char* name) { return Named<QComboBox>(d, name); }
    static void Click(QWidget& d, const char* text) { Labelled<QPushButton>(d, text)->click(); }
    static void Choose(QWidget& d, const char* list, const char* item)
    {
        QComboBox* box = ListOf(d, list);
        // The item is matched by its displayed text. findText gives -1 when nothing matches, and
        // the ASSERT turns that into a failure naming the item. Without it, setCurrentIndex(-1)
        // would clear the selection.
        const int index = box->findText(Shown(item));
        ASSERT_GE(index, 0) << item;
        box->setCurrentIndex(index);
    }
    // Types `text` as key presses, so the edit's limits apply as to a person typing.
    static void Retype(QLineEdit* edit, const QString& text)
    {
        // Clearing first makes the keys replace the initial text instead of adding to it. Retype
        // with empty text only clears, which the empty-amount refusal cases use.
        edit->clear();
        for (const QChar ch : text) {
            // The event carries text but no key code, so the edit inserts it as typed input and
            // applies its own input checks.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    }
    // Types into the edits, chooses the list items, presses the button.
    static void Press(QWidget& d, const char* button, const Typed& typed, const Typed& chosen)
    {
        // Edits are filled first, then list items are chosen, and the button is clicked last, so
        // the button sees every input.
        for (const auto& [name, text] : typed)
            Retype(EditOf(d, name), Shown(text));
        for (const auto& [list, item] : chosen)
            Choose(d, list, item);
        Click(d, button);
    }
    // Only the names, in call order. Tests compare the sequence of engine calls and check
    // arguments separately by index.
    static Texts CallNames()
    {
        Texts names;
        for (const CRecordingEngine::Call& call : CRecordingEngine::calls)
            names.push_back(call.name);
        return names;
    }

    CTempPrefix prefix;
    CRecordingPresenter presenter;
    // The dialog is built with this table, and its engine calls are what fill
    // CRecordingEngine::calls.
    CEngineCalls table = CRecordingEngine::Table();
};

TEST_F(TradeDialogTest, OpensWithItsGroupsFieldsAndInitialValues)
{
    CTradeDialog dialog(table, presenter);
    EXPECT_EQ(dialog.windowTitle(), Shown("거래"));

    // Each group's rows: label and the control's name.
    struct SRow { const char* label; const char* control; };
    const std::pair<const char*, std::vector<SRow>> groups[] = {
        {"공통", {{"거래금액", "amount"}, {"봉사료", "serviceCharge"}, {"세금", "tax"}, {"비과세", "taxFree"},
                  {"원승인번호", "orgAuNo"}, {"원승인일자", "orgDate"}}},
        {"승인", {{"할부", "installment"}}},
        {"현금", {{"용도구분", "purpose"}, {"결재방법", "method"}, {"취소사유", "cancelReason"}}},
    };
    // The per-title loop below would not notice an extra group, so the total count is checked
    // here.
    EXPECT_EQ(dialog.findChildren<QGroupBox*>().size(), 3);
    for (const auto& [title, rows] : groups) {
        QGroupBox* box = nullptr;
        for (QGroupBox* candidate : dialog.findChildren<QGroupBox*>())
            if (candidate->title() == Shown(title))
                box = candidate;
        ASSERT_NE(box, nullptr) << title;
        auto* form = qobject_cast<QFormLayout*>(box->layout());
        ASSERT_NE(form, nullptr) << title;
        // The row count is asserted before rows[r] is indexed, so a longer form cannot read past
        // the vector.
        ASSERT_EQ(form->rowCount(), static_cast<int>(rows.size())) << title;
        for (int r = 0; r < form->rowCount(); ++r) {
            auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), Shown(rows[static_cast<std::size_t>(r)].label));
            // These object names are the ones the other tests pass to EditOf and ListOf.
            EXPECT_EQ(form->itemAt(r, QFormLayout::FieldRole)->widget()->objectName(),
                      rows[static_cast<std::size_t>(r)].control);
        }
    }

    const std::pair<const char*, const char*> edits[] = {
        {"amount", "0"}, {"serviceCharge", "0"}, {"tax", "0"}, {"taxFree", "0"},
        {"orgAuNo", ""}, {"orgDate", ""},        {"installment", "00"},
    };
    for (const auto& [name, text] : edits)
        EXPECT_EQ(EditOf(dialog, name)->text(), Shown(text)) << name;

    // Each list's index is what the engine receives. With purpose, "개인" at index 1 goes as "1" and
    // "원청징수" at index 4 as "4". Index 0, selected at start, counts as no choice.
    const std::pair<const char*, std::vector<const char*>> lists[] = {
        {"purpose", {"사용안함", "개인", "법인", "자진발급", "원청징수"}},
        {"method", {"카드결재", "번호입력"}},
        {"cancelReason", {"사용안함", "거래취소", "오류발급", "기타"}},
    };
    for (const auto& [name, items] : lists) {
        QComboBox* list = ListOf(dialog, name);
        ASSERT_EQ(list->count(), static_cast<int>(items.size())) << name;
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->itemText(i), Shown(items[i])) << name;
        EXPECT_EQ(list->currentIndex(), 0) << name;
    }

    Texts buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        buttons.push_back(button->text().toStdString());
        // No button is default or auto-default, so Enter pressed in an edit triggers none of them.
        EXPECT_FALSE(button->autoDefault() || button->isDefault()) << button->text().toStdString();
    }
    // The texts are compared in the order findChildren returns the buttons.
    EXPECT_EQ(buttons, (Texts{"신용", "현금", "카드삽입", "카드빼기", "닫기"}));
    // Building the dialog alone makes no engine call.
    EXPECT_TRUE(CRecordingEngine::calls.empty());
}

TEST_F(TradeDialogTest, EditsTakeNoMoreBytesThanTheirLimit)
{
    CTradeDialog dialog(table, presenter);
    const std::pair<const char*, int> limits[] = {
        {"amount", 12}, {"serviceCharge", 9}, {"tax", 9}, {"taxFree", 9},
        {"orgAuNo", 12}, {"orgDate", 8},      {"installment", 2},
    };
    for (const auto& [name, limit] : limits) {
        // Fifteen digits is more than every limit, so each edit keeps its first `limit` digits.
        // For example, orgDate keeps "12345678".
        Retype(EditOf(dialog, name), "123456789012345");
        EXPECT_EQ(EditOf(dialog, name)->text(), QString("123456789012345").left(limit)) << name;
    }
    // A Korean syllable takes two of the approval number's twelve bytes.
    Retype(EditOf(dialog, "orgAuNo"), Shown("가나다라마바사"));
    // Six syllables fill the twelve bytes. The seventh would make fourteen, so it is refused.
    EXPECT_EQ(EditOf(dialog, "orgAuNo")->text(), Shown("가나다라마바"));
}

TEST_F(TradeDialogTest, EnterAndEscDoNotCloseItAndCloseCancelsWithoutACall)
{
    CTradeDialog dialog(table, presenter);
    dialog.show();
    EditOf(dialog, "amount")->setFocus();
    // Each key is sent both to the focused edit and to the dialog itself. Enter and Escape then
    // reach whichever of them handles them.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(EditOf(dialog, "amount"), key);
        QTest::keyClick(&dialog, key);
    }
    EXPECT_TRUE(dialog.isVisible());
    Click(dialog, "닫기");
    EXPECT_FALSE(dialog.isVisible());
    // Closing rejects the dialog and neither calls the engine nor shows a message.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(CRecordingEngine::calls.empty());
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(TradeDialogTest, CardButtonsLockAndReleaseTheCardWhateverTheReaderSays)
{
    SeedSettings();
    // Every engine call reports -1, yet the dialog shows nothing and stays open.
    CRecordingEngine::result = -1;
    CTradeDialog dialog(table, presenter);
    dialog.show();
    Click(dialog, "카드삽입");
    Click(dialog, "카드빼기");
    ASSERT_EQ(CallNames(), (Texts{"CardAccept", "CardEject"}));
    // "3" is the reader port taken from SPORT1 = COM3. CardEject below gets the same port.
    EXPECT_EQ(CRecordingEngine::calls[0].args, Texts{"3"});
    EXPECT_EQ(CRecordingEngine::calls[1].args, Texts{"3"});
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_TRUE(dialog.isVisible());
}

// ---- the trade buttons ----

struct STradeCase {
    const char* name;
    const char* button;
    Typed typed;
    Typed chosen;
    // Indexes 10 to 14 hold installment, amount, service charge, tax and tax-free amount.
    Texts args; // the 27 arguments of AuthICRequest as the engine reads them
};

class TradeCallTest : public TradeDialogTest, public ::testing::WithParamInterface<STradeCase> {};

TEST_P(TradeCallTest, PassesTheTwentySevenArgumentsThenReleasesTheCardAndCloses)
{
    const STradeCase& c = GetParam();
    SeedSettings();
    CTradeDialog dialog(table, presenter);
    dialog.show();
    Press(dialog, c.button, c.typed, c.chosen);

    // The streamed message is evaluated only when the check fails, that is, when shown is not
    // empty.
    EXPECT_TRUE(presenter.shown.empty()) << presenter.shown.front();
    ASSERT_EQ(CallNames(), (Texts{"AuthICRequest", "CardEject"}));
    // This guards the indexing of args 10 to 14 below.
    ASSERT_EQ(c.args.size(), 27u);
    EXPECT_EQ(CRecordingEngine::calls[0].args, c.args);
    EXPECT_EQ(CRecordingEngine::calls[1].args, Texts{"3"});
    // A trade the engine was asked for closes the dialog as Accepted.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // What the receipt shows of the inputs, as typed.
    const SReceiptInputs& kept = dialog.Outcome().inputs;
    // The receipt keeps the typed inputs. Only installment differs: cash sends a single blank as
    // args[10], while the receipt keeps "00".
    EXPECT_EQ((Texts{kept.installment, kept.amount, kept.serviceCharge, kept.tax, kept.taxFree}),
              (Texts{c.args[10] == " " ? "00" : c.args[10], c.args[11], c.args[12], c.args[13], c.args[14]}));
}

// Fields a trade does not use go as one blank. F2 instead sends "" for the original-sale field it
// was not given.
const std::string B = " ";

// Under SeedSettings, args 1 to 4 are the ports 3 and 4, the IP and 9100. args[5] is F1 for a
// sale, or F2 once an original number or date is typed. Cash gives H3, or H4 for a cancellation.
// args[6] is "1" for credit and "0" for cash, and args[9] is "I" for credit, "S" for a card and
// "K" for a keyed number. For credit, args[25] is "1" and args[26] is 50000 from NOCVM "5"; cash
// sends "0" and "0".
INSTANTIATE_TEST_SUITE_P(Codes, TradeCallTest, ::testing::Values(
    STradeCase{"F1", "신용", {{"amount", "60000"}, {"installment", "03"}, {"serviceCharge", "100"}, {"tax", "200"}}, {},
               {"out", "3", "4", "127.0.0.1", "9100", "F1", "1", "3148995292", "RIVARUVERO", "I", "03", "60000", "100",
                "200", "0", B, B, B, B, B, B, B, B, "./outfile.bmp", "-", "1", "50000"}},
    // The approval number alone names the sale to cancel.
    STradeCase{"F2", "신용", {{"amount", "60000"}, {"orgAuNo", "30012345"}}, {},
               {"out", "3", "4", "127.0.0.1", "9100", "F2", "1", "3148995292", "RIVARUVERO", "I", "00", "60000", "0",
                "0", "0", "30012345", "", B, B, B, B, B, B, "./outfile.bmp", "-", "1", "50000"}},
    STradeCase{"F2ByDate", "신용", {{"amount", "1004"}, {"orgDate", "20261201"}}, {},
               {"out", "3", "4", "127.0.0.1", "9100", "F2", "1", "3148995292", "RIVARUVERO", "I", "00", "1004", "0",
                "0", "0", "", "20261201", B, B, B, B, B, B, "./outfile.bmp", "-", "1", "50000"}},
    STradeCase{"H3", "현금", {{"amount", "15000"}, {"taxFree", "500"}}, {{"purpose", "개인"}},
               {"out", "3", "4", "127.0.0.1", "9100", "H3", "0", "3148995292", "RIVARUVERO", "S", B, "15000", "0", "0",
                "500", B, B, "1", B, B, B, B, B, B, "-", "0", "0"}},
    // An issue ignores the reason chosen: only a cancellation sends one.
    STradeCase{"H3Keyed", "현금", {{"amount", "15000"}}, {{"purpose", "원청징수"}, {"method", "번호입력"}, {"cancelReason", "기타"}},
               {"out", "3", "4", "127.0.0.1", "9100", "H3", "0", "3148995292", "RIVARUVERO", "K", B, "15000", "0", "0",
                "0", B, B, "4", B, B, B, B, B, B, "-", "0", "0"}},
    STradeCase{"H4", "현금", {{"amount", "15000"}, {"orgAuNo", "40012345"}, {"orgDate", "20261201"}},
               {{"purpose", "법인"}, {"cancelReason", "오류발급"}},
               {"out", "3", "4", "127.0.0.1", "9100", "H4", "0", "3148995292", "RIVARUVERO", "S", B, "15000", "0", "0",
                "0", "40012345", "20261201", "2", B, "2", B, B, B, B, "-", "0", "0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TradeDialogTest, AFreshProfileTradesWithNoPortsAndEmptySettings)
{
    // Lower-case "com3" gives port 0, the same as PortNumberFromName("com12") returning 0.
    ASSERT_TRUE(CConfigStore::WriteProfileString("CONFIG", "SPORT1", "com3")); // not a port name: no port
    CTradeDialog dialog(table, presenter);
    Retype(EditOf(dialog, "amount"), "1000");
    Click(dialog, "신용");
    ASSERT_EQ(CallNames(), (Texts{"AuthICRequest", "CardEject"}));
    const Texts& args = CRecordingEngine::calls[0].args;
    // With only SPORT1 written, ports, IP, network port, pad flag, terminal id, touch flag and
    // no-signature amount all come out as "0" or "".
    EXPECT_EQ((Texts{args[1], args[2], args[3], args[4], args[6], args[7], args[25], args[26]}),
              (Texts{"0", "0", "", "0", "0", "", "0", "0"}));
    // The eject also goes to port 0.
    EXPECT_EQ(CRecordingEngine::calls[1].args, Texts{"0"});
}

TEST_F(TradeDialogTest, AnAmountLongerThanItsFieldGoesAsItsFirstTwelveDigits)
{
    SeedSettings();
    CTradeDialog dialog(table, presenter);
    Retype(EditOf(dialog, "amount"), "1234567890123");
    EditOf(dialog, "serviceCharge")->setText("1234567890"); // set, not typed: still cut
    Click(dialog, "신용");
    ASSERT_EQ(CallNames(), (Texts{"AuthICRequest", "CardEject"}));
    // Thirteen typed digits are cut to the edit's twelve.
    EXPECT_EQ(CRecordingEngine::calls[0].args[11], "123456789012");
    // The ten set digits go as the first nine, "123456789".
    EXPECT_EQ(CRecordingEngine::calls[0].args[12], "123456789");
}

struct SRefusalCase {
    const char* name;
    const char* button;
    Typed typed;
    Typed chosen;
    // The one message the presenter must have shown, compared exactly.
    const char* message;
};

class TradeRefusalTest : public TradeDialogTest, public ::testing::WithParamInterface<SRefusalCase> {};

TEST_P(TradeRefusalTest, ShowsItsMessageAndStaysOpenWithoutACall)
{
    const SRefusalCase& c = GetParam();
    SeedSettings();
    CTradeDialog dialog(table, presenter);
    dialog.show();
    Press(dialog, c.button, c.typed, c.chosen);

    EXPECT_EQ(presenter.shown, Texts{c.message});
    // The single message is shown with this caption.
    EXPECT_EQ(presenter.captions, Texts{"RivarUVEro"});
    // A refusal calls nothing, not even the card eject.
    EXPECT_TRUE(CRecordingEngine::calls.empty());
    EXPECT_TRUE(dialog.isVisible());
}

// One message is shared by every amount refusal.
constexpr const char* kNoAmount = "최저 금액 오류! 금액을 입력하세요.";

// The amount must be digits with no leading zero, blank or trailing text, so the initial "0" and
// "05000" are refused. Credit needs both lists at their first item. Cash needs a purpose, and a
// cancellation, recognised by an original number or date, also needs a reason.
INSTANTIATE_TEST_SUITE_P(Inputs, TradeRefusalTest, ::testing::Values(
    SRefusalCase{"CreditInitialAmount", "신용", {}, {}, kNoAmount},
    SRefusalCase{"CreditLeadingZero", "신용", {{"amount", "05000"}}, {}, kNoAmount},
    // Neither an empty amount nor letters may reach the host as a 0-won trade.
    SRefusalCase{"CreditEmptyAmount", "신용", {{"amount", ""}}, {}, kNoAmount},
    SRefusalCase{"CreditLetters", "신용", {{"amount", "abc"}}, {}, kNoAmount},
    SRefusalCase{"CreditTrailingLetters", "신용", {{"amount", "5000원"}}, {}, kNoAmount},
    SRefusalCase{"CreditBlankFirst", "신용", {{"amount", " 5000"}}, {}, kNoAmount},
    SRefusalCase{"CreditWithPurpose", "신용", {{"amount", "5000"}}, {{"purpose", "개인"}},
                 "용도 구분을 사용안함으로 선택하세요."},
    // The list checks come before the amount's.
    SRefusalCase{"CreditWithReasonAndNoAmount", "신용", {}, {{"cancelReason", "거래취소"}},
                 "취소 사유를 사용안함으로 선택하세요."},
    SRefusalCase{"CashWithoutPurpose", "현금", {{"amount", "5000"}}, {}, "용도 구분을 선택하세요."},
    SRefusalCase{"CashInitialAmount", "현금", {}, {{"purpose", "개인"}}, kNoAmount},
    SRefusalCase{"CashEmptyAmount", "현금", {{"amount", ""}}, {{"purpose", "개인"}}, kNoAmount},
    SRefusalCase{"CashCancelWithoutReason", "현금", {{"amount", "5000"}, {"orgAuNo", "40012345"}},
                 {{"purpose", "개인"}}, "취소 사유를 선택하세요."},
    SRefusalCase{"CashCancelByDateWithoutReason", "현금", {{"amount", "5000"}, {"orgDate", "20261201"}},
                 {{"purpose", "자진발급"}}, "취소 사유를 선택하세요."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
