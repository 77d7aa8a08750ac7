// The sanitizer build checks every test process for leaks when it ends, except one that held the GL driver: the
// driver's caches and worker threads live on by design until the process ends, and stopping those threads for
// the check now and then crashed the checker itself after the test had passed.
#include "support/gl_window.hpp"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_is_turned_off() { return fieldops::testing::gl_driver_held() ? 1 : 0; }
#endif
