/*
 * Builds a fixed-size about dialog with the given icon scaled to 48 pixels beside the about text.
 * Below them is a default OK button that accepts the dialog. All texts come from CShellTexts as
 * UTF-8.
 */
#include "agent/AboutBox.h"

#include "agent/ShellTexts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 48;
}  // namespace

CAboutBox::CAboutBox(const QIcon& icon, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(CShellTexts::kAboutTitle));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(kIconSize, kIconSize));
    row->addWidget(picture);
    row->addSpacing(12);
    row->addWidget(new QLabel(QString::fromUtf8(CShellTexts::kAboutText), this), 1);
    layout->addLayout(row);
    auto* ok = new QPushButton(QString::fromUtf8(CShellTexts::kOk), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // Fixed size makes the dialog take its layout's size hint and refuse resizing.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
