#include "platform/posix/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace posix {

namespace {

struct StopSignalState {
  std::atomic<int> signal{0};
  std::mutex wakeUpLock;  // held while the wake-up is called or changed
  void (*wakeUp)() = nullptr;
  sigset_t watched;
};
StopSignalState Stop;

void Watch() {
  for (;;) {
    int received = 0;
    if (sigwait(&Stop.watched, &received) != 0) continue;
    int none = 0;
    Stop.signal.compare_exchange_strong(none, received);
    const std::lock_guard<std::mutex> hold(Stop.wakeUpLock);
    if (Stop.wakeUp != nullptr) Stop.wakeUp();
  }
}

}  // namespace

void StartStopSignalWatch() {
  sigemptyset(&Stop.watched);
  sigaddset(&Stop.watched, SIGINT);
  sigaddset(&Stop.watched, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &Stop.watched, nullptr);
  // Blocked in sigwait for the rest of the process's life; exit() does not wait for it.
  std::thread(Watch).detach();
}

int StopSignal() {
  return Stop.signal.load();
}

void SetStopWakeUp(void (*wakeUp)()) {
  const std::lock_guard<std::mutex> hold(Stop.wakeUpLock);
  Stop.wakeUp = wakeUp;
}

void CheckStopSignal() {
  const int signal = Stop.signal.load();
  if (signal != 0) throw StopRequested{signal};
}

void DieOfSignal(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  // Not reached: the signal's default action ends the process once it is unblocked.
  std::_Exit(128 + signal);
}

}  // namespace posix
