// What SDL does not tell about an X display. Apart from the rest of the
// host: Xlib's headers define short macros (None, Status...) that clash.
#include <SDL.h>
// On Windows SDL_syswm.h brings <windows.h>, whose INT is a name of the game.
#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#endif

#include "host/sdl/sdl_parts.h"

namespace sdl_host {

// libX11 is already loaded (SDL uses it); its functions are looked up there
// so that the build needs no X11 library of its own.
bool HasWindowManager(SDL_Window* window) {
#if !defined(SDL_VIDEO_DRIVER_X11)
  (void)window;
  return true;
#else
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (x11 == nullptr) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(x11, "XInternAtom"));
  auto get = reinterpret_cast<GetProperty>(SDL_LoadFunction(x11, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(SDL_LoadFunction(x11, "XFree"));
  bool found = true;
  if (intern != nullptr && get != nullptr && release != nullptr) {
    Display* display = info.info.x11.display;
    const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    found = get(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
                &format, &count, &after, &data) == Success &&
            count > 0;
    if (data != nullptr) release(data);
  }
  SDL_UnloadObject(x11);
  return found;
#endif
}

}  // namespace sdl_host
