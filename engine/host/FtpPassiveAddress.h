#pragma once
#include <optional>
#include <string>
#include <string_view>

// The data address of a "227" reply: six decimal numbers between the first "(" and the
// ")" after it, "h1,h2,h3,h4,p1,p2", giving the address h1.h2.h3.h4 and the port
// p1 * 256 + p2. Blanks around a number are allowed. Anything else (no parentheses, not
// six numbers, a number above 255, port 0) is no address: a server's reply never makes
// the engine connect somewhere it did not clearly name.
struct SFtpPassiveAddress {
    std::string address;  // dotted text
    int port = 0;

    static std::optional<SFtpPassiveAddress> Parse(std::string_view replyLine);
};
