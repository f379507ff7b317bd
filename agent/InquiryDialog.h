#pragma once
#include <QDialog>

#include <string>

class CClock;
class QLineEdit;

// The verification inquiry "검증조회": one date edit, digits only and at most eight,
// opened with today's local date, with OK and Cancel.
class CInquiryDialog final : public QDialog {
public:
    explicit CInquiryDialog(const CClock& clock, QWidget* parent = nullptr);

    // The edit's text (ASCII digits).
    std::string Day() const;

private:
    QLineEdit* m_day = nullptr;
};
