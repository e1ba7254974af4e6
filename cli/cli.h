// The command-line front end: measures the sources named on the command line
// and prints the results as text, CSV or JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kestrum {

// Exit statuses of the command line.
enum ExitStatus : int {
    ExitOk = 0,
    ExitUnreadable = 1, // something was left out (a file that could not be read,
                        // a folder that could not be listed, a missing source
                        // of a project); the rest was measured
    ExitUsage = 2,      // bad arguments, a source that cannot be searched, or
                        // results that could not be written
    ExitLimit = 3,      // --max-cc or --max-lines found a function above its limit
};

} // namespace kestrum

namespace tarnel {
class FileSystem;
}

namespace kestrum {

// Runs the command line with `args` (without the program name). Results go to
// `out` (or the -o file), messages and the progress line to `err`.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The same, with the folders of directory sources listed through `fs`.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const tarnel::FileSystem& fs);

// Says that the process ends as soon as runCli returns, so a run need not
// free its results before it returns.
void endProcessAfterRun();

} // namespace kestrum
