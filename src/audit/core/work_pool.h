// Runs one procedure over the indexes of a list on all cores.
#pragma once
#include <cstddef>
#include <functional>

// Calls work(i) once for every i below count, on threadCount threads (0: one per
// hardware thread), the calling thread among them; returns when all calls have returned.
// Indexes are handed out a few at a time in ascending order. When no thread can be
// started the calling thread does all of them.
void RunOnWorkers(size_t count, unsigned threadCount, const std::function<void(size_t)>& work);
