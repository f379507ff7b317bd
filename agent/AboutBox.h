#pragma once
#include <QDialog>

class QIcon;

// The about box "정보": the program's icon, "RivarUVEro 버전 1.0.0.9" and OK.
class CAboutBox final : public QDialog {
public:
    explicit CAboutBox(const QIcon& icon, QWidget* parent = nullptr);
};
