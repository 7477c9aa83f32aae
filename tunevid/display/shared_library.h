// A library loaded when a display needs it, so that tunevid starts and
// computes on a machine without it. Each function is typed from the
// library's own header (decltype of its declaration): nothing is linked.
#pragma once

#include <string>

class SharedLibrary {
public:
    // Loaded for the rest of the process: nothing of it is ever unloaded
    // (Xlib keeps callbacks and extension hooks past its last call).
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // What failed: "libdrm.so.2: cannot open shared object file: ...".
    const std::string& error() const { return error_; }

    // Sets `function` to the library's `name`; false (and error() names
    // it) when the library lacks it.
    template <typename F>
    bool get(F*& function, const char* name)
    {
        function = reinterpret_cast<F*>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};
