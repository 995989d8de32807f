// Shell quoting for the commands the messages offer.
#include "host/shell_word.h"

#include <cctype>
#include <cstring>

std::string shell_word(const std::string& text) {
    bool plain = !text.empty(), double_quotable = true;
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_./+-:@%=,", c)) plain = false;
        if (std::strchr("\"$`\\!", c)) double_quotable = false;
    }
    if (plain) return text;
    if (double_quotable) return "\"" + text + "\"";
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
