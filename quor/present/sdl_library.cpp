// Finding SDL2 and its calls at run time.
#include "quor/present/sdl_library.h"

#include <dlfcn.h>

namespace torvex::quor::present {
namespace {

// Opens SDL2 and looks up each entry point of the call list by name, gathering the missing ones
// into a single error; sdl_calls() runs this once and gives its callers a pointer to the shared
// table.
std::expected<SdlCalls, std::string> load() {
    void* library = dlopen(TORVEX_SDL2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::unexpected(std::string("cannot load SDL2: ") + dlerror());
    SdlCalls calls;
    std::string missing;
#define TORVEX_SDL_FIND(name)                                                          \
    calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(library, "SDL_" #name)); \
    if (calls.name == nullptr) missing += missing.empty() ? "SDL_" #name : ", SDL_" #name;
    TORVEX_SDL_CALLS(TORVEX_SDL_FIND)
#undef TORVEX_SDL_FIND
    if (!missing.empty()) return std::unexpected(std::string(TORVEX_SDL2_LIBRARY " lacks ") + missing);
    return calls;
}

}  // namespace

std::expected<const SdlCalls*, std::string> sdl_calls() {
    // A failure is remembered as well, so later calls return the same error without another
    // attempt at loading.
    static const std::expected<SdlCalls, std::string> loaded = load();
    if (!loaded) return std::unexpected(loaded.error());
    return &*loaded;
}

}  // namespace torvex::quor::present
