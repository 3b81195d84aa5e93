// The window's helpers that need Qt: the Escape key, and waiting for a worker while the
// window stays alive.
#pragma once

#include <QObject>

namespace platform {
class Process;
}

namespace frontend {

// Knows whether Escape is held down, from the key events of the whole application. The key
// counts as released when the application loses the keyboard, since its release would then
// go to another program.
class TEscapeKey : public QObject {
 public:
  explicit TEscapeKey(QObject* parent = nullptr);
  bool Held() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool held_ = false;
};

// Returns once `child` has ended, running the event loop meanwhile so that the window
// repaints and takes input. The thread sleeps in the event loop between tests of the child:
// it wakes when the child ends (or at a slow safety tick), never spins.
void WaitKeepingEventsFlowing(platform::Process& child);

}  // namespace frontend
