// The manual's facts as --help text and as a roff manual page.
#include "host/manual.h"

#include <cctype>
#include <cstring>

#include "host/version.h"

namespace manual {

namespace {

constexpr size_t width = 79;
constexpr size_t term_indent = 2;
constexpr size_t text_column = 21;  // where an item's text begins
constexpr size_t least_gap = 2;     // between a term and its text on one line

// Words of text filled into lines of at most width columns, the first
// beginning at column start, the others at column indent.
std::string filled(const std::string& text, size_t start, size_t indent) {
    std::string out;
    size_t column = start;
    size_t at = 0;
    bool line_empty = true;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!line_empty && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            line_empty = true;
        }
        if (!line_empty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        line_empty = false;
    }
    return out + "\n";
}

// Paragraphs are separated by an empty line.
std::vector<std::string> paragraphs(const char* text) {
    std::vector<std::string> out;
    if (!text) return out;
    std::string all = text;
    for (size_t at = 0;;) {
        size_t end = all.find("\n\n", at);
        out.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return out;
}

std::string help_item(const Item& item) {
    std::string term = std::string(term_indent, ' ') + item.term;
    if (term.size() + least_gap > text_column)
        return term + "\n" + std::string(text_column, ' ') + filled(item.text, text_column, text_column);
    return term + std::string(text_column - term.size(), ' ') + filled(item.text, text_column, text_column);
}

// Text as roff takes it: backslashes and dashes escaped, no line starting
// with a control character.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    return out;
}

std::string roff_lines(const std::string& text) {
    std::string out;
    for (const std::string& paragraph : paragraphs(text.c_str())) {
        if (!out.empty()) out += ".PP\n";
        std::string line = roff(paragraph);
        if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line = "\\&" + line;
        out += line + "\n";
    }
    return out;
}

std::string upper(const char* text) {
    std::string out = text;
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string synopsis_text(const Page& page) {
    std::string out;
    std::string first = std::string(page.usage) + " ";
    for (size_t i = 0; i < page.synopsis.size(); ++i)
        out += (i == 0 ? first : std::string(first.size(), ' ')) + page.name + " " + page.synopsis[i] + "\n";
    return out;
}

std::string help_text(const Page& page) {
    std::string out = synopsis_text(page);
    for (const Section& section : page.sections) {
        if (section.manual_only) continue;
        out += "\n";
        if (section.help_heading) out += filled(section.help_heading, 0, 0);
        if (section.lead) out += filled(section.lead, 0, 0);
        for (const Item& item : section.items) out += help_item(item);
        std::vector<std::string> after = paragraphs(section.after);
        for (size_t i = 0; i < after.size(); ++i) out += (i > 0 ? "\n" : "") + filled(after[i], 0, 0);
    }
    return out;
}

std::string manual_page(const Page& page, const std::string& version) {
    std::string out =
        ".TH " + upper(page.name) + " 1 \"\" \"" + roff(page.name) + " " + roff(version) + "\" \"User Commands\"\n";
    out += ".SH NAME\n" + roff(page.name) + " \\- " + roff(page.summary) + "\n";
    out += ".SH SYNOPSIS\n";
    for (size_t i = 0; i < page.synopsis.size(); ++i)
        out += std::string(i > 0 ? ".br\n" : "") + ".B " + roff(page.name) + "\n" + roff(page.synopsis[i]) + "\n";
    const std::string licence = ".SH LICENSE\n" + roff_lines(page.name + std::string(version::licence_paragraph));
    bool licence_written = false;
    for (const Section& section : page.sections) {
        if (std::string(section.heading) == "SEE ALSO" && !licence_written) {
            out += licence;
            licence_written = true;
        }
        out += ".SH " + std::string(section.heading) + "\n";
        if (section.lead) out += roff_lines(section.lead);
        for (const Item& item : section.items) out += ".TP\n.B " + roff(item.term) + "\n" + roff_lines(item.text);
        if (section.after) out += (section.items.empty() && !section.lead ? "" : ".PP\n") + roff_lines(section.after);
    }
    if (!licence_written) out += licence;
    return out;
}

}  // namespace manual
