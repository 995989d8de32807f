// call-cycles: finds circles of calls between object files from their nm symbols.
//
// Usage: call-cycles NM OBJECT...   Exits 1 and names each circle when a file
// calls, through others, back into itself; 0 when the calls form layers.
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/circles.h"

namespace {

struct ObjectSymbols {
    std::string name;
    std::set<std::string> defined;    // strong global definitions
    std::set<std::string> undefined;  // references to other files
};

// The source path inside the object's path: ".../launcher/numlock.cpp.o" -> "launcher/numlock.cpp".
std::string source_name(const std::string& path) {
    std::string name = path;
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".o") == 0) name.resize(name.size() - 2);
    std::size_t cut = name.rfind('/');
    if (cut != std::string::npos && cut > 0) {
        std::size_t above = name.rfind('/', cut - 1);
        if (above != std::string::npos) name = name.substr(above + 1);
    }
    return name;
}

bool read_symbols(const std::string& nm, const std::string& path, ObjectSymbols& object) {
    std::string command = "'" + nm + "' -P '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    object.name = source_name(path);
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char symbol[4000];
        char type;
        if (std::sscanf(line, "%3999s %c", symbol, &type) != 2) continue;
        // Weak definitions (inline functions from headers) belong to no one file.
        if (type == 'U') object.undefined.insert(symbol);
        else if (std::string("TDBRC").find(type) != std::string::npos) object.defined.insert(symbol);
    }
    return pclose(pipe) == 0;
}

std::string readable(const std::string& symbol) {
    int status = 0;
    char* name = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    if (status != 0 || name == nullptr) return symbol;
    std::string result = name;
    std::free(name);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: call-cycles NM OBJECT...\n");
        return 2;
    }
    std::vector<ObjectSymbols> objects(argc - 2);
    for (int i = 2; i < argc; ++i) {
        if (!read_symbols(argv[1], argv[i], objects[i - 2])) {
            std::fprintf(stderr, "call-cycles: cannot read the symbols of %s\n", argv[i]);
            return 2;
        }
    }
    std::map<std::string, std::size_t> owner;
    for (std::size_t i = 0; i < objects.size(); ++i)
        for (const std::string& symbol : objects[i].defined) owner[symbol] = i;

    // calls[a][b]: one symbol of b that a uses, to name in the report.
    std::vector<std::map<std::size_t, std::string>> calls(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        for (const std::string& symbol : objects[i].undefined) {
            auto found = owner.find(symbol);
            if (found != owner.end() && found->second != i) calls[i].emplace(found->second, symbol);
        }

    std::vector<std::vector<std::size_t>> edges(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        for (const auto& [w, symbol] : calls[i]) edges[i].push_back(w);
    std::vector<std::vector<std::size_t>> circles = find_circles(edges);

    for (const auto& circle : circles) {
        std::set<std::size_t> members(circle.begin(), circle.end());
        std::printf("circle of calls between %zu files:\n", circle.size());
        for (std::size_t v : circle)
            for (const auto& [w, symbol] : calls[v])
                if (members.count(w))
                    std::printf("  %s -> %s (%s)\n", objects[v].name.c_str(), objects[w].name.c_str(),
                                readable(symbol).c_str());
    }
    return circles.empty() ? 0 : 1;
}
