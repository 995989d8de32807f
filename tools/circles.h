// The circles of a directed graph: its strongly connected components of
// more than one node (Tarjan's algorithm), for the tools that refuse them.
#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

// edges[v]: the nodes v leads to. A node leading to itself is no circle here.
inline std::vector<std::vector<std::size_t>> find_circles(const std::vector<std::vector<std::size_t>>& edges) {
    std::vector<int> index(edges.size(), -1), low(edges.size(), 0);
    std::vector<bool> on_stack(edges.size(), false);
    std::vector<std::size_t> stack;
    std::vector<std::vector<std::size_t>> circles;
    int next_index = 0;
    std::function<void(std::size_t)> visit = [&](std::size_t v) {
        index[v] = low[v] = next_index++;
        stack.push_back(v);
        on_stack[v] = true;
        for (std::size_t w : edges[v]) {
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
    for (std::size_t v = 0; v < edges.size(); ++v)
        if (index[v] < 0) visit(v);
    return circles;
}
