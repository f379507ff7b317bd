#pragma once
#include "agent/EngineCalls.h"
#include "agent/TradeOutcome.h"
#include "agent/TradeSettings.h"

#include <QDialog>

#include <string>

class CMessagePresenter;
class QComboBox;
class QLineEdit;

// The manual trade dialog "거래": an IC credit approval or cancellation ("신용") or a cash
// receipt issue or cancellation ("현금") run from the PC, and the reader's card lock and
// release. It reads its settings when it opens and starts from the initial values. A
// trade button checks the inputs (a refused input keeps the dialog open with its
// message), calls the engine, releases the card and closes with OK; Outcome() then holds
// the result for the caller. "닫기" closes it as cancelled; Enter and Esc do nothing.
//
// Controls are named for scripted use: edits "amount", "serviceCharge", "tax", "taxFree",
// "orgAuNo", "orgDate", "installment"; lists "purpose", "method", "cancelReason".
class CTradeDialog final : public QDialog {
public:
    // The items of the three lists, in order, with the one-character code the engine gets
    // for each; the first item is preselected.
    struct SListItem {
        const char* text;
        const char* code;
    };
    static constexpr SListItem kPurposes[] = {
        {"사용안함", "0"}, {"개인", "1"}, {"법인", "2"}, {"자진발급", "3"}, {"원청징수", "4"}};
    static constexpr SListItem kMethods[] = {{"카드결재", "S"}, {"번호입력", "K"}};
    static constexpr SListItem kReasons[] = {{"사용안함", "0"}, {"거래취소", "1"}, {"오류발급", "2"}, {"기타", "3"}};

    CTradeDialog(const CEngineCalls& calls, CMessagePresenter& presenter, QWidget* parent = nullptr);
    ~CTradeDialog() override;

    // The trade's result and record once the dialog closed with OK.
    STradeOutcome& Outcome() { return m_outcome; }

private:
    struct SInputs;

    QWidget* BuildCommonGroup();
    QWidget* BuildApprovalGroup();
    QWidget* BuildCashGroup();
    QWidget* BuildButtons();

    void ReadInputs(SInputs& in) const;
    void Credit();
    void Cash();
    // After the engine returned: the card released, the inputs kept for the receipt,
    // the dialog closed with OK.
    void Finish(const SInputs& in);
    void Show(const char* utf8);

    const CEngineCalls& m_calls;
    CMessagePresenter& m_presenter;
    CTradeSettings m_settings;
    STradeOutcome m_outcome;

    QLineEdit* m_amount = nullptr;
    QLineEdit* m_serviceCharge = nullptr;
    QLineEdit* m_tax = nullptr;
    QLineEdit* m_taxFree = nullptr;
    QLineEdit* m_orgAuNo = nullptr;
    QLineEdit* m_orgDate = nullptr;
    QLineEdit* m_installment = nullptr;
    QComboBox* m_purpose = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_cancelReason = nullptr;
};
