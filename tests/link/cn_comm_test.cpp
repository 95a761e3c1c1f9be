/*
 * Tests CnComm against a pseudo-terminal pair that a port map exposes as COM7, with the test
 * playing the far end. Opens by number or by path must succeed only for in-range numbers, real
 * terminals, supported rates and devices that no other opener or flock holds, and every failure
 * must leave the device free. In the default mode a read ends when the requested count has
 * arrived, after 100 ms of silence following data, or after 250 ms in total. Other tests cover the
 * line settings, the ByteStream view from SerialPortOpener, byte totals across a reopen, purging,
 * and overlapped reads with a per-call timeout.
 */
#include "link/cn_comm.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "driver_speed.h"
#include "link/serial_port_opener.h"
#include "pty_pair.h"

namespace ledsign {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::PtyPair;

constexpr int kBaud = 57600;

// Elapsed steady-clock time in whole milliseconds, so the timing bounds do not move with changes
// to the wall clock.
std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Each test gets a fresh pseudo-terminal pair, and SetUp stops the test if openpty failed.
class CnCommTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()) << "openpty failed"; }

    // COM7 leads to the pseudo-terminal.
    PortMap Ports() const { return PortMap({{7, pty.device()}}); }

    // CnComm opens pty.device(), while the test reads and writes the far end through pty.Receive
    // and pty.Send.
    PtyPair pty;
};

// Close returns 1 when it closed the port and 0 when the port was already closed. A second CnComm
// can then open the same device, which shows the hold was released.
TEST_F(CnCommTest, OpenByNumber_OpensTheMappedDeviceAndCloseReleasesIt) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_EQ(comm.Port(), 7);
    EXPECT_EQ(comm.DevicePath(), pty.device());

    EXPECT_EQ(comm.Close(), 1);
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(comm.Close(), 0) << "closing a closed port does nothing";
    CnComm other(0, Ports());
    EXPECT_TRUE(other.Open(7, kBaud)) << "the device is free again";
}

// OpenPath looks the path up in the port map to set Port(): 7 when mapped, and -1 when no entry
// names the device.
TEST_F(CnCommTest, OpenPath_TakesTheNumberThePortMapGivesTheDevice) {
    CnComm mapped(0, Ports());
    ASSERT_TRUE(mapped.OpenPath(pty.device(), kBaud));
    EXPECT_EQ(mapped.Port(), 7);
    mapped.Close();

    CnComm unmapped;
    ASSERT_TRUE(unmapped.OpenPath(pty.device(), kBaud));
    EXPECT_EQ(unmapped.Port(), -1);
}

// Valid numbers run from 1 to 1024. 0, negatives and anything above 1024 fail without opening a
// device and leave Port() at -1, while 1024 opens.
TEST_F(CnCommTest, PortNumberOutOfRange_FailsWithoutTouchingAnything) {
    CnComm comm(0, PortMap({{1, pty.device()}, {1024, pty.device()}}));
    for (const int port : {0, -1, 1025, 100000}) {
        EXPECT_FALSE(comm.Open(port, kBaud)) << port;
        EXPECT_FALSE(comm.IsOpen());
        EXPECT_EQ(comm.Port(), -1) << "a refused number is not stored";
    }
    EXPECT_TRUE(comm.Open(1024, kBaud)) << "COM1024 is in range";
}

// A mapped path that does not exist fails. A number with no map entry has no default device above
// COM96, so COM500 fails as well.
TEST_F(CnCommTest, NumberWithoutDevice_FailsAndStaysClosed) {
    CnComm comm(0, PortMap({{7, "/nonexistent/ttyX"}}));
    EXPECT_FALSE(comm.Open(7, kBaud));
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_FALSE(comm.Open(500, kBaud)) << "no default device above COM96";
}

// A regular file is not a terminal, so OpenPath refuses it. The process id in the name keeps
// concurrent runs from sharing the file.
TEST_F(CnCommTest, PathThatIsNoTerminal_IsRefused) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("cn_comm_not_a_tty_" + std::to_string(getpid()));
    std::ofstream(file) << "x";
    CnComm comm;
    EXPECT_FALSE(comm.OpenPath(file.string(), kBaud));
    EXPECT_FALSE(comm.IsOpen());
    std::filesystem::remove(file);
}

// Two CnComm objects in one process exclude each other on the same device. The refusal leaves the
// holder open, and the device becomes free as soon as the holder closes.
TEST_F(CnCommTest, SecondOpenerInThisProcess_IsRefusedWhileTheFirstHoldsThePort) {
    CnComm first(0, Ports());
    ASSERT_TRUE(first.Open(7, kBaud));

    CnComm second(0, Ports());
    EXPECT_FALSE(second.Open(7, kBaud));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(first.IsOpen()) << "the refused opener does not disturb the holder";

    first.Close();
    EXPECT_TRUE(second.Open(7, kBaud));
}

// An exclusive flock held on another descriptor makes Open fail. Closing that descriptor drops the
// lock, after which Open succeeds.
TEST_F(CnCommTest, PortLockedByAnotherProgram_IsRefused) {
    const int other = ::open(pty.device().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    CnComm comm(0, Ports());
    EXPECT_FALSE(comm.Open(7, kBaud));
    ::close(other);
    EXPECT_TRUE(comm.Open(7, kBaud));
}

// Destruction releases the device just as Close does, so a new CnComm can open it.
TEST_F(CnCommTest, DestroyingAnOpenPort_ClosesIt) {
    {
        CnComm comm(0, Ports());
        ASSERT_TRUE(comm.Open(7, kBaud));
    }
    CnComm again(0, Ports());
    EXPECT_TRUE(again.Open(7, kBaud));
}

// For each supported rate, the driver speed and Baud() match the request. The line is 8 data bits,
// no parity and one stop bit, with input translation, flow control, canonical mode, echo, signals
// and output processing all off.
TEST_F(CnCommTest, EachSupportedBaud_IsSetRaw8N1OnTheDevice) {
    for (const int baud : {9600, 28800, 57600, 115200}) {
        CnComm comm(0, Ports());
        ASSERT_TRUE(comm.Open(7, baud)) << baud;
        EXPECT_EQ(test::DriverOutputSpeed(pty.slave()), baud);
        EXPECT_EQ(comm.Baud(), baud);

        termios line{};
        ASSERT_EQ(tcgetattr(pty.slave(), &line), 0);
        EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << baud;
        EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB), 0u) << "no parity, one stop bit";
        EXPECT_EQ(line.c_iflag & (INPCK | IXON | IXOFF | ICRNL | ISTRIP), 0u)
            << "no parity check, flow control or translation";
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw, no echo";
        EXPECT_EQ(line.c_oflag & OPOST, 0u);
        EXPECT_NE(line.c_cflag & CLOCAL, 0u) << "carrier detect must not hang up the line";
    }
}

// Rates 0, -1, 49 and 4000001 are refused, and each refusal leaves the device free for a later
// open at 57600.
TEST_F(CnCommTest, UnsupportedBaud_FailsAndLeavesThePortFree) {
    for (const int baud : {0, -1, 49, 4'000'001}) {
        CnComm comm(0, Ports());
        EXPECT_FALSE(comm.Open(7, baud)) << baud;
        EXPECT_FALSE(comm.IsOpen());
    }
    CnComm comm(0, Ports());
    EXPECT_TRUE(comm.Open(7, kBaud));
}

// SetupPort is made to fail after the device has been opened. Open must then close it again and
// release it, so another CnComm can still take the port.
TEST_F(CnCommTest, SetupRejected_EndsClosedAndReleasesTheDevice) {
    class RejectingSetup : public CnComm {
      public:
        using CnComm::CnComm;

      protected:
        bool SetupPort() override { return false; }
    };
    RejectingSetup comm(0, Ports());
    EXPECT_FALSE(comm.Open(7, kBaud));
    EXPECT_FALSE(comm.IsOpen());
    CnComm other(0, Ports());
    EXPECT_TRUE(other.Open(7, kBaud));
}

// The default mode uses a 100 ms gap between bytes and 250 ms totals for reads and writes; the
// timing tests below rely on these values.
TEST_F(CnCommTest, SynchronousMode_UsesTheCardLinkTimeouts) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    EXPECT_EQ(comm.Timeouts().readInterval, 100u);
    EXPECT_EQ(comm.Timeouts().readTotalConstant, 250u);
    EXPECT_EQ(comm.Timeouts().writeTotalConstant, 250u);
}

TEST_F(CnCommTest, WriteThenFarEndReplies_BytesPassBothWays) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    // CR, XON, XOFF and 0xFF would be altered or swallowed by any translation or flow control, so
    // both directions must carry them unchanged.
    const uint8_t frame[] = {0x74, 0x00, 0x0A, 0x0D, 0x11, 0x13, 0xFF};  // CR, XON, XOFF too
    EXPECT_EQ(comm.WritePort(frame, sizeof frame), sizeof frame);
    EXPECT_EQ(pty.Receive(sizeof frame), std::vector<uint8_t>(std::begin(frame), std::end(frame)));

    pty.Send({0x06, 0x0D, 0x11});
    uint8_t reply[3] = {};
    EXPECT_EQ(comm.ReadBytes(reply, 3), 3u);
    EXPECT_EQ(reply[0], 0x06);
    EXPECT_EQ(reply[1], 0x0D) << "no CR translation";
    EXPECT_EQ(reply[2], 0x11) << "XON is data, not flow control";
}

// opener.Open returns the opened port as a ByteStream. While `line` lives the port stays held, so
// a second open of COM7 returns null, as does COM8, which has no device.
TEST_F(CnCommTest, ByteStreamView_WritesAndReadsWithTheSameTiming) {
    SerialPortOpener opener(Ports());
    std::unique_ptr<ByteStream> line = opener.Open(7, kBaud);
    ASSERT_NE(line, nullptr);
    const uint8_t challenge[] = {0x5A};
    EXPECT_EQ(line->Write(challenge), 1u);
    EXPECT_EQ(pty.Receive(1), std::vector<uint8_t>{0x5A});
    pty.Send({0xA5});
    EXPECT_EQ(line->Read(1), std::vector<uint8_t>{0xA5});

    EXPECT_EQ(opener.Open(7, kBaud), nullptr) << "the port is still held by the first line";
    EXPECT_EQ(opener.Open(8, kBaud), nullptr) << "COM8 has no device here";
}

// All four bytes are already queued, so the read ends on count without waiting out the 100 ms gap.
TEST_F(CnCommTest, ReadWhenAllBytesAlreadyArrived_ReturnsAtOnce) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    pty.Send({1, 2, 3, 4});
    std::this_thread::sleep_for(20ms);

    const Clock::time_point start = Clock::now();
    uint8_t bytes[4] = {};
    EXPECT_EQ(comm.ReadBytes(bytes, 4), 4u);
    EXPECT_LT(Since(start), 90ms) << "nothing to wait for";
}

// With nothing arriving, the read ends at the 250 ms total. The 245 ms lower bound allows for
// clock rounding.
TEST_F(CnCommTest, ReadOnSilence_ReturnsNothingAfterTheTotalTimeout) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    const Clock::time_point start = Clock::now();
    uint8_t byte = 0xEE;
    EXPECT_EQ(comm.ReadBytes(&byte, 1), 0u);
    const auto elapsed = Since(start);
    EXPECT_GE(elapsed, 245ms) << "must not give up before the 250 ms timeout";
    EXPECT_LT(elapsed, 1000ms) << "must not hang";
}

// The burst arrives about 20 ms in. Asking for 511 bytes means the read cannot end on count, so 20
// ms plus 100 ms of silence gives the 115 ms lower bound, still under the 250 ms total.
TEST_F(CnCommTest, BurstThenSilence_ReturnsAboutAnIntervalAfterTheLastByte) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    std::thread farEnd([&] {
        std::this_thread::sleep_for(20ms);
        pty.Send({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    });
    const Clock::time_point start = Clock::now();
    uint8_t bytes[511] = {};
    const size_t got = comm.ReadBytes(bytes, sizeof bytes);
    const auto elapsed = Since(start);
    farEnd.join();

    EXPECT_EQ(got, 10u);
    EXPECT_GE(elapsed, 115ms) << "100 ms of silence after the burst at 20 ms";
    EXPECT_LT(elapsed, 245ms) << "ended by the silence, not by the total timeout";
}

// The 180 ms pause is longer than the 100 ms gap, so the first read ends with 2 bytes. The later
// bytes stay queued and are returned by the next read.
TEST_F(CnCommTest, GapLongerThanTheInterval_EndsTheReadBeforeTheSecondBurst) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    std::thread farEnd([&] {
        pty.Send({1, 2});
        std::this_thread::sleep_for(180ms);
        pty.Send({3, 4});
    });
    uint8_t bytes[16] = {};
    EXPECT_EQ(comm.ReadBytes(bytes, sizeof bytes), 2u);
    farEnd.join();
    EXPECT_EQ(comm.ReadBytes(bytes, sizeof bytes), 2u)
        << "the second burst waits for the next read";
    EXPECT_EQ(bytes[0], 3);
}

// One byte every 50 ms never leaves a 100 ms gap, so only the 250 ms total stops the read, after
// about five bytes. The bounds of 3 to 9 absorb scheduling jitter, and stop ends the sender early.
TEST_F(CnCommTest, SteadyTrickle_IsCutOffByTheTotalTimeout) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    std::atomic<bool> stop = false;
    std::thread farEnd([&] {
        for (uint8_t i = 1; !stop && i < 20; ++i) {
            pty.Send({i});
            std::this_thread::sleep_for(50ms);
        }
    });
    const Clock::time_point start = Clock::now();
    uint8_t bytes[64] = {};
    const size_t got = comm.ReadBytes(bytes, sizeof bytes);
    const auto elapsed = Since(start);
    stop = true;
    farEnd.join();

    EXPECT_GE(got, 3u);
    EXPECT_LT(got, 10u);
    EXPECT_GE(elapsed, 245ms);
    EXPECT_LT(elapsed, 1000ms);
}

// ReadTerminated reads at most capacity-1 bytes, writes a zero after them and returns the buffer.
// With no reply the first byte becomes 0; 'O','K','!' into capacity 3 keeps 'O','K' and leaves '!'
// for the next read. Capacity 0 writes nothing, and capacity 1 writes only the terminator without
// waiting.
TEST_F(CnCommTest, ReadTerminated_ZeroTerminatesWhatArrived) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));

    uint8_t reply[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(comm.ReadTerminated(reply, 2, 1000), reply);
    EXPECT_EQ(reply[0], 0) << "a missing reply reads as a zero byte";

    pty.Send({'O', 'K', '!'});
    std::this_thread::sleep_for(20ms);
    comm.ReadTerminated(reply, 3, 1000);
    EXPECT_EQ(reply[0], 'O');
    EXPECT_EQ(reply[1], 'K');
    EXPECT_EQ(reply[2], 0) << "at most capacity-1 bytes";
    comm.ReadTerminated(reply, 2, 1000);
    EXPECT_EQ(reply[0], '!') << "the rest waits for the next read";

    uint8_t untouched = 0xEE;
    comm.ReadTerminated(&untouched, 0, 0);
    EXPECT_EQ(untouched, 0xEE);
    const Clock::time_point start = Clock::now();
    comm.ReadTerminated(&untouched, 1, 0);
    EXPECT_EQ(untouched, 0);
    EXPECT_LT(Since(start), 100ms) << "nothing to read for capacity 1";
}

TEST_F(CnCommTest, CloseRightAfterAWrite_LosesNothingOnTheWay) {
    // Close purges the queues; bytes already handed to the far end must survive it, or an
    // exchange's closing byte goes missing. The loss was a race, hence the repetitions.
    const std::vector<uint8_t> data(3000, 0x73);
    for (int round = 0; round < 20; ++round) {
        CnComm comm(0, Ports());
        ASSERT_TRUE(comm.Open(7, kBaud));
        ASSERT_EQ(comm.WritePort(data.data(), data.size()), data.size());
        comm.Close();
        // Receive waits up to 500 ms for all 3000 bytes; getting fewer means Close dropped output
        // that had already been written.
        ASSERT_EQ(pty.Receive(data.size(), 500ms).size(), data.size()) << "round " << round;
    }
}

// WritePort and Write both add to BytesWritten, 5 + 3 = 8. Reopening does not reset the totals, so
// after 2 more bytes the total is 10.
TEST_F(CnCommTest, ByteTotals_CountEveryReadAndWriteAcrossReopen) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    const uint8_t out[5] = {1, 2, 3, 4, 5};
    comm.WritePort(out, 5);
    comm.Write(3, out);
    pty.Send({9, 9, 9});
    uint8_t in[3];
    comm.ReadBytes(in, 3);
    EXPECT_EQ(comm.BytesWritten(), 8u);
    EXPECT_EQ(comm.BytesRead(), 3u);

    ASSERT_TRUE(comm.Open(7, kBaud));  // closes and reopens
    comm.WritePort(out, 2);
    EXPECT_EQ(comm.BytesWritten(), 10u) << "totals are never reset";
    EXPECT_EQ(comm.BytesRead(), 3u);
}

// On a port that was never opened, every I/O call returns 0, an empty result or false, without
// touching any device.
TEST_F(CnCommTest, ClosedPort_ReadsAndWritesNothing) {
    CnComm comm(0, Ports());
    const uint8_t out[1] = {1};
    uint8_t in[1];
    EXPECT_EQ(comm.WritePort(out, 1), 0u);
    EXPECT_EQ(comm.Write(1, out), 0u);
    EXPECT_EQ(comm.ReadBytes(in, 1), 0u);
    EXPECT_TRUE(comm.Read(1).empty());
    EXPECT_FALSE(comm.Purge(kPurgeAll));
}

// The bytes sent while the port was closed wait in the terminal. Open discards them, so a new
// exchange does not read a stale reply.
TEST_F(CnCommTest, Open_DiscardsBytesThatArrivedBeforeIt) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    comm.Close();
    pty.Send({0x55, 0x55});
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(comm.Open(7, kBaud));
    uint8_t byte = 0;
    EXPECT_EQ(comm.ReadBytes(&byte, 1), 0u) << "stale bytes from before the exchange are gone";
}

// The purge drops the three queued bytes, so the read sees only the byte sent after it.
TEST_F(CnCommTest, PurgeInput_DropsWaitingBytes) {
    CnComm comm(0, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    pty.Send({1, 2, 3});
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(comm.Purge(PurgeClearInput | PurgeAbortRead));
    pty.Send({4});
    uint8_t bytes[4] = {};
    EXPECT_EQ(comm.ReadBytes(bytes, 4), 1u);
    EXPECT_EQ(bytes[0], 4);
}

// Overlapped mode sets a 500 ms read total, but the third argument gives each read its own timeout
// in milliseconds. With 3 ms the read returns the two queued bytes at once; with 120 ms on a
// silent line it returns 0 after about 120 ms, well under 500 ms.
TEST_F(CnCommTest, OverlappedRead_HonoursItsOwnTimeout) {
    CnComm comm(ModeOverlapped, Ports());
    ASSERT_TRUE(comm.Open(7, kBaud));
    EXPECT_EQ(comm.Timeouts().readTotalConstant, 500u);

    pty.Send({1, 2});
    std::this_thread::sleep_for(20ms);
    uint8_t bytes[8] = {};
    Clock::time_point start = Clock::now();
    EXPECT_EQ(comm.ReadBytes(bytes, 8, 3), 2u) << "under 6 ms: only what is at hand";
    EXPECT_LT(Since(start), 50ms);

    start = Clock::now();
    EXPECT_EQ(comm.ReadBytes(bytes, 8, 120), 0u);
    const auto elapsed = Since(start);
    EXPECT_GE(elapsed, 115ms);
    EXPECT_LT(elapsed, 600ms);
}

}  // namespace
}  // namespace ledsign
