// The program as a drawing worker: reads drawings from its standard input, loads and draws
// each with librsvg into memory, and writes the answers to its standard output.
#pragma once

// Whether the arguments start the program as a drawing worker (the pool's hidden option).
bool IsDrawWorkerCall(int argc, char** argv);
// The worker's whole run, under its limits and, where the kernel allows, its system-call
// filter; returns its exit status once its input ends.
int RunDrawWorker(int argc, char** argv);
