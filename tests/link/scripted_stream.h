#pragma once
// In-memory stand-ins for the serial port in unit tests. A ScriptedLine plays fixed replies
// (an empty reply is silence) and records what was written; an InProcessCard answers with the
// card simulator's state machine, without a terminal and without the link's timeouts. Both
// sit behind a PortOpener that can also refuse to open.

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "cardsim/card_simulator.h"
#include "link/byte_stream.h"

namespace ledsign::test {

using Bytes = std::vector<uint8_t>;

// What a scripted port does and what it saw; shared by every stream opened on it.
struct ScriptedLine {
    std::deque<Bytes> replies;  // handed out by successive reads; when used up, silence
    size_t writeLimit = std::numeric_limits<size_t>::max();  // accepted per write call
    bool refuseOpen = false;

    Bytes written;
    std::vector<size_t> readCounts;          // the count asked for by every read
    std::vector<std::pair<int, int>> opens;  // (port, baud) of every open
    int closes = 0;
};

class ScriptedStream : public ByteStream {
  public:
    explicit ScriptedStream(ScriptedLine& line) : line_(line) {}
    ~ScriptedStream() override { ++line_.closes; }

    size_t Write(std::span<const uint8_t> bytes) override {
        const size_t n = std::min(bytes.size(), line_.writeLimit);
        line_.written.insert(line_.written.end(), bytes.begin(), bytes.begin() + n);
        return n;
    }
    std::vector<uint8_t> Read(size_t count) override {
        line_.readCounts.push_back(count);
        if (line_.replies.empty())
            return {};
        Bytes reply = std::move(line_.replies.front());
        line_.replies.pop_front();
        if (reply.size() > count)
            reply.resize(count);
        return reply;
    }

  private:
    ScriptedLine& line_;
};

class ScriptedOpener : public PortOpener {
  public:
    explicit ScriptedOpener(ScriptedLine& line) : line_(line) {}
    std::unique_ptr<ByteStream> Open(int port, int baud) override {
        line_.opens.emplace_back(port, baud);
        if (line_.refuseOpen)
            return nullptr;
        return std::make_unique<ScriptedStream>(line_);
    }

  private:
    ScriptedLine& line_;
};

// The card simulator answering in-process: every write is fed to it at once and its replies
// wait for the next reads. Records the PC's bytes like a ScriptedLine.
struct InProcessCard {
    cardsim::CardSimulator card;
    Bytes pending;  // replies not read yet
    Bytes written;
    size_t writeLimit = std::numeric_limits<size_t>::max();
    bool refuseOpen = false;
    int opens = 0;
    int closes = 0;
};

class InProcessStream : public ByteStream {
  public:
    explicit InProcessStream(InProcessCard& card) : card_(card) {}
    ~InProcessStream() override {
        ++card_.closes;
        card_.pending.clear();
        card_.card.LineReset();
    }

    size_t Write(std::span<const uint8_t> bytes) override {
        const auto accepted = bytes.first(std::min(bytes.size(), card_.writeLimit));
        card_.written.insert(card_.written.end(), accepted.begin(), accepted.end());
        const Bytes replies = card_.card.Receive(accepted);
        card_.pending.insert(card_.pending.end(), replies.begin(), replies.end());
        return accepted.size();
    }
    std::vector<uint8_t> Read(size_t count) override {
        const size_t n = std::min(count, card_.pending.size());
        Bytes reply(card_.pending.begin(), card_.pending.begin() + static_cast<ptrdiff_t>(n));
        card_.pending.erase(card_.pending.begin(),
                            card_.pending.begin() + static_cast<ptrdiff_t>(n));
        return reply;
    }
    bool LineDropped() const override { return card_.card.hungUp(); }

  private:
    InProcessCard& card_;
};

class InProcessOpener : public PortOpener {
  public:
    explicit InProcessOpener(InProcessCard& card) : card_(card) {}
    std::unique_ptr<ByteStream> Open(int, int) override {
        ++card_.opens;
        if (card_.refuseOpen)
            return nullptr;
        return std::make_unique<InProcessStream>(card_);
    }

  private:
    InProcessCard& card_;
};

}  // namespace ledsign::test
