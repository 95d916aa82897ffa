// Running helper programs from the e-mail tests: a command whose output is wanted, or a
// server left running in a process group of its own.
#pragma once

#include <string>
#include <vector>

namespace keth::test {

// Runs argv[0] (looked up in PATH) with `input` on its standard input; its standard
// output and error, together, go to `output`. Returns the exit status, or -1 when it could
// not run or was ended by a signal.
int RunProgram(const std::vector<std::string>& argv, const std::string& input, std::string& output);

// Starts argv[0] in a new process group, with no standard input and its output appended
// to `logPath`. Returns its process id, or 0 when it could not start.
int SpawnInGroup(const std::vector<std::string>& argv, const std::string& logPath);

// True while the child `pid` has not ended; reaps it once it has.
bool ChildRunning(int pid);

// Ends the process group `pgid`: SIGTERM, up to `graceMs` for the child `pid` (0: none)
// to end, then SIGKILL for whatever is left of the group.
void EndGroup(int pgid, int pid, int graceMs);

}  // namespace keth::test
