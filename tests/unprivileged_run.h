// Work done as an ordinary user, for the cases that root would not see.
#pragma once
#include <functional>
#include <string>

// Runs work in a child process that gives up root first (to uid and gid 65534), when it
// has it, and returns the text work returned there; "could not become nobody" when the
// child could not give root up.
std::string RunAsOrdinaryUser(const std::function<std::string()>& work);
