// Drawings drawn in processes of their own, a few workers fed through sockets.
#include "svg/core/draw_pool.h"

#include "scan/core/worker_threads.h"
#include "svg/core/draw_sandbox.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

// In the environment of every worker.
const char WorkerMark[] = "GLIMMERBOX_DRAW_WORKER=1";

// What a worker's standard error keeps for the reason of its end: the last of it.
constexpr size_t ErrorTail = 4096;

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

std::string NumberText(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%.0f", value);
    return text;
}

bool StartWorker(const DrawPoolSettings& settings, DrawWorker& worker)
{
    int sockets[2], errors[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    if (pipe2(errors, O_CLOEXEC) != 0) {
        close(sockets[0]);
        close(sockets[1]);
        return false;
    }
    // a chatty worker loses its messages rather than waiting for them to be read
    fcntl(errors[1], F_SETFL, O_NONBLOCK);
    fcntl(errors[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    std::string address = std::to_string(settings.AddressLimit), cpu = NumberText(settings.CpuLimit);
    const char* argv[] = {settings.Program.c_str(), DrawWorkerOption, address.c_str(), cpu.c_str(), nullptr};
    // a program that does not hand the option to RunDrawWorker runs as itself: the mark
    // keeps it from starting workers of its own
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    environment.push_back(const_cast<char*>(WorkerMark));
    environment.push_back(nullptr);
    pid_t pid = -1;
    int status = posix_spawn(&pid, settings.Program.c_str(), &actions, nullptr, const_cast<char**>(argv),
                             environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(sockets[1]);
    close(errors[1]);
    if (status != 0) {
        close(sockets[0]);
        close(errors[0]);
        return false;
    }
    long shared = worker.SharedKiB;   // as the last worker of the slot had it, until this one says
    worker = DrawWorker();
    worker.SharedKiB = shared;
    worker.Pid = pid;
    worker.Socket = sockets[0];
    worker.Errors = errors[0];
    return true;
}

// Waits for fd to be ready for events until deadline; false when it is not by then.
bool WaitFor(int fd, short events, double deadline)
{
    for (;;) {
        double left = deadline - Now();
        if (left <= 0)
            return false;
        pollfd ready{fd, events, 0};
        int got = poll(&ready, 1, static_cast<int>(std::ceil(left * 1000)));
        if (got > 0)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
    }
}

enum class Transfer { Done, Ended, Late };

Transfer ReadBefore(int fd, void* data, size_t size, double deadline)
{
    char* at = static_cast<char*>(data);
    while (size > 0) {
        if (!WaitFor(fd, POLLIN, deadline))
            return Now() >= deadline ? Transfer::Late : Transfer::Ended;
        ssize_t got = read(fd, at, size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return Transfer::Ended;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return Transfer::Done;
}

Transfer WriteBefore(int fd, const void* data, size_t size, double deadline)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT, deadline))
            return Now() >= deadline ? Transfer::Late : Transfer::Ended;
        ssize_t put = send(fd, at, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (put <= 0)
            return Transfer::Ended;
        at += put;
        size -= static_cast<size_t>(put);
    }
    return Transfer::Done;
}

// What is waiting on the worker's standard error, the last ErrorTail bytes of it.
std::string ErrorsOf(int fd)
{
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(chunk, static_cast<size_t>(got));
        if (text.size() > 2 * ErrorTail)
            text.erase(0, text.size() - ErrorTail);
    }
    return text;
}

std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\t' || c == '\r' || static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.size() > 300 ? text.substr(0, 300) + "..." : text;
}

// The message of librsvg's panic ("thread '...' panicked at 'MESSAGE', FILE:LINE"), or
// of the Rust runtime's end ("memory allocation of N bytes failed"); empty when there is none.
std::string PanicMessage(const std::string& errors)
{
    size_t at = errors.rfind("panicked at '");
    if (at != std::string::npos) {
        at += 13;
        size_t end = errors.find("', ", at);
        size_t line = errors.find('\n', at);
        if (end == std::string::npos || (line != std::string::npos && line < end))
            end = line;
        return OneLine(errors.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    at = errors.rfind("memory allocation of ");
    if (at != std::string::npos)
        return OneLine(errors.substr(at, errors.find('\n', at) - at));
    return std::string();
}

std::string SignalText(int number)
{
    const char* name = sigabbrev_np(number);
    return name ? std::string("SIG") + name : "signal " + std::to_string(number);
}

// Why a worker that ended did: the renderer's own words when it left any, else how it ended.
std::string EndReason(int status, const std::string& errors)
{
    std::string panic = PanicMessage(errors);
    if (!panic.empty())
        return "the renderer failed (librsvg stopped: " + panic + ")";
    if (WIFSIGNALED(status)) {
        int number = WTERMSIG(status);
        if (number == SIGXCPU)
            return "the renderer failed (it passed its processor-time limit)";
        if (number == SIGSYS)
            return "the renderer failed (it made a system call its sandbox does not allow)";
        return "the renderer failed (it ended by " + SignalText(number) + ")";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == SandboxRefusedStatus)
        return "the renderer failed (it made a system call its sandbox does not allow)";
    if (WIFEXITED(status))
        return "the renderer failed (it ended with status " + std::to_string(WEXITSTATUS(status)) + ")";
    return "the renderer failed";
}

// Waits for the worker, stopping it first when kill, and notes its peak; errors, when
// given, receives the end of what it wrote on its standard error.
int EndWorker(DrawWorker& worker, bool kill, std::string* errors = nullptr)
{
    int status = 0;
    if (worker.Pid > 0) {
        if (kill)
            ::kill(worker.Pid, SIGKILL);
        CloseFd(worker.Socket);
        while (waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (errors && worker.Errors >= 0)
        *errors = ErrorsOf(worker.Errors);
#ifdef GLIMMER_SANITIZED
    // a worker that ends badly at the end of its input has found a fault of its own (a
    // leak, a bad access): its report is shown and the program stops, as for its own
    bool ownEnd = worker.Pid > 0 && !kill && !errors;
    if (ownEnd && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        fprintf(stderr, "glimmerbox: a drawing worker ended with status %d:\n%s\n", status,
                worker.Errors >= 0 ? ErrorsOf(worker.Errors).c_str() : "");
        abort();
    }
#endif
    CloseFd(worker.Socket);
    CloseFd(worker.Errors);
    worker.Pid = -1;
    return status;
}

std::string SecondsText(double seconds)
{
    char text[32];
    snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// What a worker that is about to be stopped holds of its own, from the kernel's count.
long OwnPeakKiB(pid_t pid)
{
    int fd = open(("/proc/" + std::to_string(pid) + "/status").c_str(), O_RDONLY | O_CLOEXEC);
    char text[4096];
    ssize_t got = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0)
        close(fd);
    long own = 0, shared = 0;
    if (got > 0) {
        text[got] = '\0';
        ReadStatusMemory(text, own, shared);
    }
    return own;
}

// Reads the answer to request; Done with result filled, or how the worker failed.
Transfer ReadAnswer(DrawWorker& worker, const DrawRequestHead& request, double deadline, DrawResult& result)
{
    DrawAnswerHead head;
    Transfer got = ReadBefore(worker.Socket, &head, sizeof head, deadline);
    if (got != Transfer::Done)
        return got;
    if (!AnswerHeadHolds(head, request))
        return Transfer::Ended;
    result.Outcome = static_cast<DrawOutcome>(head.Outcome);
    result.Sized = head.Sized != 0;
    result.Width = head.Width;
    result.Height = head.Height;
    result.DrawnWidth = head.DrawnWidth;
    result.DrawnHeight = head.DrawnHeight;
    result.Seconds = head.Seconds;
    worker.CpuSeconds = head.WorkerSeconds;
    worker.PeakKiB = static_cast<long>(head.PeakKiB);
    worker.SharedKiB = static_cast<long>(head.SharedKiB);
    result.Reason.assign(head.ReasonSize, '\0');
    result.Pixels.assign(head.PixelSize, 0);
    if (head.ReasonSize > 0 && (got = ReadBefore(worker.Socket, &result.Reason[0], head.ReasonSize, deadline)) !=
                                   Transfer::Done)
        return got;
    if (head.PixelSize > 0)
        got = ReadBefore(worker.Socket, result.Pixels.data(), head.PixelSize, deadline);
    result.Reason = OneLine(result.Reason);
    return got;
}

// The drawing in a worker that is running; false when the worker has to go.
bool DrawInWorker(DrawPool& pool, DrawWorker& worker, const unsigned char* data, size_t size,
                  const DrawRequestHead& request, DrawResult& result)
{
    double deadline = Now() + pool.Settings.TimeLimit;
    Transfer sent = WriteBefore(worker.Socket, &request, sizeof request, deadline);
    if (sent == Transfer::Done)
        sent = WriteBefore(worker.Socket, data, size, deadline);
    Transfer got = sent == Transfer::Done ? ReadAnswer(worker, request, deadline, result) : sent;
    if (got == Transfer::Done) {
        ErrorsOf(worker.Errors);   // the warnings of a drawing that ended well say nothing
        return true;
    }
    result = DrawResult();
    if (got == Transfer::Late) {
        worker.PeakKiB = OwnPeakKiB(worker.Pid);
        EndWorker(worker, true);
        result.Outcome = DrawOutcome::TimedOut;
        result.Reason = "drawing it passed " + SecondsText(pool.Settings.TimeLimit) + " s, stopped";
        return false;
    }
    // the worker has closed its end, or it answered what it was not asked: it is stopped if
    // it still runs (an ended one keeps its status), then all it said is read
    std::string errors;
    worker.PeakKiB = 0;   // unknown: it ended with its pages
    int status = EndWorker(worker, true, &errors);
    result.Outcome = DrawOutcome::Died;
    result.Reason = EndReason(status, errors);
    return false;
}

size_t SlotCount(const DrawPoolSettings& settings)
{
    return std::max<size_t>(1, settings.Workers);
}

} // namespace

DrawPoolSettings DrawPoolSettingsOfRun()
{
    DrawPoolSettings settings;
    settings.Workers = std::min<size_t>(UsableCores(), MaxDrawWorkers);
    if (const char* limit = getenv("GLIMMERBOX_DRAW_SECONDS")) {
        char* end = nullptr;
        double seconds = strtod(limit, &end);
        if (end != limit && *end == '\0' && seconds > 0 && seconds < 1e6)
            settings.TimeLimit = seconds;
    }
    if (const char* workers = getenv("GLIMMERBOX_DRAW_WORKERS")) {
        long count = atol(workers);
        if (count > 0 && count <= 64)
            settings.Workers = static_cast<size_t>(count);
    }
    return settings;
}

DrawPool::DrawPool(const DrawPoolSettings& settings)
    : Settings(settings), Workers(SlotCount(settings)), Busy(SlotCount(settings), 0),
      LatestKiB(SlotCount(settings), 0)
{
}

DrawPool::~DrawPool()
{
    for (size_t i = 0; i < Workers.size(); ++i)
        EndWorker(Workers[i], Busy[i] != 0);
}

namespace {

size_t TakeSlot(DrawPool& pool)
{
    std::unique_lock<std::mutex> lock(pool.Lock);
    for (;;) {
        for (size_t i = 0; i < pool.Busy.size(); ++i) {
            if (!pool.Busy[i]) {
                pool.Busy[i] = 1;
                return i;
            }
        }
        pool.Freed.wait(lock);
    }
}

void GiveSlot(DrawPool& pool, size_t slot)
{
    {
        std::lock_guard<std::mutex> lock(pool.Lock);
        DrawWorker& worker = pool.Workers[slot];
        pool.LatestKiB[slot] = worker.PeakKiB;
        long together = 0;
        for (long latest : pool.LatestKiB)
            together += latest;
        pool.PeakTogetherKiB = std::max(pool.PeakTogetherKiB, together);
        pool.SharedKiB = std::max(pool.SharedKiB, worker.SharedKiB);
        pool.Busy[slot] = 0;
    }
    pool.Freed.notify_one();
}

// A worker for the slot: the one it has, unless it has used half its processor time; a new
// one once it says it is ready.
bool ReadyWorker(DrawPool& pool, size_t slot)
{
    DrawWorker& worker = pool.Workers[slot];
    if (worker.Pid > 0 && worker.CpuSeconds < pool.Settings.CpuLimit / 2)
        return true;
    if (worker.Pid > 0)
        EndWorker(worker, false);
    if (getenv("GLIMMERBOX_DRAW_WORKER")) {
        errno = ENOEXEC;
        return false;
    }
    if (!StartWorker(pool.Settings, worker))
        return false;
    uint32_t ready = 0;
    if (ReadBefore(worker.Socket, &ready, sizeof ready, Now() + DrawWorkerStartSeconds) != Transfer::Done ||
        ready != DrawWorkerReady) {
        EndWorker(worker, true);
        errno = ECHILD;
        return false;
    }
    std::lock_guard<std::mutex> lock(pool.Lock);
    ++pool.Started;
    return true;
}

} // namespace

void DrawInPool(DrawPool& pool, const unsigned char* data, size_t size, int width, int height, bool wantPixels,
                DrawResult& result)
{
    result = DrawResult();
    DrawRequestHead request;
    request.Width = std::max(0, std::min(width, MaxDrawSide));
    request.Height = request.Width > 0 ? std::max(1, std::min(height, MaxDrawSide)) : 0;
    request.WantPixels = wantPixels ? 1 : 0;
    request.Size = size;
    size_t slot = TakeSlot(pool);
    if (!ReadyWorker(pool, slot)) {
        result.Outcome = DrawOutcome::Died;
        int error = errno;
        result.Reason = error == ECHILD    ? std::string("the renderer could not be started: it did not get ready")
                        : error == ENOEXEC ? std::string("the renderer could not be started: a worker starts none")
                                           : std::string("the renderer could not be started: ") + strerror(error);
    } else {
        DrawInWorker(pool, pool.Workers[slot], data, size, request, result);
    }
    GiveSlot(pool, slot);
}

DrawPoolFigures FiguresOf(DrawPool& pool)
{
    std::lock_guard<std::mutex> lock(pool.Lock);
    DrawPoolFigures figures;
    figures.Started = pool.Started;
    figures.PeakKiB = pool.PeakTogetherKiB + pool.SharedKiB;
    return figures;
}

namespace {

std::mutex RunPoolLock;
std::unique_ptr<DrawPool> RunPool;   // guarded by RunPoolLock

} // namespace

DrawPool& RunDrawPool()
{
    std::lock_guard<std::mutex> lock(RunPoolLock);
    if (!RunPool)
        RunPool = std::make_unique<DrawPool>(DrawPoolSettingsOfRun());
    return *RunPool;
}

DrawPoolFigures EndRunDrawPool()
{
    std::unique_ptr<DrawPool> pool;
    {
        std::lock_guard<std::mutex> lock(RunPoolLock);
        pool = std::move(RunPool);
    }
    if (!pool)
        return DrawPoolFigures();
    DrawPoolFigures figures = FiguresOf(*pool);
    pool.reset();
    return figures;
}
