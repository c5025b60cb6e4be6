// Linked into every program of a sanitizer build, and only there: a shared library, once
// loaded, stays loaded until the process ends. The leak check runs at exit and names the
// library of every frame of a leaked block; a library unloaded before then (an OpenGL
// driver, which its loader closes when the last window goes) leaves its blocks without a
// name, so that no suppression could tell them from this project's own leaks. Loaded,
// such a library is named, and the suppressions file says which library leaks are not
// this project's.
#include <dlfcn.h>

extern "C" int dlclose(void *) noexcept
{
    return 0;
}
