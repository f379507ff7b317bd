/*
 * Builds the manual trade dialog: the common amounts and the original approval fields, the
 * installment, and the three cash lists, with each edit limited in CP949 bytes. Credit and Cash
 * read every field into an SInputs and check the list choices and the amount. They then call
 * authICRequest with the settings read at construction. Finish ejects the card, copies the typed
 * values into m_outcome and accepts the dialog; the caller then reads the outcome through
 * Outcome(). When a check refuses, a message is shown and the dialog stays open for correction.
 */
#include "agent/TradeDialog.h"

#include "agent/AgentTexts.h"
#include "agent/Cp949LimitValidator.h"
#include "agent/EnterEscFilter.h"
#include "agent/TradeTexts.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/Cp949.h"
#include "platform/SecureWipe.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <span>

namespace {

// A one-space text passed for every field of authICRequest that a trade does not use.
const char* const kBlank = " ";
const char* const kMerchantData = "RIVARUVERO";
const char* const kCreditEntryMode = "I";
// A cash trade always uses this pad mode; a credit trade uses the pad mode from the settings.
const char* const kCashPadMode = "0";
const char* const kSignatureFile = "./outfile.bmp";

// Edit limits in CP949 bytes.
constexpr std::size_t kAmountLimit = 12;
// Shared by the service charge, tax and tax-free edits.
constexpr std::size_t kChargeLimit = 9;
constexpr std::size_t kOrgAuNoLimit = 12;
constexpr std::size_t kOrgDateLimit = 8;
constexpr std::size_t kInstallmentLimit = 2;

using SListItem = CTradeDialog::SListItem;
// Also the starting purpose and reason of SInputs.
const char* const kNotUsed = "0"; // the code of "사용안함" in the purpose and reason lists

QString Shown(const char* utf8) { return QString::fromUtf8(utf8); }

// setMaxLength caps characters, which equals the byte limit for single-byte input. The CP949 byte
// limit itself is left to the validator that is given the same limit.
QLineEdit* Edit(QWidget* parent, const char* name, std::size_t limit, const char* initial)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(static_cast<int>(limit));
    edit->setValidator(new CCp949LimitValidator(limit, edit));
    edit->setText(QLatin1String(initial));
    return edit;
}

QComboBox* List(QWidget* parent, const char* name, std::span<const SListItem> items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    for (const SListItem& item : items)
        list->addItem(Shown(item.text));
    list->setCurrentIndex(0);
    return list;
}

const char* CodeOf(const QComboBox* list, std::span<const SListItem> items)
{
    const int index = list->currentIndex();
    // An empty selection (index -1) or an index past the table falls back to the first item's
    // code. This relies on items being non-empty, because front() is used.
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[index].code : items.front().code;
}

// The Qt text goes to UTF-8 and then to CP949 before it reaches the engine.
std::string Cp949Text(const QLineEdit* edit) { return CCp949::FromUtf8(edit->text().toStdString()); }

// A trade needs a whole number of won that does not begin with "0". An empty or
// non-numeric amount would reach the host as 0 won (the engine's conversion stops at the
// first non-digit), so it is refused like "0".
bool IsTradeAmount(const std::string& amount)
{
    // For example, "1000" passes, while "", "0", "0100" and "1,000" are refused.
    return !amount.empty() && amount.front() != '0' &&
           std::all_of(amount.begin(), amount.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Is(const char* code, const char* expected) { return std::strcmp(code, expected) == 0; }

} // namespace

// Everything typed and chosen, in CP949, with the list codes; the typed amounts are
// wiped when it goes.
struct CTradeDialog::SInputs {
    std::string amount;
    std::string serviceCharge;
    std::string tax;
    std::string taxFree;
    std::string orgAuNo;
    std::string orgDate;
    std::string installment;
    const char* purpose = kNotUsed;
    const char* method = kMethods[0].code;
    const char* reason = kNotUsed;

    SInputs() = default;
    SInputs(const SInputs&) = delete;
    SInputs& operator=(const SInputs&) = delete;
    ~SInputs()
    {
        // Each typed string is wiped over its current size before its storage is freed.
        for (std::string* text : {&amount, &serviceCharge, &tax, &taxFree, &orgAuNo, &orgDate, &installment})
            CSecureWipe::Wipe(text->data(), text->size());
    }

    // A trade to cancel is named by its approval number or date.
    bool Cancels() const { return !orgAuNo.empty() || !orgDate.empty(); }
};

CTradeDialog::CTradeDialog(const CEngineCalls& calls, CMessagePresenter& presenter, QWidget* parent)
    : QDialog(parent), m_calls(calls), m_presenter(presenter)
{
    setWindowTitle(Shown(CTradeTexts::kTitle));
    // The settings are read once per dialog; changes made elsewhere while it is open are not seen.
    m_settings.Read();

    // Built in tab order: the amount has the focus when the dialog opens.
    auto* columns = new QHBoxLayout;
    // The common group forms the left column, with the approval and cash groups stacked on the
    // right.
    columns->addWidget(BuildCommonGroup());
    auto* right = new QVBoxLayout;
    right->addWidget(BuildApprovalGroup());
    right->addWidget(BuildCashGroup());
    right->addStretch();
    columns->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(BuildButtons());
    all->setSizeConstraint(QLayout::SetFixedSize);
    CEnterEscFilter::InstallOn(*this);
}

CTradeDialog::~CTradeDialog() = default;

QWidget* CTradeDialog::BuildCommonGroup()
{
    auto* group = new QGroupBox(Shown("공통"), this);
    auto* rows = new QFormLayout(group);
    // The amounts start at "0", which IsTradeAmount refuses, so an amount must be typed before
    // either trade.
    m_amount = Edit(group, "amount", kAmountLimit, "0");
    m_serviceCharge = Edit(group, "serviceCharge", kChargeLimit, "0");
    m_tax = Edit(group, "tax", kChargeLimit, "0");
    m_taxFree = Edit(group, "taxFree", kChargeLimit, "0");
    m_orgAuNo = Edit(group, "orgAuNo", kOrgAuNoLimit, "");
    m_orgDate = Edit(group, "orgDate", kOrgDateLimit, "");
    for (QLineEdit* money : {m_amount, m_serviceCharge, m_tax, m_taxFree})
        money->setAlignment(Qt::AlignRight);
    rows->addRow(Shown("거래금액"), m_amount);
    rows->addRow(Shown("봉사료"), m_serviceCharge);
    rows->addRow(Shown("세금"), m_tax);
    rows->addRow(Shown("비과세"), m_taxFree);
    rows->addRow(Shown("원승인번호"), m_orgAuNo);
    rows->addRow(Shown("원승인일자"), m_orgDate);
    return group;
}

QWidget* CTradeDialog::BuildApprovalGroup()
{
    auto* group = new QGroupBox(Shown("승인"), this);
    auto* rows = new QFormLayout(group);
    m_installment = Edit(group, "installment", kInstallmentLimit, "00");
    rows->addRow(Shown("할부"), m_installment);
    return group;
}

QWidget* CTradeDialog::BuildCashGroup()
{
    auto* group = new QGroupBox(Shown("현금"), this);
    auto* rows = new QFormLayout(group);
    m_purpose = List(group, "purpose", kPurposes);
    m_method = List(group, "method", kMethods);
    m_cancelReason = List(group, "cancelReason", kReasons);
    rows->addRow(Shown("용도구분"), m_purpose);
    rows->addRow(Shown("결재방법"), m_method);
    rows->addRow(Shown("취소사유"), m_cancelReason);
    return group;
}

QWidget* CTradeDialog::BuildButtons()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each call adds the next button in order and connects its action with row as the context, so
    // the connection ends with the row.
    const auto button = [row, layout](const char* text, auto action) {
        auto* b = new QPushButton(Shown(text), row);
        // No button is the default: Enter presses none of them.
        b->setAutoDefault(false);
        layout->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, row, action);
    };
    button("신용", [this] { Credit(); });
    button("현금", [this] { Cash(); });
    // Card insert and eject go straight to the engine with the reader port, without any input
    // checks.
    button("카드삽입", [this] { m_calls.cardAccept(m_settings.readerPort); });
    button("카드빼기", [this] { m_calls.cardEject(m_settings.readerPort); });
    layout->addStretch();
    // A rejected dialog makes the trade command return true without a result.
    button("닫기", [this] { done(QDialog::Rejected); });
    return row;
}

void CTradeDialog::ReadInputs(SInputs& in) const
{
    in.amount = Cp949Text(m_amount);
    in.serviceCharge = Cp949Text(m_serviceCharge);
    in.tax = Cp949Text(m_tax);
    in.taxFree = Cp949Text(m_taxFree);
    in.orgAuNo = Cp949Text(m_orgAuNo);
    in.orgDate = Cp949Text(m_orgDate);
    in.installment = Cp949Text(m_installment);
    in.purpose = CodeOf(m_purpose, kPurposes);
    in.method = CodeOf(m_method, kMethods);
    in.reason = CodeOf(m_cancelReason, kReasons);
}

void CTradeDialog::Show(const char* utf8)
{
    m_presenter.Show(CCp949::FromUtf8(utf8), CCp949::FromUtf8(CAgentTexts::kCaption));
}

void CTradeDialog::Credit()
{
    SInputs in;
    ReadInputs(in);
    // A credit trade requires both cash lists to be left at "사용안함".
    if (!Is(in.purpose, kNotUsed))
        return Show(CTradeTexts::kPurposeMustBeUnused);
    if (!Is(in.reason, kNotUsed))
        return Show(CTradeTexts::kReasonMustBeUnused);
    if (!IsTradeAmount(in.amount))
        return Show(CTradeTexts::kNoAmount);
    // Either original field makes a cancel ("F2"), else an approval ("F1"). For example, an
    // approval number with an empty date sends F2 with that number and an empty date text rather
    // than kBlank.
    const bool cancels = in.Cancels();
    const std::string padMode = std::to_string(m_settings.padMode);
    m_outcome.Blank();
    // The result is kept whatever it is; Finish runs after every engine call, so any attempt
    // closes the dialog.
    m_outcome.result = m_calls.authICRequest(
        m_outcome.record, m_settings.readerPort, m_settings.padPort, m_settings.ip.c_str(), m_settings.hostPort,
        cancels ? "F2" : "F1", padMode.c_str(), m_settings.termId.c_str(), kMerchantData, kCreditEntryMode,
        in.installment.c_str(), in.amount.c_str(), in.serviceCharge.c_str(), in.tax.c_str(), in.taxFree.c_str(),
        cancels ? in.orgAuNo.c_str() : kBlank, cancels ? in.orgDate.c_str() : kBlank, kBlank, kBlank, kBlank, kBlank,
        kBlank, kBlank, kSignatureFile, kBlank, m_settings.touchSign, m_settings.noSignatureAmount);
    Finish(in);
}

void CTradeDialog::Cash()
{
    SInputs in;
    ReadInputs(in);
    // A cash trade needs a purpose.
    if (Is(in.purpose, kNotUsed))
        return Show(CTradeTexts::kChoosePurpose);
    if (!IsTradeAmount(in.amount))
        return Show(CTradeTexts::kNoAmount);
    const bool cancels = in.Cancels();
    // The reason is required, and sent, only when cancelling ("H4"); a plain "H3" sends kBlank in
    // its place.
    if (cancels && Is(in.reason, kNotUsed))
        return Show(CTradeTexts::kChooseReason);
    m_outcome.Blank();
    // The chosen method takes the entry-mode slot, the installment is blank and the last two
    // values are 0.
    m_outcome.result = m_calls.authICRequest(
        m_outcome.record, m_settings.readerPort, m_settings.padPort, m_settings.ip.c_str(), m_settings.hostPort,
        cancels ? "H4" : "H3", kCashPadMode, m_settings.termId.c_str(), kMerchantData, in.method, kBlank,
        in.amount.c_str(), in.serviceCharge.c_str(), in.tax.c_str(), in.taxFree.c_str(),
        cancels ? in.orgAuNo.c_str() : kBlank, cancels ? in.orgDate.c_str() : kBlank, in.purpose, kBlank,
        cancels ? in.reason : kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, 0, 0);
    Finish(in);
}

void CTradeDialog::Finish(const SInputs& in)
{
    // The card is ejected after every attempt, whatever the engine returned.
    m_calls.cardEject(m_settings.readerPort);
    // Only the installment and the four amounts are kept; the original approval number and date
    // and the list codes are not.
    m_outcome.inputs = {in.installment, in.amount, in.serviceCharge, in.tax, in.taxFree};
    // Accepted is what makes CTradeCommand record the result and hand the outcome on.
    done(QDialog::Accepted);
}
