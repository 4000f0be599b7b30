/*
 * Builds relationship part names and resolves relationship targets by plain string work on
 * "/"-separated names, with no access to the archive.
 */
#include "formats/opc/part_names.hpp"

#include <vector>

namespace kivo::formats::opc {

std::string relationship_part_path(std::string_view part) {
  // Everything up to and including the last "/" is the folder; without a slash the part sits at
  // the root and the folder is empty.
  const size_t slash = part.rfind('/');
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
  const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
  std::string path(folder);
  path.append("_rels/").append(file).append(".rels");
  return path;
}

std::string resolve_relationship_target(std::string_view source_part, std::string_view target) {
  std::string joined;
  // A relative target is joined onto the source part's folder; an absolute one keeps its leading
  // "/", which the split below drops as an empty segment.
  if (!target.starts_with('/')) {
    const size_t slash = source_part.rfind('/');
    if (slash != std::string_view::npos)
      joined.assign(source_part.substr(0, slash + 1));
  }
  joined.append(target);

  std::vector<std::string_view> segments;
  std::string_view rest(joined);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".")
      continue;
    // A ".." removes the last segment gathered so far and is dropped when there is none, so the
    // result never climbs above the package root.
    if (segment == "..") {
      if (!segments.empty())
        segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string resolved;
  for (std::string_view segment : segments) {
    if (!resolved.empty())
      resolved += '/';
    resolved.append(segment);
  }
  return resolved;
}

}  // namespace kivo::formats::opc
