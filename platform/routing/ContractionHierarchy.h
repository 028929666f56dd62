// Contraction hierarchies: a road graph preprocessed once for one way of weighing its stretches, after which the
// cheapest path between two places takes a search of a few hundred nodes instead of a hundred thousand.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace routing {

/// Nodes are contracted one by one, least important first (by how many shortcuts contracting one would add over
/// the arcs it removes, and how many of its neighbours are already gone); contracting a node adds a shortcut
/// between two of its neighbours wherever the way through it is the only cheapest one (no witness way found by a
/// bounded search). A query searches upward from the sources and from the targets and meets at the top; the
/// shortcuts of the path are unpacked to the original arcs. From one set of sources to every node at once, an upward
/// search from the sources is followed by one sweep down the hierarchy in rank order. Build once; Query and ReachFrom
/// may be called from several threads.
class ContractionHierarchy {
public:
    static constexpr double kNoPath = std::numeric_limits<double>::infinity();

    /// A directed arc of the graph; `id` is the caller's name for it, given back in the paths.
    struct Arc {
        std::uint32_t from = 0, to = 0;
        double weight = 0;  ///< not negative
        std::uint32_t id = 0;
        double length = 0;  ///< the caller's own measure of it (its miles), summed along the ways ReachFrom finds
    };

    /// A place where a search starts (or ends), with the cost of getting there from the trip's stop (or on to it).
    struct Seed {
        int node = -1;
        double cost = 0;
        double length = 0;  ///< the length of that way, for ReachFrom
    };

    struct Path {
        double cost = kNoPath;  ///< seed costs included; kNoPath when no target can be reached
        int source = -1, target = -1;
        std::vector<std::uint32_t> arcs;  ///< ids of the original arcs from source to target, in order
    };

    /// Preprocesses the graph of `nodeCount` nodes; of several arcs from one node to another only the lightest
    /// is kept. Arcs naming a node out of range are ignored. False, with the hierarchy unusable, when `stop` is set
    /// before it is done (a program closing while it builds).
    bool Build(int nodeCount, std::span<const Arc> arcs, const std::atomic<bool>* stop = nullptr);

    /// The cheapest path from any source (starting at its cost) to any target (ending with its cost).
    Path Query(std::span<const Seed> sources, std::span<const Seed> targets) const;

    /// The cheapest costs from the sources to every node, with the lengths of those ways (ReachFrom fills it).
    class Reach {
    public:
        double Cost(int node) const { return at_[Slot(node)].cost; }      ///< kNoPath where no way leads
        double Length(int node) const { return at_[Slot(node)].length; }  ///< the arcs' lengths summed, seed's included
    private:
        friend class ContractionHierarchy;
        size_t Slot(int node) const { return static_cast<size_t>((*rank_)[static_cast<size_t>(node)]); }
        struct At {
            double cost, length;
        };
        const std::vector<int>* rank_ = nullptr;
        std::vector<At> at_;  // by rank
    };
    /// From the sources (each at its cost and length) to every node; `reach` may be reused from call to call.
    void ReachFrom(std::span<const Seed> sources, Reach& reach) const;

    /// The file's format; a file of another one is not read.
    static constexpr std::uint32_t kFileVersion = 1;
    /// A hash of the graph Build is given (its node count, each arc's ends, weight, id and length, in order) and of
    /// the file's format: a file of the hierarchy is read only for the graph it was built from.
    static std::uint64_t Fingerprint(int nodeCount, std::span<const Arc> arcs);
    /// Writes the built hierarchy with the fingerprint of its graph, to a file beside `path` first and then renamed
    /// over it; false with the reason.
    [[nodiscard]] bool Save(const std::string& path, std::uint64_t fingerprint, std::string& error) const;
    /// Reads a hierarchy Save wrote, answering queries exactly as the one saved did; false with the reason, and the
    /// hierarchy then as empty, when the file is missing, short, damaged, of another format or of another graph (a
    /// fingerprint other than the one given).
    bool Load(const std::string& path, std::uint64_t fingerprint, std::string& error);

    int NodeCount() const { return static_cast<int>(rank_.size()); }
    int ShortcutCount() const { return shortcuts_; }

private:
    struct Edge {
        std::uint32_t to = 0;
        double weight = 0;
        std::int32_t arc = 0;  ///< index into arcs_
    };
    struct Stored {            ///< an arc of the hierarchy: original (id) or a shortcut of two others
        std::uint32_t from = 0, to = 0;
        std::uint32_t id = 0;
        std::int32_t first = -1, second = -1;
        double length = 0;
    };
    struct Down {              ///< an arc down the hierarchy for the sweep, into the node of its rank
        std::uint32_t from = 0;  ///< rank of the higher node
        double weight = 0, length = 0;
    };
    void Unpack(std::int32_t arc, std::vector<std::uint32_t>& out) const;
    /// The search graphs and the sweep's arcs from rank_ and arcs_ (with the arcs' weights).
    void Link(const std::vector<double>& weight);
    /// Whether rank_ and arcs_ (as read from a file) make a hierarchy: ranks once each, arcs between nodes, a
    /// shortcut made of two earlier arcs that join up at the weight of the two.
    bool Holds(const std::vector<double>& weight) const;

    std::vector<int> rank_;
    std::vector<Stored> arcs_;
    // Upward arcs: up_[n] leave n for a higher node; down_[n] come into n from a higher node (searched backward).
    std::vector<std::uint32_t> upStart_, downStart_;
    std::vector<Edge> up_, down_;
    // The sweep's arcs by the rank of the node they come down into.
    std::vector<std::uint32_t> sweepStart_;
    std::vector<Down> sweep_;
    int shortcuts_ = 0;
};

}  // namespace routing
