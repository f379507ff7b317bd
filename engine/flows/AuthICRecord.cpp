/*
 * Builds the credit flow's 431-byte output record: Fill walks the record layout and copies each
 * field from the approval response by name, except CardNo, which comes from the reader's card
 * number text. MarkNetworkCancel overwrites only the answer code and message.
 */
#include "engine/flows/AuthICRecord.h"

#include "platform/Cp949.h"

#include <cstring>

void CAuthICRecord::Fill(char* record, std::string_view response, std::string_view cardNumberText)
{
    constexpr const CWireLayout& answer = CHostMessageLayouts::kApprovalResponse;
    for (const SWireField& field : kFields) {
        if (field.name == "CardNo") {
            kLayout.Write(record, kLength, field, cardNumberText);
            continue;
        }
        // Copied as the host sent it; a short response leaves the rest of the field blank.
        const std::string_view value = CWireLayout::ReadField(response, *answer.Find(field.name));
        std::memset(record + field.offset, ' ', field.width);
        std::memcpy(record + field.offset, value.data(), value.size());
    }
}

void CAuthICRecord::MarkNetworkCancel(char* record)
{
    kLayout.Write(record, kLength, kLayout.At("AnsCode"), "P060");
    kLayout.Write(record, kLength, kLayout.At("Message"), CCp949::FromUtf8("망상취소"));
}
