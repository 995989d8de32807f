// The options table and the operand of qtv's command line.
#include "host/command_line.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

struct Option {
    char short_name;
    const char* long_name;
    CommandLine::Action action;
};

constexpr Option options[] = {
    {'h', "help", CommandLine::help},
    {'V', "version", CommandLine::version},
};

CommandLine refused(const std::string& why) {
    CommandLine c;
    c.action = CommandLine::refused;
    c.refusal = why;
    return c;
}

CommandLine acting(CommandLine::Action action) {
    CommandLine c;
    c.action = action;
    return c;
}

// --name, --name=value or a beginning of one name.
CommandLine long_option(const std::string& argument) {
    std::string name = argument.substr(2);
    size_t equals = name.find('=');
    bool has_value = equals != std::string::npos;
    if (has_value) name.resize(equals);
    const Option* found = nullptr;
    int matches = 0;
    for (const Option& o : options) {
        std::string long_name = o.long_name;
        if (long_name == name) {
            found = &o;
            matches = 1;
            break;
        }
        if (!name.empty() && long_name.rfind(name, 0) == 0) {
            found = &o;
            ++matches;
        }
    }
    if (matches == 0) return refused("unrecognized option '" + argument + "'");
    if (matches > 1) return refused("option '" + argument + "' is ambiguous");
    if (has_value) return refused(std::string("option '--") + found->long_name + "' doesn't allow an argument");
    return acting(found->action);
}

// -h, -V, or several in one: the first decides, once all are known.
CommandLine short_options(const std::string& argument) {
    const Option* first = nullptr;
    for (size_t i = 1; i < argument.size(); ++i) {
        const Option* found = nullptr;
        for (const Option& o : options)
            if (o.short_name == argument[i]) found = &o;
        if (!found) return refused(std::string("invalid option -- '") + argument[i] + "'");
        if (!first) first = found;
    }
    return acting(first->action);
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv) {
    CommandLine line;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool option = !options_ended && argument.size() > 1 && argument[0] == '-';
        if (option && argument == "--") {
            options_ended = true;
            continue;
        }
        if (option) {
            CommandLine c = argument[1] == '-' ? long_option(argument) : short_options(argument);
            if (c.action != CommandLine::run) return c;
            continue;
        }
        if (!line.directory.empty()) return refused("extra operand '" + argument + "'");
        if (argument.empty()) return refused("the game's directory '' is not a directory");
        line.directory = argument;
    }
    return line;
}

std::string directory_refusal(const std::string& directory) {
    struct stat st;
    if (stat(directory.c_str(), &st) != 0)
        return "cannot use '" + directory + "' as the game's directory: " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "'" + directory + "' is not a directory";
    return {};
}
