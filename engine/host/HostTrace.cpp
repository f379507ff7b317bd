/*
 * Builds one transaction's set of trace texts, converting its five UTF-8 texts and the five common
 * Korean ones to CP949; the two socket texts are kept as written.
 */
#include "engine/host/HostTrace.h"

#include "platform/Cp949.h"

SHostTraceTexts SHostTraceTexts::ForTransaction(const char* sentUtf8, const char* notSentUtf8, const char* takenUtf8,
                                                const char* rejectedUtf8, const char* timeoutUtf8)
{
    SHostTraceTexts set;
    // The order must match the Slot enum, because operator[] indexes by slot number.
    set.texts = {
        CCp949::FromUtf8(sentUtf8),
        CCp949::FromUtf8(notSentUtf8),
        CCp949::FromUtf8(takenUtf8),
        CCp949::FromUtf8(rejectedUtf8),
        CCp949::FromUtf8(timeoutUtf8),
        CCp949::FromUtf8("ACK 송신"),
        CCp949::FromUtf8("ACK 송신 실패"),
        CCp949::FromUtf8("EOT 수신"),
        CCp949::FromUtf8("EOT 수신 실패"),
        CCp949::FromUtf8("EOT 수신 실패 Timeout "), // the trailing blank belongs to the text
        "The connection has been closed",
        "Socket error",
    };
    return set;
}
