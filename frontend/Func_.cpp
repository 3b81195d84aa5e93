#include "frontend/Func_.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include "platform/process.h"

namespace frontend {

TEscapeKey::TEscapeKey(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool TEscapeKey::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      // A held key repeats as press and release pairs; only the real ones count.
      if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
        held_ = event->type() == QEvent::KeyPress;
      break;
    }
    case QEvent::ApplicationDeactivate:
      held_ = false;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void WaitKeepingEventsFlowing(platform::Process& child) {
  // The child's pidfd becomes readable when it ends; without one (an old kernel, a
  // sandbox) a short tick stands in.
  // Called directly: this glibc's declaration of pidfd_open lacks C linkage for C++.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child.Pid(), 0));
  QEventLoop loop;
  bool woke = false;
  auto wake = [&] {
    woke = true;
    loop.quit();
  };
  std::unique_ptr<QSocketNotifier> ended;
  if (pidfd >= 0) {
    ended = std::make_unique<QSocketNotifier>(pidfd, QSocketNotifier::Read);
    QObject::connect(ended.get(), &QSocketNotifier::activated, &loop, wake);
  }
  QTimer tick;
  tick.setInterval(pidfd >= 0 ? 250 : 20);
  QObject::connect(&tick, &QTimer::timeout, &loop, wake);
  tick.start();
  // The loop turns at least once, so events already waiting are handled with every worker.
  do {
    woke = false;
    loop.exec();
    // An event loop returns at once while the application is quitting; then block here
    // instead, so the wait never turns into a spin.
    if (!woke) {
      if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        poll(&p, 1, 250);
      } else {
        usleep(20000);
      }
    }
  } while (!child.HasEnded());
  ended.reset();
  if (pidfd >= 0) close(pidfd);
}

}  // namespace frontend
