// X11 through XRandR: the mode created and added to the output, the
// output's CRTC switched to it with the server grabbed (the screen grown
// first where the mode does not fit it); on the way out the CRTC set as it
// was (outputs, position, rotation), the screen given its size back, the
// mode deleted from the output and destroyed, so that nothing is left. The
// test screen is an override-redirect window over the output's area.
#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include "display/mode_info.h"
#include "display/open_display.h"
#include "display/shared_library.h"
#include "display/test_pattern.h"

namespace {

// Opens the default X server and gives back a live display that can show modes on one output.
// open_x11_display fetches the X libraries at run time, picks an output and a CRTC, records what
// that CRTC was doing and passes the connection on to the display object, which closes it. show
// and restore check their requests through trap and trapped, which turn the error handler's global
// record into a returned message. Key presses and repaints go through read_input, which empties
// the connection behind input_fd.
#define X11_FUNCTIONS(F)                                                                                    \
    F(XOpenDisplay) F(XCloseDisplay) F(XSetErrorHandler) F(XGetErrorText) F(XSync) F(XGrabServer)           \
    F(XUngrabServer) F(XCreateWindow) F(XDestroyWindow) F(XMapRaised) F(XPending) F(XNextEvent)             \
    F(XLookupString) F(XCreateImage) F(XPutImage) F(XCreateGC) F(XFreeGC) F(XGrabKeyboard) F(XFree)         \
    F(XDisplayString)
#define XRANDR_FUNCTIONS(F)                                                                                 \
    F(XRRQueryExtension) F(XRRQueryVersion) F(XRRGetScreenResourcesCurrent) F(XRRFreeScreenResources)      \
    F(XRRGetOutputInfo) F(XRRFreeOutputInfo) F(XRRGetCrtcInfo) F(XRRFreeCrtcInfo) F(XRRCreateMode)         \
    F(XRRDestroyMode) F(XRRAddOutputMode) F(XRRDeleteOutputMode) F(XRRSetCrtcConfig) F(XRRSetScreenSize)   \
    F(XRRGetScreenSizeRange)

// One function pointer for each name in the two lists, its type taken from the X headers. decltype
// does not evaluate its operand, so naming a function here makes no link to the library; a
// function added to a list is declared here and loaded in load_x.
struct X {
#define DECLARE(name) decltype(&::name) name = nullptr;
    X11_FUNCTIONS(DECLARE)
    XRANDR_FUNCTIONS(DECLARE)
#undef DECLARE
};

// The lists expand to a chain of && that stops at the first function not found, and the final true
// closes it. The statics make the attempt happen once, while a failed load still fills in `why` on
// each later call. The pointer returned stays good because the table and both libraries are
// static.
const X* load_x(std::string& why)
{
    static SharedLibrary x11("libX11.so.6");
    static SharedLibrary xrandr("libXrandr.so.2");
    static X x;
    static const bool loaded = [] {
#define LOAD_X11(name) x11.get(x.name, #name) &&
#define LOAD_XRANDR(name) xrandr.get(x.name, #name) &&
        return x11.loaded() && X11_FUNCTIONS(LOAD_X11) xrandr.loaded() && XRANDR_FUNCTIONS(LOAD_XRANDR) true;
#undef LOAD_X11
#undef LOAD_XRANDR
    }();
    // The first library's error is preferred; the second's is given only when the first has none
    // to report.
    if (!loaded)
        why = "X: " + (x11.error().empty() ? xrandr.error() : x11.error());
    return loaded ? &x : nullptr;
}

// The first X error since the last trap(), as the server names it. Errors
// are asynchronous: every step that can fail is followed by XSync.
struct ErrorTrap {
    const X* x = nullptr;
    bool seen = false;
    std::string text;
};
// Global because Xlib's error handler takes no argument of the caller's. `x` has to be set before
// the handler is installed, since the handler calls through it.
ErrorTrap trap_state;

// Replaces Xlib's default handler, which ends the process. Only the first error is kept, because
// later ones are often just its consequences; Xlib ignores the value returned.
int on_x_error(::Display* dpy, XErrorEvent* event)
{
    if (!trap_state.seen) {
        char text[256] = "";
        trap_state.x->XGetErrorText(dpy, event->error_code, text, sizeof text);
        trap_state.seen = true;
        trap_state.text = text + std::string(" (request ") + std::to_string(event->request_code) + "." +
                          std::to_string(event->minor_code) + ")";
    }
    return 0;
}

// Success has no case of its own and would read as unknown, so callers ask only after comparing
// the status with RRSetConfigSuccess.
const char* config_status(Status status)
{
    switch (status) {
    case RRSetConfigInvalidConfigTime: return "the configuration changed meanwhile";
    case RRSetConfigInvalidTime: return "the request came too late";
    case RRSetConfigFailed: return "the server refused the configuration";
    default: return "an unknown status";
    }
}

// put_image sends 32-bit pixels as a depth 24 image with no conversion of colours, so the masks
// must match the buffer's layout exactly.
bool visual_is_xrgb(const Visual* v, int depth)
{
    return depth == 24 && v->red_mask == 0xff0000 && v->green_mask == 0xff00 && v->blue_mask == 0xff;
}

// Keys that give no single character are told by their keysym, and the rest go through a KeyReader
// as a byte from a terminal would. An empty result means the key has no use here.
std::optional<Key> window_key(XKeyEvent& event, const X& x)
{
    char text[8] = "";
    KeySym sym = 0;
    const int length = x.XLookupString(&event, text, sizeof text, &sym, nullptr);
    switch (sym) {
    case XK_Right:
    case XK_KP_Right: return Key::right;
    case XK_Left:
    case XK_KP_Left: return Key::left;
    case XK_Down:
    case XK_KP_Down: return Key::down;
    case XK_Up:
    case XK_KP_Up: return Key::up;
    case XK_Escape: return Key::quit;
    case XK_Return:
    case XK_KP_Enter: return Key::enter;
    default: break;
    }
    // A modifier pressed alone gives length 0. XLookupString does not end the text with a null, so
    // the length is what tells whether text[0] was written.
    if (length != 1)
        return std::nullopt;
    // A new reader for each key, so no state is carried over from the key before.
    KeyReader plain(false);
    return plain.feed(static_cast<unsigned char>(text[0]));
}

// The name and id are left out on purpose: while a mode is on show the server lists its name, so
// free_name gives a different one even for the same request.
bool same_timings(const XRRModeInfo& a, const XRRModeInfo& b)
{
    return a.width == b.width && a.height == b.height && a.dotClock == b.dotClock && a.hSyncStart == b.hSyncStart &&
           a.hSyncEnd == b.hSyncEnd && a.hTotal == b.hTotal && a.vSyncStart == b.vSyncStart &&
           a.vSyncEnd == b.vSyncEnd && a.vTotal == b.vTotal && a.modeFlags == b.modeFlags;
}

// What restore needs to set the CRTC back. A mode of 0 means that the CRTC was off; x and y also
// place the new mode and the test window.
struct CrtcBefore {
    RRMode mode = 0;
    int x = 0, y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
};

struct ScreenSize {
    int width = 0, height = 0, mm_width = 0, mm_height = 0;
};

class X11Display final : public LiveDisplay {
public:
    // Takes over the connection, which the destructor closes; `x` is kept by reference and must
    // outlive the object.
    X11Display(const X& x, ::Display* dpy, std::string name, RROutput output, RRCrtc crtc, CrtcBefore before)
        : x_(x), dpy_(dpy), root_(DefaultRootWindow(dpy)), name_(std::move(name)), output_(output), crtc_(crtc),
          before_(std::move(before))
    {
        const int screen = DefaultScreen(dpy);
        screen_before_ = {DisplayWidth(dpy, screen), DisplayHeight(dpy, screen), DisplayWidthMM(dpy, screen),
                          DisplayHeightMM(dpy, screen)};
        // Xlib's DisplayWidth and DisplayHeight do not follow a resize by themselves, so the
        // current size is tracked here from now on.
        screen_now_ = screen_before_;
    }
    ~X11Display() override
    {
        // Must come before the close, as it needs the connection; it does nothing when no mode is
        // on show.
        restore();
        x_.XCloseDisplay(dpy_);
    }

    const std::string& name() const override { return name_; }

    // Returns nothing on success, else the reason. The new mode is created and switched to before
    // the old one is removed, so a failure on the way leaves the earlier mode current.
    std::optional<std::string> show(const ShownMode& mode, bool pattern) override
    {
        const int screen = DefaultScreen(dpy_);
        // Checked before the server is asked for anything, so this refusal has nothing to undo.
        if (pattern && !visual_is_xrgb(DefaultVisual(dpy_, screen), DefaultDepth(dpy_, screen)))
            return std::string("the screen's visual is not 24-bit TrueColor (0xff0000, 0xff00, 0xff): no test "
                               "screen can be drawn on it");
        const std::string mode_name = free_name(mode.name);
        std::string why;
        auto info = randr_mode_info(mode, mode_name, why);
        if (!info)
            return why;
        const auto width = static_cast<int>(mode.line.timing.h_display);
        const auto height = static_cast<int>(mode.line.timing.v_display);
        // X keeps a CRTC on its mode when the new one has the same timings:
        // the picture is all that changes.
        if (shown_ && same_timings(*info, current_info_)) {
            if (pattern)
                draw(width, height, mode.text);
            x_.XSync(dpy_, False);
            return std::nullopt;
        }
        // The id returned below is not proof of success: the server's refusal arrives as an X
        // error, so trapped has to be asked before the id is used.
        trap();
        const RRMode id = x_.XRRCreateMode(dpy_, root_, &*info);
        if (auto error = trapped("XRRCreateMode"))
            return error;
        x_.XRRAddOutputMode(dpy_, output_, id);
        if (auto error = trapped("XRRAddOutputMode")) {
            // The mode was not added to the output, so only the mode itself has to be destroyed.
            x_.XRRDestroyMode(dpy_, id);
            x_.XSync(dpy_, False);
            return error;
        }
        const bool first = !shown_;
        // The picture is there before the mode is.
        if (pattern && first)
            open_window(width, height, mode.text);
        // The new mode is already on the output here, so a failure has to take it off and destroy
        // it. The window is closed only if this call opened it; on a later call it belongs to the
        // mode still shown.
        if (auto error = switch_crtc(id, width, height)) {
            remove_mode(id);
            if (first)
                close_window();
            x_.XSync(dpy_, False);
            return error;
        }
        if (pattern && !first)
            draw(width, height, mode.text);
        // Only now has the CRTC left the old mode, so it can be taken off the output and
        // destroyed.
        if (shown_)
            remove_mode(current_);
        x_.XSync(dpy_, False);
        current_ = id;
        // XRRModeInfo holds its name as a bare pointer, and this copy does not own the characters.
        // Only the numbers may be read from it later, which is all that same_timings does.
        current_info_ = *info;
        shown_ = true;
        return std::nullopt;
    }

    // Carries on after an error, so that the server is released and the mode's removal is still
    // asked for; the first error is the one returned. A second call finds shown_ false and does
    // nothing.
    std::optional<std::string> restore() override
    {
        if (!shown_)
            return std::nullopt;
        // Destroying the window also ends the keyboard grab made on it.
        close_window();
        trap();
        x_.XGrabServer(dpy_);
        std::optional<std::string> error;
        if (XRRScreenResources* res = x_.XRRGetScreenResourcesCurrent(dpy_, root_)) {
            // RandR wants a CRTC that is off to have no mode and no outputs together, hence the
            // null list and count of 0 when the mode was 0.
            const Status status = x_.XRRSetCrtcConfig(
                dpy_, res, crtc_, CurrentTime, before_.x, before_.y, before_.mode, before_.rotation,
                before_.mode ? before_.outputs.data() : nullptr, before_.mode ? static_cast<int>(before_.outputs.size()) : 0);
            x_.XRRFreeScreenResources(res);
            if (status != RRSetConfigSuccess)
                error = std::string("XRRSetCrtcConfig: ") + config_status(status);
        }
        if (!error)
            error = trapped("XRRSetCrtcConfig");
        // The screen shrinks only after the CRTC is back on its old mode, since X refuses a screen
        // too small for an active CRTC. If setting the CRTC failed, the larger screen is kept for
        // the same reason.
        if (!error && resize(screen_before_))
            error = trapped("XRRSetScreenSize");
        x_.XUngrabServer(dpy_);
        // After the CRTC has moved off it: a mode still in use cannot be removed.
        remove_mode(current_);
        if (!error)
            error = trapped("XRRDeleteOutputMode");
        x_.XSync(dpy_, False);
        shown_ = false;
        return error;
    }

    int input_fd() const override { return ConnectionNumber(dpy_); }

    // Reads until nothing is pending, because events Xlib has already taken into its queue would
    // no longer make the descriptor readable.
    std::vector<Key> read_input() override
    {
        std::vector<Key> keys;
        while (x_.XPending(dpy_) > 0) {
            XEvent event;
            x_.XNextEvent(dpy_, &event);
            if (event.type == KeyPress) {
                // A key without a meaning here is dropped.
                if (const auto key = window_key(event.xkey, x_))
                    keys.push_back(*key);
            } else if (event.type == Expose && event.xexpose.count == 0) {
                // X sends exposed areas as a series whose count falls to 0. The whole image is
                // sent once, at the last of them, from the pixels kept by draw.
                put_image();
            }
        }
        return keys;
    }

private:
    void trap()
    {
        // Waits for the errors of earlier requests first; otherwise one of them could arrive after
        // the reset and be blamed on the next call.
        x_.XSync(dpy_, False);
        trap_state.seen = false;
    }

    // The sync makes the server answer all that was sent since trap, so `call` is only a label: an
    // error from any request in between is reported under it. The record is cleared for the next
    // step.
    std::optional<std::string> trapped(const char* call)
    {
        x_.XSync(dpy_, False);
        if (!trap_state.seen)
            return std::nullopt;
        trap_state.seen = false;
        return std::string(call) + ": " + trap_state.text;
    }

    // The mode's own name, unless the server has a mode of that name (X
    // refuses a second one): then the name with a number after it.
    std::string free_name(const std::string& wanted)
    {
        std::vector<std::string> taken;
        if (XRRScreenResources* res = x_.XRRGetScreenResourcesCurrent(dpy_, root_)) {
            for (int i = 0; i < res->nmode; ++i)
                taken.emplace_back(res->modes[i].name, res->modes[i].nameLength);
            x_.XRRFreeScreenResources(res);
        }
        std::string name = wanted;
        // With "a" and "a_2" both taken, n goes from 2 to 3 and the name becomes "a_3".
        for (int n = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++n)
            name = wanted + "_" + std::to_string(n);
        return name;
    }

    // The CRTC on the output at the mode; the screen grown first where the
    // mode does not fit it. On failure all as it was.
    std::optional<std::string> switch_crtc(RRMode id, int width, int height)
    {
        trap();
        x_.XGrabServer(dpy_);
        std::optional<std::string> error;
        // The far edge of the mode counts from the CRTC's position. With the CRTC at x 1920, a
        // mode 2560 wide needs 4480 pixels, so a screen 3840 wide grows to 4480. The maximum keeps
        // the screen from shrinking here, which could cut off other CRTCs.
        const ScreenSize grown = {std::max(screen_now_.width, before_.x + width),
                                  std::max(screen_now_.height, before_.y + height),
                                  screen_before_.mm_width, screen_before_.mm_height};
        // Needed twice: to correct screen_now_ when the growth is refused, and to shrink the
        // screen again when it grew but the CRTC was refused.
        const ScreenSize old = screen_now_;
        if (resize(grown) && (error = trapped("XRRSetScreenSize")))
            screen_now_ = old;  // refused: the screen is as it was
        if (!error) {
            if (XRRScreenResources* res = x_.XRRGetScreenResourcesCurrent(dpy_, root_)) {
                RROutput output = output_;
                const Status status = x_.XRRSetCrtcConfig(dpy_, res, crtc_, CurrentTime, before_.x, before_.y, id,
                                                          before_.rotation, &output, 1);
                x_.XRRFreeScreenResources(res);
                // Asked before the status is looked at, because the server's error text says more
                // than the status does.
                error = trapped("XRRSetCrtcConfig");
                if (!error && status != RRSetConfigSuccess)
                    error = std::string("XRRSetCrtcConfig: ") + config_status(status);
            } else {
                error = "XRRGetScreenResourcesCurrent failed";
            }
            // resize returns false when the screen had not grown, and then there is nothing to
            // wait for.
            if (error && resize(old))
                x_.XSync(dpy_, False);
        }
        x_.XUngrabServer(dpy_);
        // The ungrab is only buffered until this sync sends it, and other clients stay held up
        // until the server gets it.
        x_.XSync(dpy_, False);
        return error;
    }

    // The screen at `size`, unless it is that already; true when it asked.
    bool resize(const ScreenSize& size)
    {
        if (size.width == screen_now_.width && size.height == screen_now_.height)
            return false;
        // The same pixels per millimetre as before (96 a inch where the
        // server gave none: it refuses a size of 0 mm).
        const auto mm = [](int pixels, int before_pixels, int before_mm) {
            // Before the division in long long, so that the product does not overflow an int. A
            // screen of 1920 pixels and 508 mm grown to 2560 gives 508 * 2560 / 1920 = 677 mm.
            const long long scaled = before_pixels > 0 ? 1LL * before_mm * pixels / before_pixels : 0;
            // 254 / 960 is 25.4 mm over 96 pixels: 640 pixels give 169 mm. Below 4 pixels the
            // division gives 0, which the maximum raises to 1.
            return static_cast<int>(scaled > 0 ? scaled : std::max(1LL, pixels * 254LL / 960));
        };
        x_.XRRSetScreenSize(dpy_, root_, size.width, size.height,
                            mm(size.width, screen_before_.width, screen_before_.mm_width),
                            mm(size.height, screen_before_.height, screen_before_.mm_height));
        // Set before the server has answered; a caller that finds the request refused has to put
        // the old size back, as switch_crtc does.
        screen_now_ = size;
        return true;
    }

    // Taken off the output first, as X does not destroy a mode that an output still lists. Errors
    // are not looked at here; a caller that wants them calls trapped afterwards.
    void remove_mode(RRMode id)
    {
        x_.XRRDeleteOutputMode(dpy_, output_, id);
        x_.XRRDestroyMode(dpy_, id);
    }

    void open_window(int width, int height, const std::string& text)
    {
        XSetWindowAttributes attributes{};
        // The window manager is passed by, so the window is neither framed nor moved and is mapped
        // without waiting for it.
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(dpy_, DefaultScreen(dpy_));
        attributes.event_mask = KeyPressMask | ExposureMask;
        window_ = x_.XCreateWindow(dpy_, root_, before_.x, before_.y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        gc_ = x_.XCreateGC(dpy_, window_, 0, nullptr);
        // Fills pixels_ and the sizes. What is sent to a window not yet mapped is not kept by X,
        // so the image is put again after the mapping.
        draw(width, height, text);
        x_.XMapRaised(dpy_, window_);
        put_image();
        x_.XSync(dpy_, False);
        // Keys pressed anywhere come to the window; without the grab (some
        // other client holds the keyboard) standard input still works.
        x_.XGrabKeyboard(dpy_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    }

    // Makes a new buffer of width * height pixels with no padding between rows, so the stride
    // passed on is the width. The buffer is kept for later repaints.
    void draw(int width, int height, const std::string& text)
    {
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        width_ = width;
        height_ = height;
        draw_test_pattern(PixelBuffer{pixels_.data(), static_cast<std::uint32_t>(width),
                                      static_cast<std::uint32_t>(height), static_cast<std::size_t>(width)},
                          text);
        put_image();
    }

    void put_image()
    {
        // Repaints can be asked for with no window open, or after close_window has emptied the
        // buffer.
        if (!window_ || pixels_.empty())
            return;
        const int screen = DefaultScreen(dpy_);
        // Wraps the buffer without copying it. A row is width_ * 4 bytes, so 640 pixels take 2560.
        XImage* image = x_.XCreateImage(dpy_, DefaultVisual(dpy_, screen), 24, ZPixmap, 0,
                                        reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(width_),
                                        static_cast<unsigned>(height_), 32, width_ * 4);
        if (!image)
            return;
        image->byte_order = LSBFirst;  // the buffer's own order; Xlib swaps for a server of the other
        x_.XPutImage(dpy_, window_, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(width_),
                     static_cast<unsigned>(height_));
        // XDestroyImage frees the data the image points to, and this memory belongs to the vector.
        image->data = nullptr;  // the pixels are ours
        XDestroyImage(image);
    }

    void close_window()
    {
        if (!window_)
            return;
        x_.XFreeGC(dpy_, gc_);
        x_.XDestroyWindow(dpy_, window_);
        // Zero marks the window as closed, so a second call returns early and put_image draws
        // nothing.
        window_ = 0;
        pixels_.clear();
    }

    const X& x_;
    ::Display* dpy_;
    Window root_;
    std::string name_;
    RROutput output_;
    RRCrtc crtc_;
    CrtcBefore before_;
    ScreenSize screen_before_, screen_now_;
    // This and current_info_ mean something only while shown_ is true.
    RRMode current_ = 0;
    XRRModeInfo current_info_{};
    bool shown_ = false;
    Window window_ = 0;
    GC gc_ = nullptr;
    std::vector<std::uint32_t> pixels_;
    int width_ = 0, height_ = 0;
};

struct OutputChoice {
    RROutput output = 0;
    std::string name;
    RRCrtc crtc = 0;
};

// The output named, else the first connected one that shows a picture,
// else the first connected one; its CRTC, or a free one it can use.
std::optional<OutputChoice> choose_output(const X& x, ::Display* dpy, XRRScreenResources* res,
                                          const std::string& wanted, std::string& names)
{
    // A named output is taken whether or not it is connected. Without a name, `connected` is the
    // fallback for when no connected output has a CRTC.
    std::optional<OutputChoice> chosen, connected;
    for (int i = 0; i < res->noutput; ++i) {
        XRROutputInfo* info = x.XRRGetOutputInfo(dpy, res, res->outputs[i]);
        if (!info)
            continue;
        const std::string name(info->name, static_cast<std::size_t>(info->nameLen));
        // Gathers the outputs' names for the caller's error messages, whichever output is chosen.
        names += (names.empty() ? "" : ", ") + name;
        RRCrtc crtc = info->crtc;
        // Runs only for an output without a CRTC and stops at the first one that drives no output.
        // If none is free, crtc stays 0 and the caller reports it.
        for (int c = 0; !crtc && c < info->ncrtc; ++c)
            if (XRRCrtcInfo* ci = x.XRRGetCrtcInfo(dpy, res, info->crtcs[c])) {
                if (ci->noutput == 0)
                    crtc = info->crtcs[c];
                x.XRRFreeCrtcInfo(ci);
            }
        const OutputChoice choice{res->outputs[i], name, crtc};
        if (!wanted.empty() ? name == wanted && !chosen
                            : info->connection == RR_Connected && info->crtc && !chosen)
            chosen = choice;
        if (info->connection == RR_Connected && !connected)
            connected = choice;
        x.XRRFreeOutputInfo(info);
    }
    // A name that was asked for but not found gives nothing, rather than another output in its
    // place.
    return chosen ? chosen : wanted.empty() ? connected : std::nullopt;
}

}  // namespace

// On failure `why` is set and the connection, if one was made, is closed here. On success the
// X11Display owns it.
OpenedDisplay open_x11_display(const std::string& output)
{
    OpenedDisplay opened;
    const X* x = load_x(opened.why);
    if (!x)
        return opened;
    ::Display* dpy = x->XOpenDisplay(nullptr);
    const char* env = std::getenv("DISPLAY");
    const std::string server = env ? env : "";
    if (!dpy) {
        opened.why = "DISPLAY=" + server + " does not answer";
        return opened;
    }
    // The connection stays out of the program run in the mode.
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    // Before XSetErrorHandler, since an error could call the handler from then on.
    trap_state.x = x;
    x->XSetErrorHandler(on_x_error);
    // Set once the server has answered, so the failures below carry it as success does; the two
    // returns above leave it as it was.
    opened.final = true;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!x->XRRQueryExtension(dpy, &event_base, &error_base) || !x->XRRQueryVersion(dpy, &major, &minor) ||
        major * 100 + minor < 102) {
        opened.why = "The X server " + server + " has no RandR 1.2: it sets no modes of a client's";
        x->XCloseDisplay(dpy);
        return opened;
    }
    XRRScreenResources* res = x->XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy));
    if (!res) {
        opened.why = "The X server " + server + " gives no screen resources";
        x->XCloseDisplay(dpy);
        return opened;
    }
    std::string names;
    const auto choice = choose_output(*x, dpy, res, output, names);
    CrtcBefore before;
    if (choice && choice->crtc)
        if (XRRCrtcInfo* ci = x->XRRGetCrtcInfo(dpy, res, choice->crtc)) {
            // Copied out because XRRFreeCrtcInfo frees the array of outputs along with the rest.
            before = {ci->mode, ci->x, ci->y, ci->rotation, std::vector<RROutput>(ci->outputs, ci->outputs + ci->noutput)};
            x->XRRFreeCrtcInfo(ci);
        }
    x->XRRFreeScreenResources(res);
    if (!choice || !choice->crtc) {
        opened.why = !output.empty() && !choice
                         ? "No output " + output + " on the X server " + server + ": the outputs are " + names
                     : choice ? "The X output " + choice->name + " has no CRTC free to show a mode"
                              : "No output of the X server " + server + " is connected (" + names + ")";
        x->XCloseDisplay(dpy);
        return opened;
    }
    opened.display = std::make_unique<X11Display>(*x, dpy, "X output " + choice->name + " of " + server,
                                                  choice->output, choice->crtc, std::move(before));
    return opened;
}
