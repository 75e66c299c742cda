/*
 * Moves queued keys to the guest at most one per feed call, so feed must be called repeatedly
 * until done.
 */
#include "host/typist.h"

namespace host {

void Typist::feed(machine::Machine& m) {
  if (waiting_.empty() || m.keyboard().hasPending() || !m.keyBufferEmpty()) return;
  queueKeyStroke(m.keyboard(), waiting_.front());
  waiting_.pop_front();
}

bool Typist::inputPending(machine::Machine& m) const {
  return !waiting_.empty() || m.keyboard().hasPending() || !m.keyBufferEmpty();
}

}  // namespace host
