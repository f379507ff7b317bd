/*
 * Builds a fixed-size dialog of titled groups in two columns, fills its controls from the CONFIG
 * section, and writes them back when a closing button is pressed. Each closing button records an
 * action code, saves and ends exec; the caller then reads ActionCode() and Download(). The IP,
 * host port and TID edits stay locked until their check box is ticked and a warning is confirmed.
 * Unlocking the TID also enables the registration download fields. Without a close box, with Enter
 * and Escape swallowed and close events ignored, the dialog ends only through its buttons.
 */
#include "agent/SettingsDialog.h"

#include "agent/AgentTexts.h"
#include "agent/Cp949LimitValidator.h"
#include "agent/InquiryCommand.h"
#include "agent/PortListBox.h"
#include "config/ConfigConversions.h"
#include "config/ConfigStore.h"
#include "engine/windows/MessagePresenter.h"
#include "platform/Cp949.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The edit limits, in CP949 bytes.
constexpr std::size_t kTermIdLimit = 10;
constexpr std::size_t kVersionLimit = 5;
constexpr std::size_t kSerialLimit = 10;
constexpr std::size_t kBusinessLimit = 10;
constexpr std::size_t kPixelsLimit = 4;
constexpr std::size_t kSecondsLimit = 2;
constexpr std::size_t kNoSignatureLimit = 1;

// NOCVM is kept as a count of ten-thousand-won units. With the ceiling of 50000, at most 5 units
// are stored.
constexpr std::int64_t kWonPerUnit = 10000;
constexpr std::int64_t kNoSignatureCeiling = 50000;
// A POPUP value below 10 seconds is replaced by the text "10" when saving.
constexpr std::int64_t kPopupFloor = 10;
constexpr const char* kPopupFloorText = "10";
// Passed unchanged to downLoadRequest as its merchant-data argument.
constexpr const char* kMerchantData = "RIVARUVERO";

QString Shown(const char* utf8) { return QString::fromUtf8(utf8); }

// A titled group of rows: a label or check box on the left, its controls on the right.
class CRows {
public:
    // The grid belongs to the group, so every widget placed through it ends up inside that group.
    CRows(QWidget* parent, const char* title) : m_group(new QGroupBox(Shown(title), parent)), m_grid(new QGridLayout(m_group)) {}

    QGroupBox* Group() const { return m_group; }
    void Add(QWidget* left, QWidget* control)
    {
        m_grid->addWidget(left, m_row, 0);
        // The row advances only after the second cell, so each Add fills exactly one row.
        m_grid->addWidget(control, m_row++, 1);
    }
    void Add(const char* label, QWidget* control) { Add(new QLabel(Shown(label), m_group), control); }
    // Several controls share one row through a horizontal layout placed in column 1.
    void Add(const char* label, std::initializer_list<QWidget*> controls)
    {
        auto* line = new QHBoxLayout;
        for (QWidget* control : controls)
            line->addWidget(control);
        m_grid->addWidget(new QLabel(Shown(label), m_group), m_row, 0);
        m_grid->addLayout(line, m_row++, 1);
    }
    // Spans both columns, for a control with no label of its own.
    void AddAcross(QWidget* control) { m_grid->addWidget(control, m_row++, 0, 1, 2); }

private:
    QGroupBox* m_group;
    QGridLayout* m_grid;
    int m_row = 0;
};

// A limit of 0 leaves the edit unbounded and without a validator. Otherwise setMaxLength caps
// characters, while the validator, parented to the edit, caps the same number in CP949 bytes.
QLineEdit* Edit(QWidget* parent, const char* name, std::size_t limit = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (limit > 0) {
        edit->setMaxLength(static_cast<int>(limit));
        edit->setValidator(new CCp949LimitValidator(limit, edit));
    }
    return edit;
}

// A stored string in its edit: shown as far as the edit's limit allows.
void Put(QLineEdit* edit, const std::string& cp949)
{
    // Only edits with the CP949 validator are cut, to maxLength bytes, so a stored value longer
    // than the limit shows its allowed prefix. Edits without one show the whole string.
    const auto* limit = dynamic_cast<const CCp949LimitValidator*>(edit->validator());
    const std::string shown = limit != nullptr ? CCp949LimitValidator::Cut(cp949, static_cast<std::size_t>(edit->maxLength())) : cp949;
    edit->setText(QString::fromStdString(CCp949::ToUtf8(shown)));
}

QComboBox* List(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    for (const char* item : items)
        list->addItem(Shown(item));
    return list;
}

// The stored position selects its item; one outside the list selects none.
void Select(QComboBox* list, std::int32_t position)
{
    // For example, a stored 5 in a list of four items selects index -1, and the next Save writes
    // -1 back for that list.
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

std::int32_t Number(std::int64_t value)
{
    // Clamps rather than truncates, so a typed 3000000000 becomes 2147483647 instead of wrapping
    // to a negative port.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

void WriteString(const char* name, const std::string& cp949) { CConfigStore::WriteProfileString("CONFIG", name, cp949); }
void WriteNumber(const char* name, std::int32_t value) { CConfigStore::WriteProfileInt("CONFIG", name, value); }

// A text argument for the engine: zero-filled beyond the text, so a field read at its
// width never reads past the buffer.
struct STextArgument {
    // At most 1024 bytes are copied and the last byte stays zero; longer text is cut.
    explicit STextArgument(const std::string& text) { std::memcpy(bytes, text.data(), std::min(text.size(), sizeof(bytes) - 1)); }
    char bytes[1025] = {};
};

} // namespace

CSettingsDialog::CSettingsDialog(const CEngineCalls& calls, CMessagePresenter& presenter, const CClock& clock,
                                 QWidget* parent)
    : QDialog(parent), m_calls(calls), m_presenter(presenter), m_clock(clock)
{
    setWindowTitle(Shown(CAgentTexts::kSettingsTitle));
    // A title bar without a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    BuildLayout();
    // Load runs after BuildLayout because it fills the widgets that BuildLayout creates.
    Load();
}

CSettingsDialog::~CSettingsDialog() = default;

void CSettingsDialog::BuildLayout()
{
    auto* left = new QVBoxLayout;
    left->addWidget(BuildServerGroup());
    left->addWidget(BuildPortGroup());
    left->addWidget(BuildTerminalGroup());
    left->addWidget(BuildDownloadGroup());
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(BuildPadGroup());
    right->addWidget(BuildTouchGroup());
    right->addWidget(BuildOtherGroup());
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(BuildButtons());
    all->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* CSettingsDialog::BuildServerGroup()
{
    CRows rows(this, "접속서버");
    // Both edits start disabled. Each check box toggles its edit only through ToggleUnlock, which
    // asks for confirmation first.
    m_ipUnlock = new QCheckBox(QStringLiteral("IP"), rows.Group());
    m_ip = Edit(rows.Group(), "IP");
    m_portUnlock = new QCheckBox(QStringLiteral("PORT"), rows.Group());
    m_port = Edit(rows.Group(), "NETPORT");
    // The selected index is stored as LNETPORT and the item text as SLNETPORT.
    m_localPort = List(rows.Group(), "LNETPORT", {"01", "02", "03", "04"});
    rows.Add(m_ipUnlock, m_ip);
    rows.Add(m_portUnlock, m_port);
    rows.Add("로컬포트", m_localPort);
    m_ip->setEnabled(false);
    m_port->setEnabled(false);
    connect(m_ipUnlock, &QCheckBox::clicked, this, [this] { ToggleUnlock(EUnlock::Ip); });
    connect(m_portUnlock, &QCheckBox::clicked, this, [this] { ToggleUnlock(EUnlock::Port); });
    return rows.Group();
}

QWidget* CSettingsDialog::BuildPortGroup()
{
    CRows rows(this, "포트설정");
    const auto portList = [&rows](const char* name) {
        auto* list = new CPortListBox(rows.Group());
        list->setObjectName(QLatin1String(name));
        list->setMinimumContentsLength(6);
        return list;
    };
    m_readerPort = portList("PORT1");
    m_padPort = portList("PORT2");
    // Though hidden, the printer list is still refilled by Load and saved as PRINTPORT and
    // SPRINTPORT.
    m_printerPort = portList("PRINTPORT");
    m_printerLabel = new QLabel(Shown("프린트"), rows.Group());
    rows.Add("카드리더기", m_readerPort);
    rows.Add("서명패드", m_padPort);
    rows.Add(m_printerLabel, m_printerPort);
    // The printer port is kept but not offered.
    for (QWidget* hidden : {static_cast<QWidget*>(m_printerLabel), static_cast<QWidget*>(m_printerPort)}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    return rows.Group();
}

QWidget* CSettingsDialog::BuildTerminalGroup()
{
    CRows rows(this, "POS설정");
    m_termIdUnlock = new QCheckBox(QStringLiteral("TID"), rows.Group());
    // The TID edit takes 10 CP949 bytes and starts locked like the server fields.
    m_termId = Edit(rows.Group(), "TERMID", kTermIdLimit);
    m_termId->setEnabled(false);
    rows.Add(m_termIdUnlock, m_termId);
    connect(m_termIdUnlock, &QCheckBox::clicked, this, [this] { ToggleUnlock(EUnlock::TermId); });
    return rows.Group();
}

QWidget* CSettingsDialog::BuildDownloadGroup()
{
    CRows rows(this, "다운로드");
    m_version = Edit(rows.Group(), "version", kVersionLimit);
    m_serial = Edit(rows.Group(), "serial", kSerialLimit);
    m_business = Edit(rows.Group(), "business", kBusinessLimit);
    m_downloadButton = new QPushButton(Shown("등록 다운로드"), rows.Group());
    rows.Add("버전", m_version);
    rows.Add("시리얼", m_serial);
    rows.Add("사업자", m_business);
    rows.AddAcross(m_downloadButton);
    connect(m_downloadButton, &QPushButton::clicked, this, [this] { RunRegistrationDownload(); });
    // The download fields start disabled; only a confirmed TID unlock enables them.
    SetDownloadFieldsEnabled(false);
    return rows.Group();
}

QWidget* CSettingsDialog::BuildPadGroup()
{
    CRows rows(this, "멀티패드설정");
    // As with the touch and dual-monitor lists, the item index is saved as a number and the item
    // text under the S-prefixed name.
    m_multiPad = List(rows.Group(), "ICPADYN", {"사용안함", "사용"});
    rows.Add("사용유무", m_multiPad);
    return rows.Group();
}

QWidget* CSettingsDialog::BuildTouchGroup()
{
    CRows rows(this, "터치서명설정");
    m_touchSign = List(rows.Group(), "TOUCHSIGN", {"사용안함", "사용"});
    m_dualMonitor = List(rows.Group(), "DUALMONITOR", {"사용안함", "사용"});
    m_xPoint = Edit(rows.Group(), "XPOINT", kPixelsLimit);
    m_yPoint = Edit(rows.Group(), "YPOINT", kPixelsLimit);
    rows.Add("사용유무", m_touchSign);
    rows.Add("듀얼모니터", m_dualMonitor);
    rows.Add("해상도", {m_xPoint, new QLabel(QStringLiteral("x"), rows.Group()), m_yPoint});
    return rows.Group();
}

QWidget* CSettingsDialog::BuildOtherGroup()
{
    CRows rows(this, "기타설정");
    // Popup and auto-sign take two bytes each. NOCVM takes one, a single digit of ten-thousand-won
    // units.
    m_popup = Edit(rows.Group(), "POPUP", kSecondsLimit);
    m_autoSign = Edit(rows.Group(), "AUTOSIGN", kSecondsLimit);
    m_noCvm = Edit(rows.Group(), "NOCVM", kNoSignatureLimit);
    m_noCvm->setAlignment(Qt::AlignRight);
    rows.Add("팝업대기시간", m_popup);
    rows.Add("서명전송시간", m_autoSign);
    rows.Add("무서명 금액", {m_noCvm, new QLabel(Shown("만원"), rows.Group())});
    return rows.Group();
}

QWidget* CSettingsDialog::BuildButtons()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto button = [row, layout](const char* text, auto action) {
        auto* b = new QPushButton(Shown(text), row);
        layout->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, row, action);
    };
    // Codes 2, 3, 4 and 0 reach the caller through ActionCode, and code 1 is set by the
    // registration download. The inquiry button opens its window without closing this dialog.
    button("키갱신", [this] { CloseWithAction(2); });
    button("무결성검증", [this] { CloseWithAction(3); });
    button("검증조회", [this] { CInquiryCommand(m_calls, m_presenter, m_clock).Open(this); });
    button("카드리더기 업그레이드", [this] { CloseWithAction(4); });
    layout->addStretch();
    button("OK", [this] { CloseWithAction(0); });
    // No button is the default: Enter presses none of them.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    return row;
}

void CSettingsDialog::Load()
{
    const auto text = [](const char* name) { return CConfigStore::ReadProfileString("CONFIG", name); };
    const auto number = [](const char* name) { return CConfigStore::ReadProfileInt("CONFIG", name); };
    // The port lists are refilled before Select, so stored positions index the lists as they are
    // now.
    for (CPortListBox* list : {m_readerPort, m_padPort, m_printerPort})
        list->Refill();
    Put(m_ip, text("IP"));
    Put(m_termId, text("TERMID"));
    Put(m_autoSign, text("AUTOSIGN"));
    Put(m_popup, text("POPUP"));
    Put(m_xPoint, text("XPOINT"));
    Put(m_yPoint, text("YPOINT"));
    Put(m_noCvm, text("NOCVM"));
    // The port edit shows NETPORT's number rather than the SNETPORT text, and it has no byte
    // limit.
    m_port->setText(QString::number(number("NETPORT")));
    Select(m_readerPort, number("PORT1"));
    Select(m_padPort, number("PORT2"));
    Select(m_printerPort, number("PRINTPORT"));
    Select(m_multiPad, number("ICPADYN"));
    Select(m_touchSign, number("TOUCHSIGN"));
    Select(m_dualMonitor, number("DUALMONITOR"));
    Select(m_localPort, number("LNETPORT"));
}

std::string CSettingsDialog::Cp949Text(const QLineEdit* edit) const { return CCp949::FromUtf8(edit->text().toStdString()); }
std::string CSettingsDialog::Cp949Text(const QComboBox* list) const { return CCp949::FromUtf8(list->currentText().toStdString()); }

void CSettingsDialog::Show(const char* utf8)
{
    m_presenter.Show(CCp949::FromUtf8(utf8), CCp949::FromUtf8(CAgentTexts::kCaption));
}

void CSettingsDialog::Save()
{
    // All three numbers are parsed from the edits before any write.
    const std::int32_t hostPort = Number(CConfigConversions::Decimal(Cp949Text(m_port)));
    const std::int64_t noSignatureAmount = CConfigConversions::Decimal(Cp949Text(m_noCvm)) * kWonPerUnit;
    const std::int64_t popupSeconds = CConfigConversions::Decimal(Cp949Text(m_popup));

    // This compares against the stored LNETPORT before the write below replaces it, so the restart
    // notice appears only when the selection changed.
    if (CConfigStore::ReadProfileInt("CONFIG", "LNETPORT") != m_localPort->currentIndex())
        Show(CAgentTexts::kLocalPortRestart);

    WriteNumber("NETPORT", hostPort);
    WriteNumber("PORT1", m_readerPort->currentIndex());
    WriteNumber("PORT2", m_padPort->currentIndex());
    WriteNumber("PRINTPORT", m_printerPort->currentIndex());
    WriteNumber("ICPADYN", m_multiPad->currentIndex());
    WriteNumber("TOUCHSIGN", m_touchSign->currentIndex());
    WriteNumber("DUALMONITOR", m_dualMonitor->currentIndex());
    WriteNumber("LNETPORT", m_localPort->currentIndex());

    // Kept as the one digit of ten-thousands the request server multiplies again.
    std::int64_t noSignatureUnits = noSignatureAmount / kWonPerUnit;
    // For example, "3" gives 30000 and stores "3". A "6" gives 60000, shows the warning and stores
    // "0".
    if (noSignatureAmount > kNoSignatureCeiling) {
        Show(CAgentTexts::kNoSignatureTooHigh);
        noSignatureUnits = 0;
    }
    WriteString("NOCVM", std::to_string(noSignatureUnits));

    WriteString("IP", Cp949Text(m_ip));
    WriteString("TERMID", Cp949Text(m_termId));
    WriteString("SPORT1", Cp949Text(m_readerPort));
    WriteString("SPORT2", Cp949Text(m_padPort));
    WriteString("SPRINTPORT", Cp949Text(m_printerPort));
    WriteString("SNETPORT", Cp949Text(m_port));
    WriteString("SICPADYN", Cp949Text(m_multiPad));
    WriteString("STOUCHSIGN", Cp949Text(m_touchSign));
    WriteString("SDUALMONITOR", Cp949Text(m_dualMonitor));
    WriteString("AUTOSIGN", Cp949Text(m_autoSign));

    std::string popup = Cp949Text(m_popup);
    // For example, "5" seconds shows the notice and stores "10". A value of 10 or more is stored
    // as typed.
    if (popupSeconds < kPopupFloor) {
        Show(CAgentTexts::kPopupTooShort);
        popup = kPopupFloorText;
    }
    WriteString("POPUP", popup);

    WriteString("XPOINT", Cp949Text(m_xPoint));
    WriteString("YPOINT", Cp949Text(m_yPoint));
    WriteString("SLNETPORT", Cp949Text(m_localPort));
}

void CSettingsDialog::ToggleUnlock(EUnlock which)
{
    struct SField {
        QCheckBox* box;
        QLineEdit* edit;
        const char* warning;
    };
    // Picks the check box, edit and warning for the field named by `which`; anything other than Ip
    // or Port means TermId.
    const SField field = which == EUnlock::Ip     ? SField{m_ipUnlock, m_ip, CAgentTexts::kUnlockIpWarning}
                         : which == EUnlock::Port ? SField{m_portUnlock, m_port, CAgentTexts::kUnlockPortWarning}
                                                  : SField{m_termIdUnlock, m_termId, CAgentTexts::kUnlockTidWarning};
    // An enabled edit means the field is unlocked. Clicking again writes that one field at once
    // and locks it again. The port is written only as the NETPORT number here, not as SNETPORT.
    if (field.edit->isEnabled()) {
        if (which == EUnlock::Ip)
            WriteString("IP", Cp949Text(m_ip));
        else if (which == EUnlock::Port)
            WriteNumber("NETPORT", Number(CConfigConversions::Decimal(Cp949Text(m_port))));
        else
            WriteString("TERMID", Cp949Text(m_termId));
        field.edit->setEnabled(false);
        // Relocking the TID also locks the download fields that its unlock opened.
        if (which == EUnlock::TermId)
            SetDownloadFieldsEnabled(false);
        field.box->setChecked(false);
        return;
    }
    // Any answer other than kCancel counts as confirmation.
    const bool confirmed =
        m_presenter.Show(CCp949::FromUtf8(field.warning), CCp949::FromUtf8(CAgentTexts::kCaption)) != CMessagePresenter::kCancel;
    // The tick follows the field: a cancelled warning leaves both locked.
    field.box->setChecked(confirmed);
    if (!confirmed)
        return;
    field.edit->setEnabled(true);
    if (which == EUnlock::TermId)
        SetDownloadFieldsEnabled(true);
}

void CSettingsDialog::SetDownloadFieldsEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(m_version), static_cast<QWidget*>(m_serial),
                       static_cast<QWidget*>(m_business), static_cast<QWidget*>(m_downloadButton)})
        w->setEnabled(enabled);
}

// Save runs before done, so every closing button saves the whole form. done makes exec return once
// the current slot finishes.
void CSettingsDialog::CloseWithAction(int actionCode)
{
    m_actionCode = actionCode;
    Save();
    done(QDialog::Accepted);
}

void CSettingsDialog::RunRegistrationDownload()
{
    // Closing first saves the form and records action 1. The edits are still readable afterwards,
    // so the engine call below uses what was just saved.
    CloseWithAction(1);
    const STextArgument ip(Cp949Text(m_ip));
    const STextArgument termId(Cp949Text(m_termId));
    const STextArgument version(Cp949Text(m_version));
    const STextArgument serial(Cp949Text(m_serial));
    const STextArgument business(Cp949Text(m_business));
    const std::int32_t hostPort = Number(CConfigConversions::Decimal(Cp949Text(m_port)));
    // The record is prepared before the call fills it. ran is set only after the call, so the
    // caller can tell a download that ran from one never started.
    m_download.Prepare();
    m_download.result = m_calls.downLoadRequest(m_download.record, ip.bytes, hostPort, termId.bytes, kMerchantData,
                                                version.bytes, serial.bytes, business.bytes);
    m_download.ran = true;
}

void CSettingsDialog::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Escape are consumed, so they neither press a button nor reject the dialog.
    // Every other key takes QDialog's usual path.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CSettingsDialog::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when the system asks to close it; only the buttons
    // end the dialog.
    event->ignore();
}
