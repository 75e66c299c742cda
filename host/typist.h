#pragma once
// Presses scripted keys the way a person types: the next key goes down only once the guest has
// taken the previous one out of the BIOS buffer, so a long text never overflows its 16 places.
#include <deque>

#include "host/keys.h"
#include "machine/machine.h"

namespace host {

class Typist {
 public:
  void add(KeyStroke key) { waiting_.push_back(key); }
  bool done() const { return waiting_.empty(); }
  // Queues the next key when the BIOS buffer and the keyboard controller are both empty.
  void feed(machine::Machine& m);
  // Nothing typed yet or still on its way to the guest.
  bool inputPending(machine::Machine& m) const;

 private:
  std::deque<KeyStroke> waiting_;
};

}  // namespace host
