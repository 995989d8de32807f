// call-cycles: finds circles of calls between object files from their nm symbols.
//
// Usage: call-cycles NM OBJECT...   Exits 1 and names each circle when a file
// calls, through others, back into itself; 0 when the calls form layers.
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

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

    // Tarjan's strongly connected components: each with more than one file is a circle.
    std::vector<int> index(objects.size(), -1), low(objects.size(), 0);
    std::vector<bool> on_stack(objects.size(), false);
    std::vector<std::size_t> stack;
    std::vector<std::vector<std::size_t>> circles;
    int next_index = 0;
    std::function<void(std::size_t)> visit = [&](std::size_t v) {
        index[v] = low[v] = next_index++;
        stack.push_back(v);
        on_stack[v] = true;
        for (const auto& [w, symbol] : calls[v]) {
            if (index[w] < 0) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (on_stack[w]) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v]) return;
        std::vector<std::size_t> component;
        std::size_t w;
        do {
            w = stack.back();
            stack.pop_back();
            on_stack[w] = false;
            component.push_back(w);
        } while (w != v);
        if (component.size() > 1) circles.push_back(component);
    };
    for (std::size_t v = 0; v < objects.size(); ++v)
        if (index[v] < 0) visit(v);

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
