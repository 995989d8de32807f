// target-cycles: finds circles among a build's targets from the links that
// tools/target_links.cmake wrote.
//
// Usage: target-cycles FILE   Each line: a target, then those it depends on.
// Exits 1 and names each circle when a target depends, through others, on
// itself; 0 when the targets form a line.
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/circles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: target-cycles FILE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "target-cycles: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> names;
    std::map<std::string, std::size_t> number;
    auto node = [&](const std::string& name) {
        auto [at, added] = number.emplace(name, names.size());
        if (added) names.push_back(name);
        return at->second;
    };
    std::vector<std::set<std::size_t>> depends;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string target, dependency;
        if (!(words >> target)) continue;
        std::size_t from = node(target);
        while (words >> dependency) {
            std::size_t to = node(dependency);
            if (depends.size() < names.size()) depends.resize(names.size());
            if (to != from) depends[from].insert(to);
        }
    }
    depends.resize(names.size());
    std::vector<std::vector<std::size_t>> edges(names.size());
    for (std::size_t v = 0; v < names.size(); ++v) edges[v].assign(depends[v].begin(), depends[v].end());
    std::vector<std::vector<std::size_t>> circles = find_circles(edges);
    for (const auto& circle : circles) {
        std::set<std::size_t> members(circle.begin(), circle.end());
        std::printf("circle of %zu targets:\n", circle.size());
        for (std::size_t v : circle)
            for (std::size_t w : edges[v])
                if (members.count(w)) std::printf("  %s -> %s\n", names[v].c_str(), names[w].c_str());
    }
    if (circles.empty()) std::printf("%zu targets, no circle\n", names.size());
    return circles.empty() ? 0 : 1;
}
