/* A stand-in for the Bluetooth link library: the five functions over the pseudo-terminal of
 * nivarel-sim named by NIVAREL_BT_DEVICE. The radio link of a real library has no line rate;
 * this one sets 4800 baud for the version query and afterwards the rate the device announced. */
#include <fcntl.h>
#include <poll.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static atomic_int g_fd = -1;
static atomic_uint g_dataRate = 0;
static atomic_uint g_lineRate = 0;
static atomic_int g_versionBytes = -1; /* bytes of the version reply seen; -1 = none expected */
static unsigned char g_version[13];

static speed_t SpeedOf(unsigned rate) {
  switch (rate) {
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return 0;
  }
}

static void SetRate(unsigned rate) {
  struct termios tio;
  if (rate == atomic_load(&g_lineRate) || tcgetattr(g_fd, &tio) != 0) return;
  cfmakeraw(&tio);
  cfsetispeed(&tio, SpeedOf(rate));
  cfsetospeed(&tio, SpeedOf(rate));
  tcsetattr(g_fd, TCSANOW, &tio);
  atomic_store(&g_lineRate, rate);
}

int mydlldlg(void) {
  const char* path = getenv("NIVAREL_BT_DEVICE");
  if (!path) return 0;
  int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 0;
  atomic_store(&g_fd, fd);
  return 1;
}

int ConnectSocket(void) {
  return atomic_load(&g_fd) >= 0;
}

int WSABT_IsConnected(void) {
  return atomic_load(&g_fd) >= 0;
}

int WSABT_SendData(const unsigned char* bytes, int count) {
  int fd = atomic_load(&g_fd);
  if (fd < 0) return 0;
  if (count >= 3 && bytes[2] == 0xFD) {
    SetRate(4800);
    atomic_store(&g_versionBytes, 0);
  } else if (atomic_load(&g_dataRate) != 0) {
    SetRate(atomic_load(&g_dataRate));
  }
  return write(fd, bytes, (size_t)count) == count;
}

/* Learns the data rate from bytes 9-12 of the version reply. */
static void WatchVersionReply(const unsigned char* bytes, int count) {
  int seen = atomic_load(&g_versionBytes);
  for (int i = 0; i < count && seen >= 0 && seen < 13; ++i) g_version[seen++] = bytes[i];
  if (seen == 13) {
    if (g_version[0] == 0x55 && g_version[1] == 0xAA) {
      atomic_store(&g_dataRate, (unsigned)g_version[9] << 24 | (unsigned)g_version[10] << 16 |
                                    (unsigned)g_version[11] << 8 | g_version[12]);
    }
    seen = -1;
  }
  atomic_store(&g_versionBytes, seen);
}

int WSABT_RecvData(unsigned char* buffer, int atMost, int wait) {
  int fd = atomic_load(&g_fd);
  if (fd < 0) return 0;
  struct pollfd pfd = {fd, POLLIN, 0};
  if (poll(&pfd, 1, wait) <= 0) return 0;
  ssize_t n = read(fd, buffer, (size_t)atMost);
  if (n <= 0) return 0;
  WatchVersionReply(buffer, (int)n);
  return (int)n;
}
