#pragma once
#include <string>

// One reply of the file server's control dialogue: its three-digit code, its class (the
// first digit: 1 preliminary, 2 done, 3 more needed, 4 and 5 refused) and the text of its
// last line. A multi-line reply ("220-" ... "220 ") counts as one.
struct SFtpReply {
    std::string code;      // the first three characters of the first line
    int replyClass = 0;    // first character minus '0'
    std::string firstLine; // without the line end
    std::string lastLine;

    bool IsDone() const { return replyClass == 2; }
    bool IsPreliminary() const { return replyClass == 1; }
};
