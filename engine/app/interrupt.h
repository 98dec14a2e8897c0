// SIGTERM and SIGINT (a system shutting down, a supervisor, Ctrl+C) end the run within a second.
// The main loop sees requested() at the next frame and quits the ordinary way, saving on its way
// out. Should it not be gone a second later (a frame stuck on a dead network mount, a thread that
// cannot be joined), a watchdog thread ends the process: every frame's writes were committed at
// the end of that frame, so what is lost is at most the frame in flight. A second signal ends it
// at once.
//
//   interrupt::install();              // first thing, before any file is read
//   while (!interrupt::requested()) frame();
//
// POSIX signals; a platform without them (the browser) has nothing to install.
#pragma once

namespace engine::interrupt {

// Installs the handlers and starts the watchdog, once per process; later calls do nothing.
void install();
// True once a SIGTERM or SIGINT has come.
bool requested();

// How long the ordinary way out may take after a signal.
constexpr int kGraceMilliseconds = 900;

}  // namespace engine::interrupt
