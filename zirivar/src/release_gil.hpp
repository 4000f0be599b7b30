#pragma once
// Running library work with the interpreter lock released, so other Python threads run meanwhile.

#include <utility>

#include "py_ref.hpp"

namespace zirivar {

// Runs `work` without the interpreter lock and returns what it returns; the lock is held again
// when it returns or throws. `work` must touch no Python object: take arguments out of them
// before, build the results after. The library's documents are safe to query from several
// threads at once, so a Document or Page held by the calling instance may be used inside.
template <typename Work>
decltype(auto) without_gil(Work&& work) {
  struct Reacquire {
    PyThreadState* state;
    ~Reacquire() { PyEval_RestoreThread(state); }
  } reacquire{PyEval_SaveThread()};
  return std::forward<Work>(work)();
}

}  // namespace zirivar
