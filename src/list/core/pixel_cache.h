// Decoded pictures held under a fixed budget of bytes, the least recently drawn put out first.
#pragma once
#include "png/core/png_decode.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

// One decoded picture, shared by the cache and whoever draws it; its pixels are freed
// with the last holder.
struct Picture {
    DecodedImage Image;
    explicit Picture(DecodedImage& image);   // takes the pixels over
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    size_t Bytes() const;
};
using PicturePtr = std::shared_ptr<const Picture>;

// The bytes the pixels of a picture of this size and kind take, as the decoder lays them out.
size_t PictureBytes(int width, int height, bool hasAlpha);

// The pictures of the rows, by row. Safe to use from several threads at once.
class PixelCache {
public:
    explicit PixelCache(size_t budgetBytes);
    PixelCache(const PixelCache&) = delete;
    PixelCache& operator=(const PixelCache&) = delete;

    // Takes the picture in as the most recently drawn and puts out the least recently
    // drawn ones while the budget is exceeded. The protected rows are never put out, so a
    // picture on screen larger than the budget is still shown; a new picture that does not
    // fit beside them is not kept, unless it is the only one.
    void Insert(size_t row, PicturePtr picture);
    // The row's picture, marked as drawn now; null when not held.
    PicturePtr Find(size_t row);
    bool Holds(size_t row) const;
    // The rows first to last are on screen: they stay, whatever the budget.
    void Protect(size_t first, size_t last);
    size_t HeldBytes() const;
    size_t Budget() const { return BudgetBytes; }

private:
    using Entry = std::pair<size_t, PicturePtr>;
    void PutOutOverBudget(size_t newRow);
    bool IsProtected(size_t row) const { return row >= ProtectedFirst && row <= ProtectedLast; }

    const size_t BudgetBytes;
    mutable std::mutex Lock;
    size_t Held = 0;
    size_t ProtectedFirst = 1;
    size_t ProtectedLast = 0;
    std::list<Entry> Order;   // most recently drawn first
    std::unordered_map<size_t, std::list<Entry>::iterator> ByRow;
};
