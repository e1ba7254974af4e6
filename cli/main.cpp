#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
    kestrum::endProcessAfterRun();
    int status =
        kestrum::runCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    // The last of standard output reaches its file only when it is closed: a
    // failure there is a failed write too (a write failure runCli reported
    // already leaves std::cout failed).
    if (std::cout.good() && std::fclose(stdout) != 0) {
        std::cerr << "kestrum: standard output: cannot write: " << std::strerror(errno) << "\n";
        status = kestrum::ExitUsage;
    }
    return status;
}
