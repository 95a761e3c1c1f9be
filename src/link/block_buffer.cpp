/*
 * A byte queue kept as a chain of heap blocks under one mutex. Appends fill the last block's free
 * room, then open a block of at least minimumBlock_. Take drains from the front and frees emptied
 * blocks, except a small lone block, which it rewinds for reuse. size_ always equals the unread
 * bytes across all blocks.
 */
#include "link/block_buffer.h"

#include <algorithm>
#include <cstring>

namespace ledsign {

// Zero becomes 1, so AddBlock never makes a block with no room.
BlockBuffer::BlockBuffer(size_t minimumBlock) : minimumBlock_(std::max<size_t>(minimumBlock, 1)) {}

BlockBuffer::Block& BlockBuffer::AddBlock(size_t capacity) {
    // The request is raised to the minimum: with a minimum of 4096, AddBlock(10) gives 4096 bytes.
    return blocks_.emplace_back(std::max(capacity, minimumBlock_));
}

size_t BlockBuffer::Append(const uint8_t* data, size_t n) {
    if (n == 0)
        return 0;
    const std::lock_guard lock(mutex_);
    size_t copied = 0;
    if (!blocks_.empty()) {
        Block& last = blocks_.back();
        copied = std::min(last.Room(), n);
        std::memcpy(last.data.get() + last.writeOffset, data, copied);
        last.writeOffset += copied;
    }
    if (copied < n) {
        // Sized for all n rather than only the rest: with 3 bytes of room and n = 10, 7 go into a
        // block of max(10, minimum).
        Block& block = AddBlock(n);
        std::memcpy(block.data.get(), data + copied, n - copied);
        block.writeOffset = n - copied;
    }
    size_ += n;
    // Everything is always taken, so the result is n.
    return n;
}

size_t BlockBuffer::Take(uint8_t* destination, size_t n) {
    const std::lock_guard lock(mutex_);
    size_t taken = 0;
    while (taken < n && !blocks_.empty()) {
        Block& first = blocks_.front();
        const size_t part = std::min(first.Unread(), n - taken);
        // A null destination skips n bytes without copying them.
        if (destination != nullptr)
            std::memcpy(destination + taken, first.data.get() + first.readOffset, part);
        first.readOffset += part;
        taken += part;
        if (first.Unread() > 0)
            break;
        // Emptied: keep a small lone block for the next append, release any other.
        if (blocks_.size() > 1 || first.capacity > 4 * minimumBlock_) {
            blocks_.pop_front();
        } else {
            first.readOffset = 0;
            first.writeOffset = 0;
            break;
        }
    }
    size_ -= taken;
    return taken;
}

size_t BlockBuffer::Peek(uint8_t* destination, size_t n) const {
    const std::lock_guard lock(mutex_);
    size_t copied = 0;
    for (const Block& block : blocks_) {
        if (copied == n)
            break;
        const size_t part = std::min(block.Unread(), n - copied);
        std::memcpy(destination + copied, block.data.get() + block.readOffset, part);
        copied += part;
    }
    return copied;
}

size_t BlockBuffer::Fill(size_t n, const std::function<size_t(uint8_t*, size_t)>& read) {
    if (n == 0)
        return 0;
    const std::lock_guard lock(mutex_);
    // Room has to exceed n strictly; otherwise a fresh block of at least n takes the read.
    const bool lastHasRoom = !blocks_.empty() && blocks_.back().Room() > n;
    Block& block = lastHasRoom ? blocks_.back() : AddBlock(n);
    // Whatever the reader reports is capped at n, the most it was offered.
    const size_t count = std::min(read(block.data.get() + block.writeOffset, n), n);
    block.writeOffset += count;
    size_ += count;
    // A fresh block that received nothing would only sit in the chain.
    if (!lastHasRoom && count == 0 && blocks_.size() > 1)
        blocks_.pop_back();
    return count;
}

void BlockBuffer::Clear() {
    const std::lock_guard lock(mutex_);
    blocks_.clear();
    size_ = 0;
}

size_t BlockBuffer::Size() const {
    const std::lock_guard lock(mutex_);
    return size_;
}

size_t BlockBuffer::BlockCount() const {
    const std::lock_guard lock(mutex_);
    return blocks_.size();
}

}  // namespace ledsign
