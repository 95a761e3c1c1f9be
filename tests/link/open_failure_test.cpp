// Why a port did not open: the reason the system gave, carried from CnComm through the
// opener, and the text the operator reads.
#include "link/open_failure.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "link/cn_comm.h"
#include "link/serial_port_opener.h"
#include "pty_pair.h"

namespace ledsign {
namespace {

using test::PtyPair;

constexpr int kBaud = 57600;

// A regular file where a port was expected; removed again at the end.
struct PlainFile {
    // Puts the process id in the name so test processes running at once each get their own file;
    // the one byte makes the file exist, which keeps the not-a-terminal and permission cases apart
    // from a missing device.
    PlainFile()
        : path(std::filesystem::temp_directory_path() /
               ("open_failure_plain_" + std::to_string(getpid()))) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any test opens the path.
        std::ofstream(path) << "x";
    }
    ~PlainFile() { std::filesystem::remove(path); }
    std::filesystem::path path;
};

// Each errno of the open or lock step lands on one kind, and port, device and errno are carried
// through unchanged; EWOULDBLOCK is what a non-blocking flock returns when someone else holds the
// lock, and EIO falls to kOther.
TEST(OpenFailureTest, ErrnoOfOpenOrLock_MapsToTheReasonTheOperatorCanActOn) {
    const struct {
        int error;
        OpenFailureKind kind;
    } cases[] = {
        {ENOENT, OpenFailureKind::kNoDevice},
        {ENODEV, OpenFailureKind::kNoDevice},
        {ENXIO, OpenFailureKind::kNoDevice},
        {EBUSY, OpenFailureKind::kInUse},
        {EWOULDBLOCK, OpenFailureKind::kInUse},
        {EACCES, OpenFailureKind::kPermissionDenied},
        {EPERM, OpenFailureKind::kPermissionDenied},
        {ENOTTY, OpenFailureKind::kNotATerminal},
        {EIO, OpenFailureKind::kOther},
    };
    for (const auto& c : cases) {
        const OpenFailure failure = OpenFailureFromErrno(3, "/dev/ttyS2", c.error);
        EXPECT_EQ(failure.kind, c.kind) << c.error;
        EXPECT_EQ(failure.port, 3);
        EXPECT_EQ(failure.device, "/dev/ttyS2");
        EXPECT_EQ(failure.error, c.error);
    }
}

// Texts lead with the COM number and device, then a full-width colon and the reason; a port of -1
// drops the COM part and an empty device drops the path. The last field shows up only in the
// line-settings text, as the rate named there.
TEST(OpenFailureTest, Texts_NamePortAndDeviceAndTellHowToFixPermissions) {
    const struct {
        OpenFailure failure;
        std::string text;
    } cases[] = {
        {{OpenFailureKind::kNoDevice, 33, "/dev/ttyUSB0", ENOENT, 0},
         "COM33 /dev/ttyUSB0：设备不存在"},
        {{OpenFailureKind::kInUse, 3, "/dev/ttyS2", EBUSY, 0},
         "COM3 /dev/ttyS2：串口正被其他程序占用"},
        {{OpenFailureKind::kPermissionDenied, 3, "/dev/ttyS2", EACCES, 0},
         "COM3 /dev/ttyS2：没有访问权限，请把用户加入 dialout 组（sudo usermod -aG dialout $USER，"
         "然后重新登录）"},
        {{OpenFailureKind::kNotATerminal, 5, "/tmp/x", ENOTTY, 0}, "COM5 /tmp/x：不是串口设备"},
        {{OpenFailureKind::kNoDeviceForNumber, 500, "", 0, 0},
         "COM500：没有对应的设备，请在 LED.ini 的 [PORTS] 段中指定（如 COM500=/dev/ttyUSB0）"},
        {{OpenFailureKind::kLineSettings, 1, "/dev/ttyS0", 0, 12345},
         "COM1 /dev/ttyS0：设备不接受波特率 12345 或线路设置"},
        {{OpenFailureKind::kOther, 1, "/dev/ttyS0", 0, 0}, "COM1 /dev/ttyS0：无法打开"},
        // Opened by its path without a COM number.
        {{OpenFailureKind::kNoDevice, -1, "/dev/pts/9", ENOENT, 0}, "/dev/pts/9：设备不存在"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenFailureText(c.failure), c.text);
    // With errno 0 the kOther text is just the fixed phrase above; with EIO it must also hold a
    // full-width parenthesis, where the system's wording goes.
    EXPECT_NE(OpenFailureText({OpenFailureKind::kOther, 1, "/dev/ttyS0", EIO, 0}).find("（"),
              std::string::npos)
        << "the system's own wording of an unexpected error is kept";
}

// The reason is joined after a newline; a default-constructed failure adds nothing, so callers can
// pass it whether or not an open failed.
TEST(OpenFailureTest, ReasonGoesOnASecondLineAndNothingIsAddedWhenUnknown) {
    const OpenFailure missing{OpenFailureKind::kNoDevice, 3, "/dev/ttyS2", ENOENT, 0};
    EXPECT_EQ(WithOpenFailureReason("打开串口失败！请检查串口", missing),
              "打开串口失败！请检查串口\nCOM3 /dev/ttyS2：设备不存在");
    EXPECT_EQ(WithOpenFailureReason("打开串口失败！请检查串口", OpenFailure{}),
              "打开串口失败！请检查串口");
}

class CnCommOpenFailureTest : public ::testing::Test {
  protected:
    // A failed ASSERT here ends the test before its body runs, so no test below touches a terminal
    // that was never created.
    void SetUp() override { ASSERT_TRUE(pty.ok()) << "openpty failed"; }
    PtyPair pty;
};

// One CnComm is reused, so each refusal must replace the record of the one before; 0 and 1025 fall
// outside 1 to 1024, and 500 is a valid number with no default device and no mapping, hence the
// empty device.
TEST_F(CnCommOpenFailureTest, EachRefusal_RecordsItsReasonAndDevice) {
    PlainFile plain;
    CnComm comm(0, PortMap({{1, "/nonexistent/ttyLED"}, {2, plain.path.string()}}));
    const struct {
        int port;
        OpenFailureKind kind;
        std::string device;
    } cases[] = {
        {1, OpenFailureKind::kNoDevice, "/nonexistent/ttyLED"},
        {2, OpenFailureKind::kNotATerminal, plain.path.string()},
        {500, OpenFailureKind::kNoDeviceForNumber, ""},
        {0, OpenFailureKind::kBadNumber, ""},
        {1025, OpenFailureKind::kBadNumber, ""},
    };
    for (const auto& c : cases) {
        // The recorded port is the number asked for, even when that number is out of range.
        EXPECT_FALSE(comm.Open(c.port, kBaud)) << c.port;
        EXPECT_EQ(comm.LastOpenFailure().kind, c.kind) << c.port;
        EXPECT_EQ(comm.LastOpenFailure().port, c.port);
        EXPECT_EQ(comm.LastOpenFailure().device, c.device) << c.port;
        EXPECT_FALSE(comm.IsOpen());
    }
}

// A second CnComm on a device already held fails, and so does one against a plain descriptor
// holding flock on it, so the open itself takes that lock. The last open shows that success clears
// the recorded reason.
TEST_F(CnCommOpenFailureTest, PortHeldByAnotherOpener_IsReportedInUse) {
    const PortMap ports({{7, pty.device()}});
    CnComm holder(0, ports);
    ASSERT_TRUE(holder.Open(7, kBaud));
    CnComm second(0, ports);
    EXPECT_FALSE(second.Open(7, kBaud));
    EXPECT_EQ(second.LastOpenFailure().kind, OpenFailureKind::kInUse);
    EXPECT_EQ(second.LastOpenFailure().device, pty.device());

    holder.Close();
    // O_NOCTTY keeps the test process from taking the terminal as its controlling terminal.
    const int other = ::open(pty.device().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    // LOCK_NB makes this fail at once instead of blocking if the lock were still held; closing
    // `other` below releases it.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(second.Open(7, kBaud)) << "another program's lock";
    EXPECT_EQ(second.LastOpenFailure().kind, OpenFailureKind::kInUse);
    ::close(other);

    EXPECT_TRUE(second.Open(7, kBaud));
    EXPECT_EQ(second.LastOpenFailure().kind, OpenFailureKind::kUnknown)
        << "a successful open leaves no reason behind";
}

TEST_F(CnCommOpenFailureTest, DeviceWithoutPermission_SaysPermissionDenied) {
    // Root opens whatever the mode says, so this needs an ordinary user; the errno mapping
    // itself is covered above for every user.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: file permissions do not stop root";
    PlainFile plain;
    // With every mode bit cleared, opening the file fails with EACCES for an ordinary user.
    std::filesystem::permissions(plain.path, std::filesystem::perms::none);
    CnComm comm(0, PortMap({{4, plain.path.string()}}));
    EXPECT_FALSE(comm.Open(4, kBaud));
    EXPECT_EQ(comm.LastOpenFailure().kind, OpenFailureKind::kPermissionDenied);
}

// The reason comes back through the out-parameter alongside a null result; a successful open
// leaves kUnknown in it.
TEST_F(CnCommOpenFailureTest, SerialPortOpener_HandsTheReasonOn) {
    SerialPortOpener opener(PortMap({{1, "/nonexistent/ttyLED"}, {2, pty.device()}}));
    OpenFailure why;
    EXPECT_EQ(opener.OpenWithReason(1, kBaud, why), nullptr);
    EXPECT_EQ(why.kind, OpenFailureKind::kNoDevice);
    EXPECT_EQ(why.device, "/nonexistent/ttyLED");

    OpenFailure none;
    EXPECT_NE(opener.OpenWithReason(2, kBaud, none), nullptr);
    EXPECT_EQ(none.kind, OpenFailureKind::kUnknown);
}

// Lines set with SetDirect are named in the text only by device or address, while SetOverride
// numbers keep their COM prefix; rfind at 0 checks only that the text starts with the expected
// part.
TEST_F(CnCommOpenFailureTest, LinesNamedDirectly_AreNamedAsGivenWithoutTheirMadeUpNumber) {
    PortMap ports;
    ports.SetDirect(1024, "/nonexistent/ttyLED");
    // Nothing is expected to listen on loopback port 1, so the connection is refused.
    ports.SetDirect(1023, "tcp://127.0.0.1:1");
    ports.SetOverride(5, "/nonexistent/ttyMapped");
    SerialPortOpener opener(ports);
    const struct {
        int port;
        std::string text;
    } cases[] = {
        {1024, "/nonexistent/ttyLED：设备不存在"},
        {1023, "tcp://127.0.0.1:1：连接被拒绝，请检查串口服务器的地址和端口"},
        {5, "COM5 /nonexistent/ttyMapped：设备不存在"},  // a number of the settings file's
    };
    for (const auto& c : cases) {
        OpenFailure why;
        EXPECT_EQ(opener.OpenWithReason(c.port, kBaud, why), nullptr) << c.port;
        EXPECT_EQ(OpenFailureText(why).rfind(c.text, 0), 0u) << OpenFailureText(why);
    }
}

}  // namespace
}  // namespace ledsign
