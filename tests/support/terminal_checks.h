#pragma once
// Checks that the program gave the terminal back as it found it: the line
// settings of a fresh terminal, and the user's own screen showing again.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "support/emulated_terminal.h"

namespace quarlent::testing {

inline termios freshPtySettings() {
  int master = -1, slave = -1;
  termios t{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &t);
    ::close(master);
    ::close(slave);
  }
  return t;
}

inline void expectTerminalRestored(const EmulatedTerminal& session) {
  const termios before = freshPtySettings();
  const termios after = session.terminalSettings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  for (int i : {VMIN, VTIME, VINTR, VEOF, VERASE}) EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << "c_cc[" << i << "]";
}

// The program's own screen is gone: the user's screen (the emulator's
// primary one) shows again.
inline void expectUserScreenBack(const EmulatedTerminal& session) {
  const std::string text = session.screenText();
  for (const char* own : {"TALMERIC", "VORN - TRANSISTOR", "Do another Y/N"}) {
    EXPECT_EQ(text.find(own), std::string::npos) << "the program's screen is still showing:\n" << text;
  }
}

}  // namespace quarlent::testing
