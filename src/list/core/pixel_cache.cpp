// Decoded pictures held under a fixed budget of bytes, the least recently drawn put out first.
#include "list/core/pixel_cache.h"

// Keeps decoded pictures in a list ordered by last use, with a map from row to list position and a
// running byte total held against the budget. Inserting puts a picture at the front, then evicts
// from the back, passing over protected rows; finding one moves it to the front. The calls that
// touch this state take the lock, and the eviction step relies on Insert holding it.
Picture::Picture(DecodedImage& image) : Image(image)
{
    image.Pixels = nullptr;
}

Picture::~Picture()
{
    ReleaseDecodedImage(Image);
}

size_t Picture::Bytes() const
{
    return static_cast<size_t>(Image.RowStride) * static_cast<size_t>(Image.Height);
}

size_t PictureBytes(int width, int height, bool hasAlpha)
{
    size_t rowBytes = static_cast<size_t>(width) * (hasAlpha ? 4 : 3);
    // Each row is rounded up to a multiple of 4 bytes: 5 pixels without alpha take 15 bytes,
    // counted as 16.
    return ((rowBytes + 3) & ~size_t{3}) * static_cast<size_t>(height);
}

PixelCache::PixelCache(size_t budgetBytes) : BudgetBytes(budgetBytes)
{
}

void PixelCache::Insert(size_t row, PicturePtr picture)
{
    if (!picture)
        return;
    std::lock_guard<std::mutex> hold(Lock);
    auto found = ByRow.find(row);
    if (found != ByRow.end()) {
        Held -= found->second->second->Bytes();
        Order.erase(found->second);
        ByRow.erase(found);
    }
    Held += picture->Bytes();
    Order.emplace_front(row, std::move(picture));
    ByRow[row] = Order.begin();
    PutOutOverBudget(row);
}

void PixelCache::PutOutOverBudget(size_t newRow)
{
    auto candidate = Order.end();
    while (Held > BudgetBytes && candidate != Order.begin()) {
        --candidate;
        size_t row = candidate->first;
        if (row == newRow || IsProtected(row))
            continue;
        Held -= candidate->second->Bytes();
        ByRow.erase(row);
        // erase returns the entry behind, already looked at, so the next step back reaches the
        // next more recently drawn one.
        candidate = Order.erase(candidate);
    }
    // a picture fetched ahead that does not fit beside the rows on screen is not kept:
    // it is fetched again when its row comes on screen
    if (Held > BudgetBytes && !IsProtected(newRow) && Order.size() > 1) {
        Held -= Order.front().second->Bytes();
        ByRow.erase(newRow);
        Order.pop_front();
    }
}

PicturePtr PixelCache::Find(size_t row)
{
    std::lock_guard<std::mutex> hold(Lock);
    auto found = ByRow.find(row);
    if (found == ByRow.end())
        return nullptr;
    // splice relinks the node without copying it, so the iterator kept in ByRow stays valid.
    Order.splice(Order.begin(), Order, found->second);
    return Order.front().second;
}

bool PixelCache::Holds(size_t row) const
{
    std::lock_guard<std::mutex> hold(Lock);
    return ByRow.count(row) != 0;
}

void PixelCache::Protect(size_t first, size_t last)
{
    std::lock_guard<std::mutex> hold(Lock);
    ProtectedFirst = first;
    ProtectedLast = last;
}

size_t PixelCache::HeldBytes() const
{
    std::lock_guard<std::mutex> hold(Lock);
    return Held;
}
