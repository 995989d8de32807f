// Text operations on length-prefixed texts: binary text, parts, comparison, copies.
#include "console/text_operations.h"

#include "console/text_scratch.h"

Text binary_text(uint16_t value) {
    uint8_t* out = text_scratch().binary;
    out[0] = 16;
    for (int k = 1; k <= 16; ++k) out[k] = static_cast<uint8_t>((value >> (16 - k)) & 1 ? '1' : '0');
    return out;
}

// Copies count characters of text from position first (0-based) into out;
// out may be text itself, as the copy runs forward.
static Text part(uint8_t* out, Text text, uint16_t first, uint16_t count) {
    out[0] = static_cast<uint8_t>(count);
    for (uint16_t i = 0; i < count; ++i) out[1 + i] = text[1 + first + i];
    return out;
}

Text right_part(Text text, uint16_t count) {
    if (count > text[0]) count = text[0];
    return part(text_scratch().part, text, static_cast<uint16_t>(text[0] - count), count);
}

Text left_part(Text text, uint16_t count) {
    if (count > text[0]) count = text[0];
    return part(text_scratch().part, text, 0, count);
}

int16_t texts_equal(Text a, Text b) {
    for (uint16_t i = 0; i <= a[0]; ++i)
        if (a[i] != b[i]) return 0;
    return -1;
}

uint16_t text_length(Text text) { return text[0]; }

void copy_text(uint8_t* target, Text source) {
    for (uint16_t i = 0; i <= source[0]; ++i) target[i] = source[i];
}
