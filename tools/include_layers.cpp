// include-layers: refuses a core file that includes a file of a layer above its own.
//
// Usage: include-layers LAYERS_DOC ROOT DIRECTORY...   The layers are the
// lines of the first indented block under "## The core's layers" in
// LAYERS_DOC, top first: "dir/a, b, c" names files by their path without the
// extension, "dir/*" every file of a directory, "dir/*.h" its headers. Every
// .h and .cpp file in ROOT/DIRECTORY is read; each quoted #include, a path
// from ROOT, must lead to a file of the same layer or one beneath. Exits 1
// naming each include that leads up, or to or from a file in no layer.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Layer {
    std::string line;                   // as the document writes it
    std::vector<std::string> patterns;  // "dir/name", "dir/*", "dir/*.h"
};

std::string trim(const std::string& s) {
    std::size_t begin = s.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// "lifecycle/start_up, handlers   start-up, ..." -> lifecycle/start_up, lifecycle/handlers.
Layer read_layer(const std::string& entry) {
    Layer layer{entry, {}};
    std::string names = entry.substr(0, entry.find("  "));
    std::size_t slash = names.find('/');
    std::string directory = names.substr(0, slash + 1);
    std::size_t at = 0;
    while (at <= names.size()) {
        std::size_t comma = names.find(',', at);
        std::string name = trim(names.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        layer.patterns.push_back(name.find('/') == std::string::npos ? directory + name : name);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return layer;
}

bool read_layers(const std::string& path, std::vector<Layer>& layers) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line) && line != "## The core's layers") {
    }
    bool in_block = false;
    while (std::getline(in, line)) {
        bool indented = line.rfind("    ", 0) == 0;
        if (!indented && !trim(line).empty() && in_block) break;
        if (!indented) continue;
        in_block = true;
        std::string entry = trim(line);
        std::string first = entry.substr(0, entry.find(' '));
        if (first.find('/') != std::string::npos) layers.push_back(read_layer(entry));
        // Other lines go on describing the layer above them.
    }
    return !layers.empty();
}

// "*" stands for any characters but "/"; a pattern without an extension
// names the file whatever its extension.
bool matches(const std::string& pattern, const std::string& path) {
    std::string subject = path;
    if (pattern.find('.') == std::string::npos) subject = subject.substr(0, subject.rfind('.'));
    std::string expression;
    for (char c : pattern) {
        if (c == '*') expression += "[^/]*";
        else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/') expression += c;
        else expression += std::string("\\") + c;
    }
    return std::regex_match(subject, std::regex(expression));
}

// The index of the file's layer, 0 at the top; -1 when it is in none. A
// file named in a layer is that layer's, whatever a "*" elsewhere takes in.
int layer_of(const std::vector<Layer>& layers, const std::string& path) {
    for (bool wildcard : {false, true})
        for (std::size_t i = 0; i < layers.size(); ++i)
            for (const std::string& pattern : layers[i].patterns)
                if ((pattern.find('*') != std::string::npos) == wildcard && matches(pattern, path))
                    return static_cast<int>(i);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: include-layers LAYERS_DOC ROOT DIRECTORY...\n");
        return 2;
    }
    std::vector<Layer> layers;
    if (!read_layers(argv[1], layers)) {
        std::fprintf(stderr, "include-layers: no layers under \"## The core's layers\" in %s\n", argv[1]);
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path root = argv[2];
    std::vector<std::string> files;
    for (int i = 3; i < argc; ++i) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root / argv[i], error), end; !error && it != end;
             it.increment(error)) {
            std::string extension = it->path().extension().string();
            if (it->is_regular_file() && (extension == ".h" || extension == ".cpp"))
                files.push_back(it->path().lexically_relative(root).generic_string());
        }
        if (error) {
            std::fprintf(stderr, "include-layers: cannot read %s: %s\n", (root / argv[i]).c_str(),
                         error.message().c_str());
            return 2;
        }
    }
    std::sort(files.begin(), files.end());

    const std::regex quoted_include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    int refused = 0;
    for (const std::string& file : files) {
        int own = layer_of(layers, file);
        if (own < 0) {
            std::printf("%s: in no layer\n", file.c_str());
            ++refused;
            continue;
        }
        std::ifstream in(root / file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch found;
            if (!std::regex_search(line, found, quoted_include)) continue;
            std::string included = found[1];
            int theirs = layer_of(layers, included);
            if (theirs < 0) {
                std::printf("%s:%d: includes %s, which is in no layer\n", file.c_str(), number, included.c_str());
                ++refused;
            } else if (theirs < own) {
                std::printf("%s:%d: includes %s, a layer above its own\n  %s\n    above\n  %s\n", file.c_str(), number,
                            included.c_str(), layers[theirs].line.c_str(), layers[own].line.c_str());
                ++refused;
            }
        }
    }
    return refused == 0 ? 0 : 1;
}
