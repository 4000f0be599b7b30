/*
 * Checks that VectorSink, called through the PrimitiveSink interface, appends primitives in the
 * order emit is called.
 */
#include "pipeline/primitive_sink.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kivo::pipeline {
namespace {

TEST(VectorSink, AppendsInEmissionOrder) {
  std::vector<model::Primitive> out;
  VectorSink sink(out);
  // Emitting through the base reference exercises the virtual override.
  PrimitiveSink& as_interface = sink;
  for (std::uint64_t order = 0; order < 3; ++order) {
    model::Primitive p;
    p.kind = model::PrimitiveKind::Text{.content = "x"};
    p.page = 2;
    p.emission_order = order;
    as_interface.emit(std::move(p));
  }
  // ASSERT stops the test before indexing when the count is wrong.
  ASSERT_EQ(out.size(), 3u);
  for (std::uint64_t order = 0; order < 3; ++order)
    EXPECT_EQ(out[order].emission_order, order);
}

}  // namespace
}  // namespace kivo::pipeline
