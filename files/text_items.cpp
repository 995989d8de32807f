// Text items: strings and 16-bit integers, one item per line.
#include "files/text_items.h"

#include "console/text_console.h"
#include "files/error_trap.h"
#include "files/file_slot.h"
#include "files/file_table.h"

namespace {

constexpr uint8_t quote = '"';
constexpr uint8_t comma = ',';
constexpr uint8_t space = ' ';
constexpr uint8_t longest_text = 255;
constexpr uint8_t longest_integer_text = 254;
constexpr uint8_t lower_case_bit = 0x20;

// The first byte of an item: the LF of the previous line end is passed over.
uint8_t first_item_byte(uint16_t number) {
    uint8_t byte = read_byte(number);
    if (byte == line_feed && !error_pending()) byte = read_byte(number);
    return byte;
}

bool ends_item(uint8_t byte) { return byte == comma || byte == carriage_return; }

// The value of a digit in the base, or the base itself for any other byte.
uint8_t digit_value(uint8_t byte, uint8_t base) {
    uint8_t value = base;
    uint8_t letter = static_cast<uint8_t>(byte | lower_case_bit);
    if (byte >= '0' && byte <= '9') value = static_cast<uint8_t>(byte - '0');
    else if (letter >= 'a' && letter <= 'f') value = static_cast<uint8_t>(letter - 'a' + 10);
    return value < base ? value : base;
}

// The integer syntax: spaces, a sign, then digits that may be spaced; or &
// and a base letter (or a hexadecimal digit at once), then digits in that base.
int16_t integer_value(const uint8_t* text) {
    while (*text == space) ++text;
    bool negative = false;
    uint8_t base = 10;
    if (*text == '-' || *text == '+') {
        negative = *text++ == '-';
    } else if (*text == '&') {
        ++text;
        uint8_t letter = static_cast<uint8_t>(*text | lower_case_bit);
        base = 16;
        if (letter == 'o') base = 8;
        else if (letter == 'x') base = 2;
        if (letter == 'h' || letter == 'o' || letter == 'x') ++text;
    }
    uint16_t value = 0;
    for (;; ++text) {
        if (*text == space) continue;
        uint8_t digit = digit_value(*text, base);
        if (digit == base) break;
        value = static_cast<uint16_t>(value * base + digit);
    }
    if (negative) value = static_cast<uint16_t>(0 - value);
    return static_cast<int16_t>(value);
}

}  // namespace

void read_item(uint16_t number, uint8_t* text_variable) {
    uint8_t& length = text_variable[0];
    length = 0;
    uint8_t byte = first_item_byte(number);
    if (error_pending()) return;
    if (byte == end_of_file_byte || byte == 0) {
        set_error(error_end_of_file);
        return;
    }
    while (byte == space) {
        byte = read_byte(number);
        if (error_pending()) return;
    }
    if (byte == quote) {
        for (;;) {
            byte = read_byte(number);
            if (error_pending()) return;
            if (byte == quote) break;
            text_variable[++length] = byte;
            if (length == longest_text) return;
        }
        byte = read_byte(number);
        if (error_pending()) return;
    }
    while (!ends_item(byte)) {
        text_variable[++length] = byte;
        if (length == longest_text) return;
        byte = read_byte(number);
        if (error_pending()) return;
    }
}

void read_item(uint16_t number, int16_t& integer_variable) {
    uint8_t* text = reinterpret_cast<uint8_t*>(file_table().name);
    uint8_t count = 0;
    uint8_t byte = first_item_byte(number);
    while (!error_pending()) {
        text[count++] = byte;
        if (ends_item(byte) || count == longest_integer_text) break;
        byte = read_byte(number);
    }
    text[count] = 0;
    integer_variable = integer_value(text);
}

namespace {

// The one item encoder, into memory or, through the console's one output
// path, into the file that output_destination names.
struct MemorySink {
    uint8_t* at;
    void put(uint8_t byte) { *at++ = byte; }
};
struct ConsoleSink {
    void put(uint8_t byte) { output_character(byte); }
};

// An integer's item: a sign character (a space for 0 and up), the digits, a space.
template <typename Sink>
void put_integer(Sink& sink, int16_t integer) {
    uint16_t magnitude = static_cast<uint16_t>(integer);
    if (integer < 0) magnitude = static_cast<uint16_t>(0 - magnitude);
    sink.put(integer < 0 ? '-' : space);
    uint16_t divisor = 10000;
    while (divisor > 1 && magnitude < divisor) divisor /= 10;
    for (; divisor != 0; divisor /= 10) sink.put(static_cast<uint8_t>('0' + magnitude / divisor % 10));
    sink.put(space);
}

template <typename Sink>
void put_line(Sink& sink, Text text, int16_t integer) {
    if (text) {
        for (unsigned i = 1; i <= text[0]; ++i) sink.put(text[i]);
    } else {
        put_integer(sink, integer);
    }
    sink.put(carriage_return);
    sink.put(line_feed);
}

void write_line(uint16_t number, Text text, int16_t integer) {
    FileTable& files = file_table();
    if (error_pending()) return;
    if (number == 0 || number > file_count) {
        set_error(error_bad_file_number);  // never let a bad number reach the screen
        return;
    }
    uint8_t destination = files.output_destination;
    files.output_destination = static_cast<uint8_t>(number);
    ConsoleSink console;
    put_line(console, text, integer);
    files.output_destination = destination;
}

}  // namespace

void write_item(uint16_t number, Text text) { write_line(number, text, 0); }

void write_item(uint16_t number, int16_t integer) { write_line(number, nullptr, integer); }

uint8_t* put_item(uint8_t* at, Text text) {
    MemorySink memory{at};
    put_line(memory, text, 0);
    return memory.at;
}

uint8_t* put_item(uint8_t* at, int16_t integer) {
    MemorySink memory{at};
    put_line(memory, nullptr, integer);
    return memory.at;
}

uint16_t end_item_lines(const uint8_t* start, uint8_t* end) {
    while ((end - start) % block_size != 0) *end++ = end_of_file_byte;
    return static_cast<uint16_t>(end - start);
}
