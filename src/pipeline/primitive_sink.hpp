#pragma once
// PrimitiveSink: the interface through which readers emit primitives; the order of emit calls
// is the emission order.

#include <vector>

#include "model/primitives.hpp"

namespace kivo::pipeline {

// Receives primitives one at a time, by value.
class PrimitiveSink {
 public:
  virtual ~PrimitiveSink() = default;
  virtual void emit(model::Primitive primitive) = 0;

 protected:
  PrimitiveSink() = default;
  PrimitiveSink(const PrimitiveSink&) = default;
  PrimitiveSink& operator=(const PrimitiveSink&) = default;
};

// A sink that appends every primitive to a vector it borrows; the vector's owner must outlive the sink.
class VectorSink final : public PrimitiveSink {
 public:
  explicit VectorSink(std::vector<model::Primitive>& out) noexcept : out_(&out) {}
  void emit(model::Primitive primitive) override { out_->push_back(std::move(primitive)); }

 private:
  std::vector<model::Primitive>* out_;  // borrowed; owned by the caller
};

}  // namespace kivo::pipeline
