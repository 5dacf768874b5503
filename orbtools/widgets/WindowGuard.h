// The one rule for every export that shows a window. A window lives on the
// thread of a QApplication:
// - the host has one: the window is shown on its thread; a caller on
//   another thread waits for it there (blocking queued call);
// - the host has no application at all, this is the process's main thread
//   and a display answers (QT_QPA_PLATFORM names another platform, or an X
//   display opens; Qt would abort on one it cannot reach): the library
//   makes its own QApplication once and then stays loaded, the application
//   ending with the process;
// - otherwise no window is shown.
#pragma once

#include <functional>

namespace orb {

// Runs show on the application's thread; false (show not run) when no
// window can be shown, or when show threw.
bool RunWithWindows(const std::function<void()>& show);

}  // namespace orb
