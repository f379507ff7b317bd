#pragma once
#include "engine/flows/CardWindows.h"
#include "engine/reader/ReaderLink.h"
#include "engine/reader/ReaderTransactionCommands.h"

#include <atomic>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

class CCustomerDialog;

// The card prompt: while the reader waits for the customer's card, a small window tells
// the customer what to do with it ("카드를 삽입해주세요" and the like, by transaction
// type) and a worker thread waits for the card data. Also the two windowless
// continuations of a cash IC read (after PIN entry, after the account choice) and the
// reset with which the flows make the reader drop a cancelled read.
//
// Every operation opens the reader port, works and closes it again before it returns.
class CCardPromptWindow {
public:
    static constexpr int kPromptBaud = 34800;    // the link runs it at 38400
    static constexpr int kContinueBaud = 38400;
    static constexpr int kResetBaud = 115200;

    CCardPromptWindow();
    ~CCardPromptWindow();
    CCardPromptWindow(const CCardPromptWindow&) = delete;
    CCardPromptWindow& operator=(const CCardPromptWindow&) = delete;

    // Resets the reader, asks for the card and shows the prompt until the card data
    // arrives (0, outputs filled), the customer cancels or "POPUP" seconds pass (-5 after
    // a reset), or Enter ends it (-4).
    EWindowResult ShowCardPrompt(int port, std::string_view type, std::string_view amount, char entryMode, char option,
                       std::string_view readerText, SCardOutputs& out);
    // The cash IC card's next answer after the PIN (its first six bytes are sent) or the
    // chosen account (16 bytes): -1 port, -3 not sent, -4 no final answer within a second.
    EWindowResult ContinueAfterPin(int port, std::string_view type, char entryMode, std::string_view pinAnswer,
                         SCardOutputs& out);
    EWindowResult ContinueAfterAccount(int port, std::string_view type, char entryMode, std::string_view account,
                             SCardOutputs& out);
    // Makes the reader drop what it was doing; nothing to report.
    void ResetReaderAfterCancel(int port);

    // The title and message (CP949) the prompt shows for a transaction type.
    struct SPromptText {
        std::string title;
        std::string message;
    };
    static const SPromptText& PromptText(std::string_view type);

private:
    using FSend = std::function<EReaderResult(CReaderTransactionCommands&)>;
    EWindowResult Continue(int port, std::string_view type, char entryMode, const FSend& send, bool withFields,
                 SCardOutputs& out);
    void WaitForCard(std::stop_token stop, CCustomerDialog& dialog);
    // The outputs of a prompt, as the flows take them, from the reader's data areas.
    static void CopyPromptOutputs(std::string_view type, const CReaderTransactionCommands::SCardData& data,
                                  SCardOutputs& out);

    CReaderLink m_link;
    // One command object for the request and every wait that answers it: a card wait
    // keeps what it has done across the receives that come back empty.
    CReaderTransactionCommands m_reader{m_link};
    CReaderTransactionCommands::SCardData m_data;  // written by the worker while the window is up
    std::atomic<bool> m_success{false};
    std::string m_type;
    char m_entryMode = ' ';
};
