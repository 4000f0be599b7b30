/*
 * Cleans a page's edges in two stages. snap_and_merge splits the edges by orientation, runs
 * snap_and_merge_1d on each group, and puts the horizontal results first. snap_and_merge_1d sorts
 * by position and grows clusters greedily while each next edge lies within `snap` of the cluster's
 * running mean. join_cluster then places every member at the cluster's mean and chains its
 * intervals, sorted by start, into runs wherever the gaps are at most `join`.
 */
#include "structure/detectors/table/edges/merge.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

#include "model/number_text.hpp"

namespace kivo::structure::detectors::table::edges {
namespace {

// Joins the intervals of one cluster (already at one position) and appends the runs to `out`.
void join_cluster(std::span<const Edge> members, float join, std::vector<Edge>& out) {
  float sum = 0.0f;
  for (const Edge& member : members)
    sum += member.position;
  // The callers pass only nonempty clusters, so the division and front() always have a member to
  // use.
  const float position = sum / static_cast<float>(members.size());
  const EdgeOrientation orientation = members.front().orientation;

  std::vector<std::pair<float, float>> intervals;
  intervals.reserve(members.size());
  for (const Edge& member : members)
    intervals.emplace_back(member.start, member.end);
  // The stable sort keeps equal starts in their input order.
  std::stable_sort(intervals.begin(), intervals.end(), [](const auto& a, const auto& b) {
    return model::float_total_less(a.first, b.first);
  });

  float run_start = intervals.front().first;
  float run_end = intervals.front().second;
  for (std::size_t idx = 1; idx < intervals.size(); ++idx) {
    const auto [start, end] = intervals[idx];
    // Gaps up to `join` are bridged: with a run ending at 0.30 and join 0.01, an interval starting
    // at 0.305 extends the run.
    if (run_end + join >= start) {
      run_end = std::isnan(run_end) ? end : std::max(run_end, end);
    } else {
      // The gap is too wide, so the run so far becomes one edge and the next one begins here.
      out.push_back({position, run_start, run_end, orientation});
      run_start = start;
      run_end = end;
    }
  }
  // The last run is still open when the loop ends.
  out.push_back({position, run_start, run_end, orientation});
}

}  // namespace

std::vector<Edge> snap_and_merge_1d(std::vector<Edge> edges, float snap, float join) {
  // An empty input returns at once, because front() below needs an edge.
  if (edges.empty())
    return edges;
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
    return model::float_total_less(a.position, b.position);
  });
  std::vector<Edge> out;
  std::size_t cluster_begin = 0;
  float sum = edges.front().position;
  for (std::size_t idx = 1; idx < edges.size(); ++idx) {
    // The running mean lets a cluster drift. With snap 0.003, the positions 0.100, 0.102 and 0.104
    // form one cluster: 0.104 is compared with the mean 0.101.
    const float mean = sum / static_cast<float>(idx - cluster_begin);
    if (std::fabs(edges[idx].position - mean) <= snap) {
      sum += edges[idx].position;
      continue;
    }
    join_cluster(std::span<const Edge>(edges).subspan(cluster_begin, idx - cluster_begin), join,
                 out);
    cluster_begin = idx;
    // Sorting by position above makes every cluster a contiguous slice, which this restart depends
    // on.
    sum = edges[idx].position;
  }
  join_cluster(std::span<const Edge>(edges).subspan(cluster_begin), join, out);
  return out;
}

std::vector<Edge> snap_and_merge(std::vector<Edge> edges, const EdgeConfig& config) {
  std::vector<Edge> horizontal;
  std::vector<Edge> vertical;
  for (const Edge& edge : edges) {
    (edge.orientation == EdgeOrientation::Horizontal ? horizontal : vertical).push_back(edge);
  }
  std::vector<Edge> out =
      snap_and_merge_1d(std::move(horizontal), config.snap_tolerance, config.join_tolerance);
  std::vector<Edge> merged_vertical =
      snap_and_merge_1d(std::move(vertical), config.snap_tolerance, config.join_tolerance);
  out.insert(out.end(), merged_vertical.begin(), merged_vertical.end());
  return out;
}

}  // namespace kivo::structure::detectors::table::edges
