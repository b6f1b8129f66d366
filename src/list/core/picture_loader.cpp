// Decodes the pictures of the rows on screen again, on worker threads, into a pixel cache.
#include "list/core/picture_loader.h"

#include "list/core/entry_reader.h"

#include <algorithm>

namespace {

// The pixels being decoded at one time stay under this, so that the workers together
// never hold more than the cache's budget in flight; one picture is always let through.
constexpr size_t LoadingBudgetDivisor = 2;
// The rows fetched ahead on each side of those on screen: as many as are on screen,
// within this many and within half the budget.
constexpr size_t MaxAheadRows = 64;

bool Contains(const std::vector<size_t>& rows, size_t row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// A picture whose file changed since the first pass, or that now decodes to another size
// or kind, is not shown at all: the row keeps the size the first pass gave it. Such a
// file is not read past its status, or its header when its stamp was forged, and no
// decode holds more pixels than the row's picture, bytes.
bool ReadSamePicture(const PictureSource& source, size_t bytes, DecodedImage& image)
{
    PngReadRequest request;
    request.KeepLimit = bytes;
    request.ExpectedStamp = &source.ReadStamp;
    request.ExpectedWidth = source.Width;
    request.ExpectedHeight = source.Height;
    DecodedEntry result;
    ReadIconPicture(source.Entry, request, result);
    image = result.Image;
    result.Image = DecodedImage{};
    return image.Pixels && SameFileContents(result.ReadStamp, source.ReadStamp) && image.Width == source.Width &&
           image.Height == source.Height && image.HasAlpha == source.HasAlpha;
}

} // namespace

PictureLoader::PictureLoader(std::vector<PictureSource> sources, size_t budgetBytes,
                             unsigned threadCount, std::function<void()> wake)
    : RowSources(std::move(sources)), Wake(std::move(wake)), Pictures(budgetBytes)
{
    Workers.Start(threadCount > 0 ? threadCount : 1, [this] { Work(); });
}

PictureLoader::~PictureLoader()
{
    {
        std::lock_guard<std::mutex> hold(Lock);
        Stopping = true;
        Queue.clear();
    }
    Changed.notify_all();
    Workers.Join();
}

size_t PictureLoader::RowBytes(size_t row) const
{
    const PictureSource& source = RowSources[row];
    return PictureBytes(source.Width, source.Height, source.HasAlpha);
}

// A decode holds no more pixels than its row expects, since the reader keeps no others,
// and besides them its read buffer.
size_t PictureLoader::InFlightBytes(size_t row) const
{
    return RowBytes(row) + PngReadBufferBytes(RowSources[row].ReadStamp.Size);
}

bool PictureLoader::Queueable(size_t row) const
{
    return row < RowSources.size() && RowSources[row].Width > 0 && !Contains(Loading, row) &&
           !Contains(Gone, row) && !Pictures.Holds(row);
}

void PictureLoader::Show(size_t first, size_t last)
{
    if (RowSources.empty() || first > last)
        return;
    last = std::min(last, RowSources.size() - 1);
    Pictures.Protect(first, last);
    std::lock_guard<std::mutex> hold(Lock);
    Queue.clear();
    for (size_t row = first; row <= last; ++row)
        if (Queueable(row))
            Queue.push_back(row);
    size_t ahead = std::min(last - first + 1, MaxAheadRows);
    size_t aheadBytes = 0;
    for (size_t step = 1; step <= ahead && aheadBytes <= Pictures.Budget() / 2; ++step) {
        if (Queueable(last + step)) {
            Queue.push_back(last + step);
            aheadBytes += RowBytes(last + step);
        }
        if (step <= first && Queueable(first - step)) {
            Queue.push_back(first - step);
            aheadBytes += RowBytes(first - step);
        }
    }
    Changed.notify_all();
}

void PictureLoader::TakeDelivered(std::vector<size_t>& arrived, std::vector<size_t>& gone)
{
    std::lock_guard<std::mutex> hold(Lock);
    arrived.swap(Arrived);
    Arrived.clear();
    gone.swap(NewlyGone);
    NewlyGone.clear();
    WakeSent = false;
}

bool PictureLoader::TakeRequest(std::unique_lock<std::mutex>& hold, size_t& row, size_t& bytes)
{
    size_t limit = Pictures.Budget() / LoadingBudgetDivisor;
    Changed.wait(hold, [&] {
        return Stopping ||
               (!Queue.empty() && (Loading.empty() || LoadingBytes + InFlightBytes(Queue.front()) <= limit));
    });
    if (Stopping)
        return false;
    row = Queue.front();
    Queue.pop_front();
    bytes = InFlightBytes(row);
    Loading.push_back(row);
    LoadingBytes += bytes;
    return true;
}

void PictureLoader::Load(size_t row)
{
    DecodedImage image;
    bool same = ReadSamePicture(RowSources[row], RowBytes(row), image);
    if (same)
        Pictures.Insert(row, std::make_shared<const Picture>(image));
    else
        ReleaseDecodedImage(image);

    bool wake;
    {
        std::lock_guard<std::mutex> hold(Lock);
        wake = !WakeSent;
        WakeSent = true;
        (same ? Arrived : NewlyGone).push_back(row);
        if (!same)
            Gone.push_back(row);
        Loading.erase(std::find(Loading.begin(), Loading.end(), row));
        LoadingBytes -= InFlightBytes(row);
    }
    Changed.notify_all();
    if (wake && Wake)
        Wake();
}

void PictureLoader::Work()
{
    std::unique_lock<std::mutex> hold(Lock);
    size_t row = 0;
    size_t bytes = 0;
    while (TakeRequest(hold, row, bytes)) {
        hold.unlock();
        Load(row);
        hold.lock();
    }
}
