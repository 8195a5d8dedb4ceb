// The terminal's settings: one snapshot taken before anything is changed,
// the raw mode the keyboard is read in, and the way back to the snapshot.
//
// The snapshot lives in this module's static storage rather than in an
// object because the crash path (a fatal signal's handler) must reach it.
#pragma once

namespace ph::terminal_mode {

// Snapshots the settings of the terminal on fd. False when fd is not a
// terminal. Changes nothing.
bool snapshot(int fd);

// The descriptor the crash path writes its last bytes to (one that never
// blocks); standard output until set.
void setOutput(int fd);

// No echo, no line editing, no signal keys (Ctrl+C, Ctrl+Z, Ctrl+\ are
// bytes), no flow control (Ctrl+S, Ctrl+Q are bytes), CR not translated,
// 8 bits clean; output processing is left as it was. Safe to repeat.
void enterRaw();

// Puts the snapshot back. Safe to repeat; does nothing before a snapshot.
void restore();

// Drops whatever was typed and not yet read, so that no key meant for the
// program reaches the shell after it.
void discardInput();

// The byte the snapshot's settings make the suspend key (Ctrl+Z), or -1
// when it has none.
int suspendByte();

// For a fatal signal's handler, async-signal-safe: the snapshot put back,
// pending input dropped, and one write of "colours reset, cursor shown, on
// row 24" to the terminal, if raw mode is in force.
void emergencyRestore() noexcept;

}  // namespace ph::terminal_mode
