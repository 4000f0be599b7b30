#pragma once
// The error type lives with the model now: include "model/daz_error.hpp". Kept only until code written
// before the move has changed its include.

#include "model/daz_error.hpp"
