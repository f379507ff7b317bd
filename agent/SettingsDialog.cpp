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

constexpr std::int64_t kWonPerUnit = 10000;
constexpr std::int64_t kNoSignatureCeiling = 50000;
constexpr std::int64_t kPopupFloor = 10;
constexpr const char* kPopupFloorText = "10";
constexpr const char* kMerchantData = "RIVARUVERO";

QString Shown(const char* utf8) { return QString::fromUtf8(utf8); }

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
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

std::int32_t Number(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

void WriteString(const char* name, const std::string& cp949) { CConfigStore::WriteProfileString("CONFIG", name, cp949); }
void WriteNumber(const char* name, std::int32_t value) { CConfigStore::WriteProfileInt("CONFIG", name, value); }

// A text argument for the engine: zero-filled beyond the text, so a field read at its
// width never reads past the buffer.
struct STextArgument {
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
    auto* group = new QGroupBox(Shown("접속서버"), this);
    auto* grid = new QGridLayout(group);
    m_ipUnlock = new QCheckBox(QStringLiteral("IP"), group);
    m_ip = Edit(group, "IP");
    m_portUnlock = new QCheckBox(QStringLiteral("PORT"), group);
    m_port = Edit(group, "NETPORT");
    m_localPort = List(group, "LNETPORT", {"01", "02", "03", "04"});
    grid->addWidget(m_ipUnlock, 0, 0);
    grid->addWidget(m_ip, 0, 1);
    grid->addWidget(m_portUnlock, 1, 0);
    grid->addWidget(m_port, 1, 1);
    grid->addWidget(new QLabel(Shown("로컬포트"), group), 2, 0);
    grid->addWidget(m_localPort, 2, 1);
    m_ip->setEnabled(false);
    m_port->setEnabled(false);
    connect(m_ipUnlock, &QCheckBox::clicked, this, [this] { ToggleUnlock(EUnlock::Ip); });
    connect(m_portUnlock, &QCheckBox::clicked, this, [this] { ToggleUnlock(EUnlock::Port); });
    return group;
}

QWidget* CSettingsDialog::BuildPortGroup()
{
    auto* group = new QGroupBox(Shown("포트설정"), this);
    auto* grid = new QGridLayout(group);
    const auto portList = [group](const char* name) {
        auto* list = new CPortListBox(group);
        list->setObjectName(QLatin1String(name));
        list->setMinimumContentsLength(6);
        return list;
    };
    m_readerPort = portList("PORT1");
    m_padPort = portList("PORT2");
    m_printerPort = portList("PRINTPORT");
    m_printerLabel = new QLabel(Shown("프린트"), group);
    grid->addWidget(new QLabel(Shown("카드리더기"), group), 0, 0);
    grid->addWidget(m_readerPort, 0, 1);
    grid->addWidget(new QLabel(Shown("서명패드"), group), 1, 0);
    grid->addWidget(m_padPort, 1, 1);
    grid->addWidget(m_printerLabel, 2, 0);
    grid->addWidget(m_printerPort, 2, 1);
    // The printer port is kept but not offered.
    for (QWidget* hidden : {static_cast<QWidget*>(m_printerLabel), static_cast<QWidget*>(m_printerPort)}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    return group;
}

QWidget* CSettingsDialog::BuildTerminalGroup()
{
    auto* group = new QGroupBox(Shown("POS설정"), this);
    auto* grid = new QGridLayout(group);
    m_termIdUnlock = new QCheckBox(QStringLiteral("TID"), group);
    m_termId = Edit(group, "TERMID", kTermIdLimit);
    m_termId->setEnabled(false);
    grid->addWidget(m_termIdUnlock, 0, 0);
    grid->addWidget(m_termId, 0, 1);
    connect(m_termIdUnlock, &QCheckBox::clicked, this, [this] { ToggleUnlock(EUnlock::TermId); });
    return group;
}

QWidget* CSettingsDialog::BuildDownloadGroup()
{
    auto* group = new QGroupBox(Shown("다운로드"), this);
    auto* grid = new QGridLayout(group);
    m_version = Edit(group, "version", kVersionLimit);
    m_serial = Edit(group, "serial", kSerialLimit);
    m_business = Edit(group, "business", kBusinessLimit);
    m_downloadButton = new QPushButton(Shown("등록 다운로드"), group);
    grid->addWidget(new QLabel(Shown("버전"), group), 0, 0);
    grid->addWidget(m_version, 0, 1);
    grid->addWidget(new QLabel(Shown("시리얼"), group), 1, 0);
    grid->addWidget(m_serial, 1, 1);
    grid->addWidget(new QLabel(Shown("사업자"), group), 2, 0);
    grid->addWidget(m_business, 2, 1);
    grid->addWidget(m_downloadButton, 3, 0, 1, 2);
    connect(m_downloadButton, &QPushButton::clicked, this, [this] { RunRegistrationDownload(); });
    SetDownloadFieldsEnabled(false);
    return group;
}

QWidget* CSettingsDialog::BuildPadGroup()
{
    auto* group = new QGroupBox(Shown("멀티패드설정"), this);
    auto* grid = new QGridLayout(group);
    m_multiPad = List(group, "ICPADYN", {"사용안함", "사용"});
    grid->addWidget(new QLabel(Shown("사용유무"), group), 0, 0);
    grid->addWidget(m_multiPad, 0, 1);
    return group;
}

QWidget* CSettingsDialog::BuildTouchGroup()
{
    auto* group = new QGroupBox(Shown("터치서명설정"), this);
    auto* grid = new QGridLayout(group);
    m_touchSign = List(group, "TOUCHSIGN", {"사용안함", "사용"});
    m_dualMonitor = List(group, "DUALMONITOR", {"사용안함", "사용"});
    m_xPoint = Edit(group, "XPOINT", kPixelsLimit);
    m_yPoint = Edit(group, "YPOINT", kPixelsLimit);
    auto* resolution = new QHBoxLayout;
    resolution->addWidget(m_xPoint);
    resolution->addWidget(new QLabel(QStringLiteral("x"), group));
    resolution->addWidget(m_yPoint);
    grid->addWidget(new QLabel(Shown("사용유무"), group), 0, 0);
    grid->addWidget(m_touchSign, 0, 1);
    grid->addWidget(new QLabel(Shown("듀얼모니터"), group), 1, 0);
    grid->addWidget(m_dualMonitor, 1, 1);
    grid->addWidget(new QLabel(Shown("해상도"), group), 2, 0);
    grid->addLayout(resolution, 2, 1);
    return group;
}

QWidget* CSettingsDialog::BuildOtherGroup()
{
    auto* group = new QGroupBox(Shown("기타설정"), this);
    auto* grid = new QGridLayout(group);
    m_popup = Edit(group, "POPUP", kSecondsLimit);
    m_autoSign = Edit(group, "AUTOSIGN", kSecondsLimit);
    m_noCvm = Edit(group, "NOCVM", kNoSignatureLimit);
    m_noCvm->setAlignment(Qt::AlignRight);
    grid->addWidget(new QLabel(Shown("팝업대기시간"), group), 0, 0);
    grid->addWidget(m_popup, 0, 1);
    grid->addWidget(new QLabel(Shown("서명전송시간"), group), 1, 0);
    grid->addWidget(m_autoSign, 1, 1);
    grid->addWidget(new QLabel(Shown("무서명 금액"), group), 2, 0);
    grid->addWidget(m_noCvm, 2, 1);
    grid->addWidget(new QLabel(Shown("만원"), group), 2, 2);
    return group;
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
    for (CPortListBox* list : {m_readerPort, m_padPort, m_printerPort})
        list->Refill();
    Put(m_ip, text("IP"));
    Put(m_termId, text("TERMID"));
    Put(m_autoSign, text("AUTOSIGN"));
    Put(m_popup, text("POPUP"));
    Put(m_xPoint, text("XPOINT"));
    Put(m_yPoint, text("YPOINT"));
    Put(m_noCvm, text("NOCVM"));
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
    const std::int32_t hostPort = Number(CConfigConversions::Decimal(Cp949Text(m_port)));
    const std::int64_t noSignatureAmount = CConfigConversions::Decimal(Cp949Text(m_noCvm)) * kWonPerUnit;
    const std::int64_t popupSeconds = CConfigConversions::Decimal(Cp949Text(m_popup));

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
    const SField field = which == EUnlock::Ip     ? SField{m_ipUnlock, m_ip, CAgentTexts::kUnlockIpWarning}
                         : which == EUnlock::Port ? SField{m_portUnlock, m_port, CAgentTexts::kUnlockPortWarning}
                                                  : SField{m_termIdUnlock, m_termId, CAgentTexts::kUnlockTidWarning};
    if (field.edit->isEnabled()) {
        if (which == EUnlock::Ip)
            WriteString("IP", Cp949Text(m_ip));
        else if (which == EUnlock::Port)
            WriteNumber("NETPORT", Number(CConfigConversions::Decimal(Cp949Text(m_port))));
        else
            WriteString("TERMID", Cp949Text(m_termId));
        field.edit->setEnabled(false);
        if (which == EUnlock::TermId)
            SetDownloadFieldsEnabled(false);
        field.box->setChecked(false);
        return;
    }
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

void CSettingsDialog::CloseWithAction(int actionCode)
{
    m_actionCode = actionCode;
    Save();
    done(QDialog::Accepted);
}

void CSettingsDialog::RunRegistrationDownload()
{
    CloseWithAction(1);
    const STextArgument ip(Cp949Text(m_ip));
    const STextArgument termId(Cp949Text(m_termId));
    const STextArgument version(Cp949Text(m_version));
    const STextArgument serial(Cp949Text(m_serial));
    const STextArgument business(Cp949Text(m_business));
    const std::int32_t hostPort = Number(CConfigConversions::Decimal(Cp949Text(m_port)));
    m_download.Prepare();
    m_download.result = m_calls.downLoadRequest(m_download.record, ip.bytes, hostPort, termId.bytes, kMerchantData,
                                                version.bytes, serial.bytes, business.bytes);
    m_download.ran = true;
}

void CSettingsDialog::keyPressEvent(QKeyEvent* event)
{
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
    event->ignore();
}
