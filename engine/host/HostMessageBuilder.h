#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Builds every host request from its field table (CHostMessageLayouts) and turns a
// sent approval request into its automatic cancel. Stateless apart from the clock
// (CTimeStamp's local time unless a test gives its own).
//
// All inputs are views of caller-owned bytes (not necessarily terminated): a text
// value ends at its first zero byte or at the end of the view, and is cut to its
// field's width; a raw value is copied byte for byte, as far as the view reaches
// (a short view leaves the rest of the field blank, nothing is read past it).
//
// Every Build* fills the first <length> bytes of `out` with blanks, writes the
// message and returns 0; it returns -1 and writes nothing when `size` is below the
// message length (CHostMessageLayouts::k*RequestLength).
class CHostMessageBuilder {
public:
    // Returns the 14-character "%Y%m%d%H%M%S" local time written into TrdDate.
    using TDateSource = std::function<std::string()>;

    CHostMessageBuilder();  // local clock
    explicit CHostMessageBuilder(TDateSource dateSource);

    // Header values given by the caller. tradeType is upper-cased and right-aligned.
    struct SHeader {
        std::string_view tradeType;
        std::string_view termId;   // right-aligned 10
        std::string_view mchData;  // left-aligned 20
    };

    // Terminal download, "DN" (101 bytes).
    struct SDownload {
        SHeader header;            // tradeType "T1"
        std::string_view downField1;  // raw 5
        std::string_view downField2;  // 20
        std::string_view downField3;  // 10
    };

    // Approval, "TF" (2305 bytes): "F1", "F2", "H3", "H4", "P1" or "FC".
    struct SApproval {
        SHeader header;
        std::string_view certNo;        // card block 1, 32
        std::string_view cardNo;        // card number text; first 6 bytes sent
        std::string_view keySn;         // card block 3, 20 hexadecimal digits
        std::string_view encData;       // card block 4 as hexadecimal text, 96
        std::string_view entryMode;     // first character, upper-cased
        std::string_view installment;   // zero-filled 2
        std::string_view amount;        // zero-filled 12
        std::string_view serviceCharge; // zero-filled 9
        std::string_view tax;           // zero-filled 9
        std::string_view taxFree;       // zero-filled 9
        std::string_view pinBlock;      // card block 10, raw 16
        std::string_view orgAuNo;       // 12, cancellations
        std::string_view orgTradeDate;  // 8, cancellations
        std::string_view signFlag;      // "1" signature follows, "0"/"2" none
        std::string_view signKey;       // card block 9, raw 16 (flag "1" only)
        std::string_view signLength;    // decimal text, at most 4 characters
        std::string_view signData;      // signature record; first signLength bytes (at most 1086)
        std::string_view optionFlagA;   // "2" sends block A
        std::string_view optionA1, optionA2, optionA3;  // raw 8, 12, 37
        std::string_view optionFlagB;   // not blank: sends block B
        std::string_view optionB1, optionB2;            // raw 10, 7
        std::string_view optionFlagC;   // not blank: sends block C
        std::string_view optionC1, optionC2, optionC3;  // raw 6, 1, 8
        std::string_view emvData;       // card block 5 as hexadecimal text, at most 408 ("F1"/"F2")
        std::string_view cardResult;    // raw 2 ("F1"/"F2")
        std::string_view cashReceiptOption;  // first character ("H3"/"H4")
        std::string_view extra1;        // first character ("H3"/"H4")
        std::string_view extra2;        // raw 2 ("P1")
        std::string_view extra3;        // raw 2 ("P1")
        std::string_view extra4;        // left-aligned 2
    };

    // Cash IC, "TF" (365 bytes): "F8" preliminary inquiry, "F3" to "F7" trades.
    struct SCash {
        SHeader header;
        std::string_view cardField;     // 30
        std::string_view amount;        // zero-filled 12
        std::string_view serviceCharge; // zero-filled 9
        std::string_view tax;           // zero-filled 9
        std::string_view taxFree;       // zero-filled 9
        std::string_view cashCode;      // zero-filled 4 ("0000")
        std::string_view encData;       // 151
        std::string_view cashOption1;   // zero-filled 2
        std::string_view cashOption2;   // 1
        std::string_view orgTradeDate;  // 8
        std::string_view orgTradeNo;    // 13
    };

    // Key renewal, "TF" (404 bytes), tradeType "F9".
    struct SKeyRenewal {
        SHeader header;
        std::string_view certNo;          // 32
        std::string_view keyRenewalData;  // 256 hexadecimal characters
    };

    // TMS (firmware information), "TF" (418 bytes), tradeType "T2".
    struct STms {
        SHeader header;
        std::string_view certNo;        // 32
        std::string_view updateBlock1;  // 10
        std::string_view updateValue;   // 4
        std::string_view updateData;    // 256 hexadecimal characters
        std::string_view updateBlock2;  // 10
    };

    // Cheque inquiry, "HK"/"C1" (175 bytes); the trade type is fixed.
    struct SCheque {
        std::string_view termId;
        std::string_view mchData;
        std::string_view field1;  // raw 1: its first byte, whatever it is
        std::string_view field2;  // 8; "07", "11" or "16" at its start sends field7
        std::string_view field3;  // 6
        std::string_view field4;  // 2
        std::string_view field5;  // 8, amount, zero-filled
        std::string_view field6;  // 6
        std::string_view field7;  // 14
    };

    int BuildDownload(char* out, std::size_t size, const SDownload& in) const;
    int BuildApproval(char* out, std::size_t size, const SApproval& in) const;
    int BuildCash(char* out, std::size_t size, const SCash& in) const;
    int BuildKeyRenewal(char* out, std::size_t size, const SKeyRenewal& in) const;
    int BuildTms(char* out, std::size_t size, const STms& in) const;
    int BuildCheque(char* out, std::size_t size, const SCheque& in) const;

    // Turns a copy of the approval request that was sent (2305 bytes) into its
    // automatic cancel, in place, using the approval response (any length; missing
    // response fields read as blank). "F1" becomes "F2", "H3" becomes "H4", the
    // cancelled trade's approval number and date come from the response, the amount
    // takes in service charge and tax, reason "1", card data blanked.
    // Returns 0, or -1 (nothing changed) when requestSize is below 2305.
    static int MakeAutoCancel(char* request, std::size_t requestSize, std::string_view response);

private:
    void WriteHeader(char* out, std::size_t size, std::string_view svcType, const SHeader& header) const;

    TDateSource m_dateSource;
};
