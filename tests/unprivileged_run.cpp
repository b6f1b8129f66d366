// Work done as an ordinary user, for the cases that root would not see.
#include "unprivileged_run.h"

#include <cstdio>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// Forks, gives up root in the child, runs the work there and brings its text back to the parent
// through a pipe.
std::string RunAsOrdinaryUser(const std::function<std::string()>& work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const uid_t nobody = 65534;
        // Groups and gid go before uid: once setuid succeeds, the process may no longer change
        // them.
        bool dropped = geteuid() != 0 ||
                       (setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0);
        std::string report = dropped ? work() : "could not become nobody";
        if (write(channel[1], report.data(), report.size()) < 0)
            perror("write");
        _exit(0);
    }
    // While the parent holds a write end open, read never reports the end and the loop below
    // hangs.
    close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return report;
}
