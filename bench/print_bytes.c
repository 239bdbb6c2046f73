/* The least a program can do to show a screen: it prints the bytes of a
 * file to its terminal in one write and waits for its input to end. The
 * start-up benchmark runs it with the bytes the calculator writes up to
 * its title screen. The terminal is put in raw mode first, as the
 * calculator puts it, so that the terminal's answers to the queries among
 * the bytes are read, not echoed. */
#define _DEFAULT_SOURCE
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

static char bytes[1 << 20];

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  struct termios settings;
  if (tcgetattr(STDIN_FILENO, &settings) == 0) {
    cfmakeraw(&settings);
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  const ssize_t length = read(fd, bytes, sizeof bytes);
  if (length < 0 || write(STDOUT_FILENO, bytes, (size_t)length) != length) return 1;
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0) {
  }
  return 0;
}
