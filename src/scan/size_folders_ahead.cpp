// The base folder's size folders found ahead, on a worker of their own.
#include "scan/size_folders_ahead.h"

#include "app/widgets/widget_text.h"
#include "list/core/sort_order.h"
#include "scan/core/size_folders.h"
#include "scan/core/worker_threads.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Shared by the GUI thread and the worker, which keeps it alive until it ends.
struct SizeFoldersAhead {
    std::string BaseFolder;              // set before the worker starts
    std::vector<std::string> Names;      // the worker's until Found
    std::vector<std::string> Texts;
    std::mutex Lock;
    std::condition_variable Done;
    bool Found = false;                  // under Lock
};

std::shared_ptr<SizeFoldersAhead> Ahead;   // the GUI thread's

void FindSizeFolders(const std::string& baseFolder, std::vector<std::string>& names, std::vector<std::string>& texts)
{
    names.clear();
    ScanSizeFolders(baseFolder, names);
    SortFolderNames(names);
    texts.clear();
    texts.reserve(names.size());
    for (const std::string& name : names)
        texts.push_back(ShownText(name));
}

} // namespace

void FindSizeFoldersAhead(const std::string& baseFolder)
{
    auto ahead = std::make_shared<SizeFoldersAhead>();
    ahead->BaseFolder = baseFolder;
    bool started = StartLoneWorker(
        [ahead] {
            FindSizeFolders(ahead->BaseFolder, ahead->Names, ahead->Texts);
            std::lock_guard<std::mutex> hold(ahead->Lock);
            ahead->Found = true;
            ahead->Done.notify_all();
        },
        ThreadPriority::Background);
    Ahead = started ? ahead : nullptr;
}

void TakeSizeFolders(const std::string& baseFolder, std::vector<std::string>& names, std::vector<std::string>& texts)
{
    std::shared_ptr<SizeFoldersAhead> ahead;
    ahead.swap(Ahead);
    if (!ahead || ahead->BaseFolder != baseFolder) {
        FindSizeFolders(baseFolder, names, texts);
        return;
    }
    std::unique_lock<std::mutex> hold(ahead->Lock);
    ahead->Done.wait(hold, [&] { return ahead->Found; });
    names.swap(ahead->Names);
    texts.swap(ahead->Texts);
}

void DropSizeFoldersAhead()
{
    Ahead.reset();
}
