#pragma once

#include <functional>

// How far a long piece of work has come, as a fraction from 0 to 1 of it.
// Called now and then (every few thousand rows, never per row) on the thread
// that does the work; an empty one is not called.
using WorkProgress = std::function<void(double done)>;
