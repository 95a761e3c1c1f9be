#pragma once
// A FIFO byte queue made of a chain of blocks, with its own lock: CnComm's receive and send
// buffers. Every operation takes the lock itself, so any thread may call any operation.
// A small emptied block stays allocated for reuse, so steady traffic does not allocate.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace ledsign {

class BlockBuffer {
  public:
    static constexpr size_t kDefaultMinimumBlock = 1024;

    explicit BlockBuffer(size_t minimumBlock = kDefaultMinimumBlock);
    virtual ~BlockBuffer() = default;
    BlockBuffer(const BlockBuffer&) = delete;
    BlockBuffer& operator=(const BlockBuffer&) = delete;

    // Copies n bytes in: first into the last block's free room, the rest into a new block of
    // max(n, minimum block) bytes. Returns n.
    size_t Append(const uint8_t* data, size_t n);
    // Removes up to n bytes from the front, copying them to `destination` unless it is null.
    // Returns how many were removed (fewer than n when fewer were held).
    size_t Take(uint8_t* destination, size_t n);
    // Copies up to n bytes from the front without removing them; returns the count copied.
    size_t Peek(uint8_t* destination, size_t n) const;
    // Lets `read` write up to n bytes straight into the buffer's tail (the last block when it
    // has more than n bytes of room, else a new block of max(n, minimum) bytes) and keeps what
    // it reports having written. The lock is held during `read`, so concurrent fills keep
    // their order. Returns the count kept.
    size_t Fill(size_t n, const std::function<size_t(uint8_t*, size_t)>& read);
    // Releases every block.
    void Clear();
    size_t Size() const;

    // For tests and diagnostics: how many blocks are allocated now.
    size_t BlockCount() const;

  private:
    struct Block {
        explicit Block(size_t capacity)
            : capacity(capacity), data(std::make_unique<uint8_t[]>(capacity)) {}
        size_t Unread() const { return writeOffset - readOffset; }
        size_t Room() const { return capacity - writeOffset; }

        size_t readOffset = 0;
        size_t writeOffset = 0;
        size_t capacity;
        std::unique_ptr<uint8_t[]> data;
    };

    Block& AddBlock(size_t capacity);

    mutable std::mutex mutex_;
    std::deque<Block> blocks_;
    size_t size_ = 0;
    const size_t minimumBlock_;
};

}  // namespace ledsign
