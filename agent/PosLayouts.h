#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// The fixed layouts of the POS protocol: one table per request and reply, shared by the
// request server and the POS client. Offsets count from the first byte (the code).
struct CPosField {
    const char* key;   // option name in the POS client
    const char* name;  // field name as the system calls it
    std::size_t offset;
    std::size_t width;
    bool numeric;      // right-aligned, zero-filled when a client builds it
};

struct CPosLayout {
    const char* title;
    std::size_t size;
    std::span<const CPosField> fields;

    const CPosField* Find(std::string_view key) const;
};

class CPosLayouts {
public:
    enum class Kind { None, Card, Approval, CashIC, Cheque, Download };

    static Kind KindOf(std::string_view code);

    static const CPosLayout& ApprovalRequest();   // "F1" "F2" "H3" "H4", 105 bytes
    static const CPosLayout& CashICRequest();     // "F3".."F7", 84 bytes
    static const CPosLayout& ChequeRequest();     // "CB", 67 bytes
    static const CPosLayout& DownloadRequest();   // "T1", 67 bytes
    static const CPosLayout& CardRequest();       // "C1" "C2" "C3", the code only

    static const CPosLayout& ApprovalReply();     // 432 bytes
    static const CPosLayout& CashICReply();       // 308 bytes
    static const CPosLayout& ChequeReply();       // 126 bytes
    static const CPosLayout& DownloadReply();     // 266 bytes
    static const CPosLayout& CardReply();         // 2 bytes

    // The layouts of a request code, or nullptr for a code outside the protocol.
    static const CPosLayout* RequestFor(std::string_view code);
    static const CPosLayout* ReplyFor(std::string_view code);

    // Copies a field of `record` (of `size` bytes) up to its width or an earlier zero byte.
    static std::string Read(const char* record, std::size_t size, const CPosField& field);
};
