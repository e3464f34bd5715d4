// The shot graph of a disc and its Graphviz DOT text (--graph FILE.dot).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class GraphNodeKind {
    shot,      // a shot file that reads
    missing,   // an avenue target that names no shot file, or one that cannot be read
    external,  // an external program an avenue names (not supported)
    end,       // the end of play (quit and reset avenues)
    back,      // the shots that remember themselves, as one target of the return avenues
};

struct GraphNode {
    GraphNodeKind kind = GraphNodeKind::shot;
    std::string id;       // unique: the shot file's path below the game directory, or the name
    std::string name;     // the name the shot was first reached by
    std::string picture;  // a shot's main picture
    std::string reason;   // a missing target: why ("no such shot", "cannot be read: ...")
    bool reachable = false;
    bool dead_end = false;
};

struct GraphEdge {
    size_t from = 0;
    size_t to = 0;
    std::string label;      // what takes it: "hotspot 3", "button B", "key 5", "timer", ...
    bool remember = false;  // the avenue remembers the shot it leaves
    bool back = false;      // a return avenue back to a shot that remembers
};

struct ShotGraph {
    std::vector<GraphNode> nodes;
    std::vector<GraphEdge> edges;
};

// The graph as DOT: one node per shot (its name and main picture), one edge per avenue target
// labelled with what takes it; unreachable shots, dead ends and missing targets drawn apart.
std::string graph_dot(const ShotGraph& graph);

// Writes `text` to `path` through a temporary file beside it. False with *error when it
// cannot.
bool graph_write_file(const std::string& path, const std::string& text, std::string* error);
