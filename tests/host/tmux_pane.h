/*
 * Drives tmux by building command lines, running them through popen and reading the output back as
 * text. Each call of an object names the same socket, so they meet one server apart from the
 * user's own. start() comes first; after it screen() and format() report one instant, so a caller
 * expecting a change has to poll.
 */
#pragma once
// A detached tmux server of the test's own with one pane running a shell command, and what
// the pane shows.
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>

namespace test_tmux {

inline std::string runCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// An embedded quote closes the string, adds an escaped one and reopens it: it's becomes 'it'\''s'.
// start() nests two layers because the shell under popen strips the outer and the one tmux starts
// strips the inner.
inline std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline bool hasLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    if (l == line) return true;
  }
  return false;
}

class TmuxPane {
 public:
  // `name` makes the server's socket the test's own.
  explicit TmuxPane(std::string name) : socket_(std::move(name)) {
    for (char& ch : socket_) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
    }
  }
  ~TmuxPane() { tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  void start(const std::string& shellScript, int columns, int rows) {
    // Ends a session left by an earlier start() on this socket.
    tmux("kill-server");
    tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " + shellQuoted("sh -c " + shellQuoted(shellScript)));
  }
  std::string tmux(const std::string& args) const {
    return runCommand("tmux -L " + shellQuoted(socket_) + " " + args + " 2>&1");
  }
  std::string screen() const { return tmux("capture-pane -p"); }
  std::string format(const std::string& f) const {
    std::string v = tmux("display-message -p " + shellQuoted(f));
    while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
    return v;
  }
  void press(const std::string& key) const { tmux("send-keys " + key); }

 private:
  std::string socket_;
};

}  // namespace test_tmux
