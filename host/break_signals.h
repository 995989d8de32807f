// The signals of a whole run of qtv: a break for the launcher, the game's own while it runs.
#pragma once
// The host's signals for a whole run of qtv, in every mode: SIGINT, SIGTERM
// and SIGHUP are a Ctrl-Break for the launcher, SIGPIPE and SIGXFSZ make a
// write fail instead of ending the process, and SIGWINCH and SIGTSTP are
// noted for the terminal front-end. The handlers only set flags and wake a
// pipe; they stay in place until the process ends. Every other signal that
// would end qtv (SIGQUIT outside the game, SIGUSR1, SIGALRM, the real-time
// ones...) first removes the file a rewrite was making and hands the
// terminal back, then ends qtv by the same signal.
// A signal that qtv was started with ignored stays ignored.
#include <string>
#include <termios.h>

namespace virtual_pc {
class Machine;
}

namespace break_signals {

// Installs the handlers (once; later calls do nothing).
void install();
// The machine a break goes to (nullptr: none); a break that came before is passed on.
void attach(virtual_pc::Machine* m);
// Readable after any of the signals above; drain() empties it.
int wake_fd();
void drain();
// While the game runs, SIGINT and SIGQUIT are its own (their default actions
// after exec; the launcher does nothing on them) and SIGTSTP stops qtv with it.
void set_game_running(bool running);
// A front-end that owns the terminal takes SIGTSTP itself, to hand the
// terminal back before it stops; otherwise SIGTSTP has its default action.
void take_stops(bool owner);
// True once for each window resize, and each stop request, since the last call.
bool resize_came();
bool stop_came();
// Stops the process as SIGTSTP's default action would; returns when it is continued.
void stop_now();
// Stops qtv's whole job (its process group), as the terminal's suspend key
// does; returns when it is continued.
void stop_job();

// While a front-end has the terminal in its own modes: the modes it found
// (put back on `modes_fd`) and the bytes that undo what it turned on
// (written to `output_fd`; -1 for none), for a signal that ends qtv. Held
// again, the new one takes the old one's place, with no moment of none.
void hold_terminal(int modes_fd, const termios& found, int output_fd, const std::string& undo);
void release_terminal();

}  // namespace break_signals
