#include "output/spatial/engine_source.hpp"

namespace kivo::output::spatial {

// TODO(spatial): read pages through the PDF engine layer once its capture API is in place.
std::unique_ptr<PageSource> open_engine_source(std::span<const std::byte>) { return nullptr; }

}  // namespace kivo::output::spatial
