/*
 * Turns a ShotGraph into Graphviz DOT text and writes that text to disk. graph_dot emits a fixed
 * header of defaults, then one line per node built by node_line, then the edges. Edges are merged
 * by (from, to, back), so several avenues between the same pair become one edge with a label of
 * several lines. quoted escapes every name and id into a DOT quoted string, and lines joins
 * several of them into one label. graph_write_file writes to "PATH.tmp" and then replaces PATH
 * with it.
 */
#include "app/graph.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "base/platform.h"

namespace {

// A DOT string: quotes and backslashes escaped, control characters shown as "?". Names are
// bytes of the game's own 8-bit character set, which the graph declares as Latin-1.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            out += '?';
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A label of several lines (DOT's "\n" inside a quoted string).
std::string lines(const std::vector<std::string>& parts) {
    std::string out = "\"";
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string q = quoted(parts[i]);
        // Drops the quotes that quoted added, so every part is escaped alike: {"hall", "hall.pic"}
        // gives "hall\nhall.pic".
        out += q.substr(1, q.size() - 2);
        if (i + 1 < parts.size()) out += "\\n";
    }
    return out + "\"";
}

std::string node_line(const GraphNode& node) {
    std::string attributes;
    switch (node.kind) {
        case GraphNodeKind::shot: {
            std::vector<std::string> label = {node.name,
                                              node.picture.empty() ? "(no picture)" : node.picture};
            if (!node.reachable) label.push_back("(unreachable)");
            if (node.dead_end) label.push_back("(dead end)");
            attributes = "label=" + lines(label);
            // Unreachable wins over dead end for the styling: a shot that is both gets both label
            // lines but only the grey dashed look.
            if (!node.reachable)
                attributes +=
                    ", style=\"rounded,dashed\", color=\"#888888\", fontcolor=\"#666666\"";
            else if (node.dead_end)
                attributes += ", fillcolor=\"#fde2c8\", color=\"#c06000\"";
            break;
        }
        case GraphNodeKind::missing:
            attributes = "label=" + lines({node.name, node.reason}) +
                         ", shape=octagon, style=dashed, color=\"#c02020\", "
                         "fontcolor=\"#c02020\"";
            break;
        case GraphNodeKind::external:
            attributes = "label=" + lines({node.name, "external program"}) +
                         ", shape=note, style=\"\", color=\"#666666\"";
            break;
        case GraphNodeKind::end:
            attributes = "label=\"end of play\", shape=doublecircle, style=\"\"";
            break;
        case GraphNodeKind::back:
            attributes = "label=" + quoted(node.name) + ", shape=ellipse, style=dashed, " +
                         "color=\"#3060a0\", fontcolor=\"#3060a0\"";
            break;
    }
    // The id is quoted too, so an id holding quotes or backslashes still gives valid DOT.
    return "  " + quoted(node.id) + " [" + attributes + "];\n";
}

}  // namespace

std::string graph_dot(const ShotGraph& graph) {
    std::string out =
        "digraph shots {\n"
        "  graph [charset=\"latin1\", rankdir=LR, fontname=\"Helvetica\"];\n"
        "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#e8eef8\", "
        "fontname=\"Helvetica\", fontsize=10];\n"
        "  edge [fontname=\"Helvetica\", fontsize=8, color=\"#404040\"];\n";
    for (const GraphNode& node : graph.nodes)
        out += node_line(node);
    // Avenues from one shot to the same target share an edge, with one line per trigger (and
    // a first line "return" for the way back).
    struct Merged {
        size_t from, to;
        bool back;
        std::vector<std::string> labels;
        bool remember = false;
    };
    std::vector<Merged> merged;
    // Maps each key to its position in `merged`, so edges come out in the order they first appear
    // rather than in the map's order.
    std::map<std::tuple<size_t, size_t, bool>, size_t> index;
    for (const GraphEdge& edge : graph.edges) {
        // Only the first edge with a key inserts it; later ones find the existing entry.
        auto [it, fresh] = index.try_emplace({edge.from, edge.to, edge.back}, merged.size());
        if (fresh) {
            merged.push_back({edge.from, edge.to, edge.back, {}});
            // A return edge's label starts with "return", before any trigger line.
            if (edge.back) merged.back().labels.push_back("return");
        }
        Merged& m = merged[it->second];
        // Two avenues "hotspot 1" and "key 5" from node 0 to node 2 give one edge labelled
        // "hotspot 1\nkey 5".
        m.labels.push_back(edge.label + (edge.remember ? " (remember)" : ""));
        // The merged edge is bold when any of its avenues remembers.
        m.remember = m.remember || edge.remember;
    }
    for (const Merged& m : merged) {
        std::string attributes = "label=" + lines(m.labels);
        if (m.back) attributes += ", style=dashed, color=\"#3060a0\", fontcolor=\"#3060a0\"";
        if (m.remember) attributes += ", style=bold";
        // The edges' from and to must index graph.nodes; an edge into a missing target is drawn
        // red.
        if (graph.nodes[m.to].kind == GraphNodeKind::missing)
            attributes += ", color=\"#c02020\", fontcolor=\"#c02020\"";
        out += "  " + quoted(graph.nodes[m.from].id) + " -> " + quoted(graph.nodes[m.to].id) +
               " [" + attributes + "];\n";
    }
    return out + "}\n";
}

bool graph_write_file(const std::string& path, const std::string& text, std::string* error) {
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f != nullptr;
    if (f) {
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fclose is checked too, since buffered bytes may fail to reach the file only there.
        ok = std::fclose(f) == 0 && ok;
    }
    // The target is replaced only after the whole text was written and closed.
    ok = ok && platform_replace_file(temp.c_str(), path.c_str());
    if (!ok) {
        // The temporary file is removed only when it was opened, which means it exists.
        if (f) std::remove(temp.c_str());
        *error = "cannot write " + path;
    }
    return ok;
}
