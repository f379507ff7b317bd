#include "engine/windows/SelfCheckViewer.h"

#include "engine/flows/SelfCheckLog.h"
#include "engine/windows/MessagePresenter.h"
#include "engine/windows/WindowApplication.h"
#include "platform/Cp949.h"

#include <QDialog>
#include <QHeaderView>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <cstring>
#include <fstream>
#include <string>

namespace {

struct SColumn {
    const char* title;
    int width;
};
constexpr std::array<SColumn, 6> kColumns = {{
    {"순번", 50}, {"날짜", 90}, {"시간", 80}, {"검증방식", 80}, {"검증결과", 80}, {"메세지", 80},
}};

QString Shown(std::string_view cp949)
{
    return QString::fromStdString(CCp949::ToUtf8(cp949));
}

// The day's history file, matched without regard to case; empty when there is none. A
// day that is not a plain name (a path separator in it) never leaves the history folder.
std::filesystem::path DayFile(std::string_view day)
{
    if (day.find('/') != std::string_view::npos)
        return {};
    const std::filesystem::path file =
        CPrefix::FindCaseInsensitive(CSelfCheckLog::Directory(), CSelfCheckLog::ViewerFileName(day));
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) ? file : std::filesystem::path();
}

// Row r: r in decimal, then the line's "/"-separated fields, as many as there are columns.
void AddRow(QTreeWidget& list, int row, std::string_view line)
{
    auto* item = new QTreeWidgetItem(&list);
    item->setText(0, QString::number(row));
    int column = 1;
    for (std::size_t at = 0; column < static_cast<int>(kColumns.size()); ++column) {
        const std::size_t slash = line.find('/', at);
        item->setText(column, Shown(line.substr(at, slash == std::string_view::npos ? line.npos : slash - at)));
        if (slash == std::string_view::npos)
            break;
        at = slash + 1;
    }
}

// The window: caption "ZEZER", the six-column list filling it; Enter closes it with the
// OK code, Esc and the close box with cancel.
QTreeWidget& AddHistoryList(QDialog& dialog)
{
    dialog.setWindowTitle(QStringLiteral("ZEZER"));
    auto* list = new QTreeWidget(&dialog);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setColumnCount(static_cast<int>(kColumns.size()));
    QStringList titles;
    for (const SColumn& column : kColumns)
        titles << QString::fromUtf8(column.title);
    list->setHeaderLabels(titles);
    list->header()->setStretchLastSection(false); // every column keeps its width
    for (int c = 0; c < static_cast<int>(kColumns.size()); ++c)
        list->setColumnWidth(c, kColumns[static_cast<std::size_t>(c)].width);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    dialog.resize(480, 260);
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        QObject::connect(new QShortcut(key, &dialog), &QShortcut::activated, &dialog, &QDialog::accept);
    return *list;
}

} // namespace

CSelfCheckViewer::CSelfCheckViewer(CMessagePresenter& presenter) : m_presenter(presenter) {}

int CSelfCheckViewer::Show(const char* day)
{
    const std::string_view dayText(day != nullptr ? day : "", day != nullptr ? ::strnlen(day, 8) : 0);
    std::ifstream file;
    if (const std::filesystem::path path = DayFile(dayText); !path.empty())
        file.open(path, std::ios::binary);
    if (!file.is_open()) {
        m_presenter.Show(CCp949::FromUtf8("검증 파일이 없습니다."), CCp949::FromUtf8("ZEZER"));
        return kCancel;
    }
    if (!CWindowApplication::Ensure())
        return kCancel;

    QDialog dialog;
    QTreeWidget& list = AddHistoryList(dialog);
    int row = 0;
    for (std::string line; std::getline(file, line); ++row) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        AddRow(list, row, line);
    }
    file.close();
    return dialog.exec() == QDialog::Accepted ? kOk : kCancel;
}
