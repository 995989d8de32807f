// A program's manual as facts, written once: what --help prints and what its
// manual page says both come from them.
#pragma once
#include <string>
#include <vector>

namespace manual {

struct Item {
    const char* term;
    const char* text;
};

struct Section {
    const char* heading;       // the manual page's section: "ENVIRONMENT"
    const char* help_heading;  // the line --help puts before the items; nullptr: none
    const char* lead;          // a paragraph before the items, or nullptr
    std::vector<Item> items;
    const char* after;         // paragraphs after the items ("\n\n" between them), or nullptr
    bool manual_only = false;  // left out of --help
};

struct Page {
    const char* name;                   // "qtv"
    const char* summary;                // the manual page's NAME line
    const char* usage;                  // "Usage:" as --help begins
    std::vector<const char*> synopsis;  // each way to call it, after the name
    std::vector<Section> sections;
};

// --help: the synopsis, then each section, wrapped at 80 columns, terms in a
// column of their own.
std::string help_text(const Page& page);
// The synopsis lines alone.
std::string synopsis_text(const Page& page);
// The manual page in man(7) roff, section 1.
std::string manual_page(const Page& page, const std::string& version);

}  // namespace manual
