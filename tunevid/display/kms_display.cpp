// KMS through libdrm: the connector's CRTC, as DRM master, shows a dumb
// buffer of the mode's visible size; the mode need not be in the
// connector's list. The CRTC's previous mode and framebuffer are set again
// explicitly on the way out: while another client holds the device, the
// console does not take it back by itself.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <xf86drm.h>
#include <xf86drmMode.h>

#include "display/mode_info.h"
#include "display/open_display.h"
#include "display/shared_library.h"
#include "display/test_pattern.h"

namespace {

// The one list of libdrm functions in use. It is expanded twice, into the pointers of Drm and into
// the lookups of load_drm, so a function added here is both declared and loaded.
#define DRM_FUNCTIONS(F)                                                                                     \
    F(drmModeGetResources) F(drmModeFreeResources) F(drmModeGetConnector) F(drmModeFreeConnector)            \
    F(drmModeGetEncoder) F(drmModeFreeEncoder) F(drmModeGetCrtc) F(drmModeFreeCrtc) F(drmModeSetCrtc)        \
    F(drmModeAddFB) F(drmModeRmFB) F(drmModeDirtyFB) F(drmIoctl) F(drmSetMaster) F(drmDropMaster)

struct Drm {
// decltype takes the signature from the libdrm header without calling or linking to the function.
#define DECLARE(name) decltype(&::name) name = nullptr;
    DRM_FUNCTIONS(DECLARE)
#undef DECLARE
};

// Loaded once; nothing when libdrm.so.2 or one of its functions is missing
// (why says which).
const Drm* load_drm(std::string& why)
{
    // Static, because each KmsDisplay keeps a reference to drm and calls through its pointers for
    // as long as it lives.
    static SharedLibrary library("libdrm.so.2");
    static Drm drm;
    static const bool loaded = [] {
// Each expansion ends in &&, which the closing true completes; the chain stops at the first
// function that is not found.
#define LOAD(name) library.get(drm.name, #name) &&
        return library.loaded() && DRM_FUNCTIONS(LOAD) true;
#undef LOAD
    }();
    // The loading runs on the first call only, but the reason is handed to every caller.
    if (!loaded)
        why = "KMS: " + library.error();
    return loaded ? &drm : nullptr;
}

// The kernel's connector names: its type's name, "-", the type's count.
constexpr const char* CONNECTOR_TYPES[] = {
    "Unknown", "VGA",  "DVI-I", "DVI-D", "DVI-A", "Composite", "SVIDEO",  "LVDS", "Component", "DIN", "DP",
    "HDMI-A",  "HDMI-B", "TV",  "eDP",   "Virtual", "DSI",     "DPI",     "Writeback", "SPI", "USB",
};

// Type 11 with count 1 gives "HDMI-A-1". A type past the end of the table is called Unknown
// instead of being read out of bounds. The result is what open_kms_display compares with the
// output asked for.
std::string connector_name(const drmModeConnector& c)
{
    const char* type = c.connector_type < std::size(CONNECTOR_TYPES) ? CONNECTOR_TYPES[c.connector_type] : "Unknown";
    return std::string(type) + "-" + std::to_string(c.connector_type_id);
}

// Reads errno, so it has to be called before any cleanup that could change it.
std::string failed(const char* call)
{
    return std::string(call) + ": " + std::strerror(errno);
}

// /dev/dri/cardN in the order of N.
std::vector<std::string> card_paths()
{
    // The number is kept beside the path so that card10 sorts after card2, which a comparison of
    // the names would reverse.
    std::vector<std::pair<long, std::string>> cards;
    if (DIR* dir = opendir("/dev/dri")) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // Something must follow "card", and digits only: "card0" passes, while "renderD128"
            // does not.
            if (name.size() > 4 && name.compare(0, 4, "card") == 0 &&
                name.find_first_not_of("0123456789", 4) == std::string::npos)
                cards.emplace_back(std::stol(name.substr(4)), "/dev/dri/" + name);
        }
        closedir(dir);
    }
    std::sort(cards.begin(), cards.end());
    std::vector<std::string> paths;
    for (auto& card : cards)
        paths.push_back(std::move(card.second));
    return paths;
}

// A dumb buffer mapped and made a framebuffer.
struct Buffer {
    // The initial values mark what has not been made yet, and destroy goes by them. For map that
    // is MAP_FAILED, the value mmap itself gives on failure.
    std::uint32_t handle = 0;
    std::uint32_t fb = 0;
    std::uint32_t pitch = 0;
    std::uint64_t size = 0;
    void* map = MAP_FAILED;
};

// What the CRTC showed before, to set it again.
struct CrtcState {
    std::uint32_t fb = 0;
    std::uint32_t x = 0, y = 0;
    // False makes restore switch the CRTC off instead of setting a mode.
    bool mode_valid = false;
    drmModeModeInfo mode{};
    std::vector<std::uint32_t> connectors;  // every connector it drove
};

// Owns the device descriptor and the one buffer on screen. Each show builds a new buffer, moves
// the CRTC to it and only then drops the old one; restore goes back to the state in before_, which
// was read before the first show.
class KmsDisplay final : public LiveDisplay {
public:
    KmsDisplay(const Drm& drm, int fd, std::string name, std::uint32_t connector, std::uint32_t crtc,
               CrtcState before)
        : drm_(drm), fd_(fd), name_(std::move(name)), connector_(connector), crtc_(crtc), before_(std::move(before))
    {
    }
    ~KmsDisplay() override
    {
        // Needs the descriptor, so it comes before close. It does nothing when the mode was
        // already set back, and an error has nowhere to go from here.
        restore();
        close(fd_);
    }

    const std::string& name() const override { return name_; }

    std::optional<std::string> show(const ShownMode& mode, bool pattern) override
    {
        std::string why;
        // Checked before anything is allocated, so a refused mode leaves nothing to undo.
        auto info = kms_mode_info(mode, why);
        if (!info)
            return why;
        // Kept apart from current_, which stays on screen until the CRTC has accepted the new
        // buffer.
        Buffer next;
        if (auto error = create(next, mode.line.timing.h_display, mode.line.timing.v_display))
            return error;
        // The kernel gives the pitch in bytes and a pixel takes 4: a pitch of 2560 is a row step
        // of 640 pixels. It may exceed the visible width, so rows must be stepped by it.
        PixelBuffer picture{static_cast<std::uint32_t*>(next.map), mode.line.timing.h_display,
                        mode.line.timing.v_display, next.pitch / 4};
        if (pattern)
            draw_test_pattern(picture, mode.text);
        else
            std::memset(next.map, 0, next.size);
        if (drm_.drmModeSetCrtc(fd_, crtc_, next.fb, 0, 0, &connector_, 1, &*info) != 0) {
            // Taken before destroy, whose own calls may overwrite errno.
            why = failed("drmModeSetCrtc");
            destroy(next);
            return why;
        }
        // Some drivers show nothing of a dumb buffer until told it changed.
        drm_.drmModeDirtyFB(fd_, next.fb, nullptr, 0);
        // The CRTC has left the old buffer by now, so removing that one no longer blanks the
        // picture.
        if (shown_)
            destroy(current_);
        current_ = next;
        shown_ = true;
        return std::nullopt;
    }

    std::optional<std::string> restore() override
    {
        if (!shown_)
            return std::nullopt;
        // With a previous mode, it is set with every connector the CRTC drove, not just the one
        // used here. Without one, the call with no framebuffer, connectors or mode turns the CRTC
        // off.
        const int set = before_.mode_valid
                            ? drm_.drmModeSetCrtc(fd_, crtc_, before_.fb, before_.x, before_.y,
                                                  before_.connectors.data(),
                                                  static_cast<int>(before_.connectors.size()), &before_.mode)
                            : drm_.drmModeSetCrtc(fd_, crtc_, 0, 0, 0, nullptr, 0, nullptr);
        // shown_ and the buffer are kept on failure, so a later restore, at the latest the
        // destructor's, tries again.
        if (set != 0)
            return failed("drmModeSetCrtc");
        // Only now: removing a framebuffer that is shown turns the CRTC off.
        destroy(current_);
        shown_ = false;
        return std::nullopt;
    }

    std::optional<std::string> lend() override
    {
        // Only the master role is given up. The descriptor stays open, and with it the
        // framebuffer, which the kernel would remove when the descriptor closes.
        if (drm_.drmDropMaster(fd_) != 0)
            return failed("drmDropMaster");
        return std::nullopt;
    }

    std::optional<std::string> take_back() override
    {
        if (drm_.drmSetMaster(fd_) != 0)
            return failed("drmSetMaster");
        return std::nullopt;
    }

private:
    std::optional<std::string> create(Buffer& b, std::uint32_t width, std::uint32_t height)
    {
        // The kernel fills in handle, pitch and size; the pitch is its choice and not always width
        // times 4.
        drm_mode_create_dumb create{};
        create.width = width;
        create.height = height;
        create.bpp = 32;
        if (drm_.drmIoctl(fd_, DRM_IOCTL_MODE_CREATE_DUMB, &create) != 0)
            return "framebuffer creation: " + failed("DRM_IOCTL_MODE_CREATE_DUMB");
        // Recorded before the next steps, so that destroy can free the buffer if one of them
        // fails.
        b.handle = create.handle;
        b.pitch = create.pitch;
        b.size = create.size;
        drm_mode_map_dumb map{};
        map.handle = b.handle;
        // A non-empty why marks the step that failed. The chain skips the steps after it, and
        // destroy then undoes just those that were done.
        std::string why;
        if (drm_.drmIoctl(fd_, DRM_IOCTL_MODE_MAP_DUMB, &map) != 0)
            why = "framebuffer creation: " + failed("DRM_IOCTL_MODE_MAP_DUMB");
        else if ((b.map = mmap(nullptr, b.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                               static_cast<off_t>(map.offset))) == MAP_FAILED)
            why = "framebuffer creation: " + failed("mmap");
        else if (drm_.drmModeAddFB(fd_, width, height, 24, 32, b.pitch, b.handle, &b.fb) != 0)
            why = "framebuffer creation: " + failed("drmModeAddFB");
        if (why.empty())
            return std::nullopt;
        destroy(b);
        return why;
    }

    // Takes down whatever part of b exists: the framebuffer, then the mapping, then the memory
    // behind both. The reset at the end makes a second call do nothing.
    void destroy(Buffer& b)
    {
        if (b.fb)
            drm_.drmModeRmFB(fd_, b.fb);
        if (b.map != MAP_FAILED)
            munmap(b.map, b.size);
        if (b.handle) {
            drm_mode_destroy_dumb destroy{};
            destroy.handle = b.handle;
            drm_.drmIoctl(fd_, DRM_IOCTL_MODE_DESTROY_DUMB, &destroy);
        }
        b = Buffer{};
    }

    const Drm& drm_;
    // Owned: closed by the destructor.
    int fd_;
    std::string name_;
    std::uint32_t connector_;
    std::uint32_t crtc_;
    CrtcState before_;
    // Holds a buffer only while shown_ is true.
    Buffer current_;
    bool shown_ = false;
};

// A connector of a card: its name, whether a monitor is there, and the
// CRTC it can be shown on.
struct Candidate {
    std::uint32_t connector = 0;
    std::string name;
    bool connected = false;
};

// Copies out what is needed, so the libdrm objects are freed at once. A connector that cannot be
// read is left out.
std::vector<Candidate> connectors(const Drm& drm, int fd, const drmModeRes& res)
{
    std::vector<Candidate> found;
    for (int i = 0; i < res.count_connectors; ++i)
        if (drmModeConnector* c = drm.drmModeGetConnector(fd, res.connectors[i])) {
            found.push_back({c->connector_id, connector_name(*c), c->connection == DRM_MODE_CONNECTED});
            drm.drmModeFreeConnector(c);
        }
    return found;
}

// 0 when there is no encoder, when it cannot be read or when it drives nothing; KMS gives no
// object the id 0.
std::uint32_t encoder_crtc(const Drm& drm, int fd, std::uint32_t encoder)
{
    std::uint32_t crtc = 0;
    if (drmModeEncoder* e = encoder ? drm.drmModeGetEncoder(fd, encoder) : nullptr) {
        crtc = e->crtc_id;
        drm.drmModeFreeEncoder(e);
    }
    return crtc;
}

// The CRTC that drives the connector now, else one of its encoders can use
// that drives nothing; its state, and every connector it drives.
std::optional<std::string> choose_crtc(const Drm& drm, int fd, const drmModeRes& res, std::uint32_t connector,
                                       std::uint32_t& crtc, CrtcState& before)
{
    drmModeConnector* c = drm.drmModeGetConnector(fd, connector);
    if (!c)
        return failed("drmModeGetConnector");
    // Staying on the CRTC already in use leaves the other CRTCs alone; the search below runs only
    // when there is none.
    crtc = encoder_crtc(drm, fd, c->encoder_id);
    for (int e = 0; !crtc && e < c->count_encoders; ++e) {
        drmModeEncoder* encoder = drm.drmModeGetEncoder(fd, c->encoders[e]);
        if (!encoder)
            continue;
        for (int i = 0; !crtc && i < res.count_crtcs; ++i) {
            // Bit i stands for the i-th entry of res.crtcs, not for a CRTC id: a mask of 2 allows
            // only res.crtcs[1].
            if (!(encoder->possible_crtcs & (1u << i)))
                continue;
            drmModeCrtc* candidate = drm.drmModeGetCrtc(fd, res.crtcs[i]);
            // A CRTC with a valid mode is showing something else and is passed over.
            if (candidate && !candidate->mode_valid)
                crtc = res.crtcs[i];
            if (candidate)
                drm.drmModeFreeCrtc(candidate);
        }
        drm.drmModeFreeEncoder(encoder);
    }
    drm.drmModeFreeConnector(c);
    if (!crtc)
        return std::string("no CRTC can drive the connector");
    drmModeCrtc* state = drm.drmModeGetCrtc(fd, crtc);
    if (!state)
        return failed("drmModeGetCrtc");
    before.fb = state->buffer_id;
    before.x = state->x;
    before.y = state->y;
    // A mode without a framebuffer could not be set again, so it counts as no mode and the CRTC is
    // switched off on the way out.
    before.mode_valid = state->mode_valid && state->buffer_id;
    before.mode = state->mode;
    drm.drmModeFreeCrtc(state);
    // Several connectors can share a CRTC and show the same picture. All of them are noted, since
    // setting the mode back with fewer would leave the others dark.
    for (int i = 0; i < res.count_connectors; ++i)
        if (drmModeConnector* other = drm.drmModeGetConnector(fd, res.connectors[i])) {
            if (encoder_crtc(drm, fd, other->encoder_id) == crtc)
                before.connectors.push_back(other->connector_id);
            drm.drmModeFreeConnector(other);
        }
    // Setting a mode takes at least one connector, so the list is never left empty.
    if (before.connectors.empty())
        before.connectors.push_back(connector);
    return std::nullopt;
}

}  // namespace

// Goes through the cards in number order and takes the first connector that fits: the one named by
// output, or with an empty output the first with a monitor. Once one is chosen, a failure ends the
// search instead of moving on to the next card.
OpenedDisplay open_kms_display(const std::string& output)
{
    OpenedDisplay opened;
    const Drm* drm = load_drm(opened.why);
    if (!drm)
        return opened;
    const std::vector<std::string> cards = card_paths();
    if (cards.empty()) {
        opened.why = "no /dev/dri/card* (no KMS device)";
        return opened;
    }
    std::string names;   // every connector, for an unknown name
    std::string unused;  // cards with no monitor connected
    for (const std::string& path : cards) {
        // Close-on-exec keeps the device out of the hands of a program run in the mode.
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            unused += (unused.empty() ? "" : ", ") + path + ": " + std::strerror(errno);
            continue;
        }
        drmModeRes* res = drm->drmModeGetResources(fd);
        if (!res) {
            unused += (unused.empty() ? "" : ", ") + path + ": no KMS";
            close(fd);
            continue;
        }
        std::optional<Candidate> chosen;
        // Runs on after a match, but only the first one is kept. The names are gathered for the
        // message about an unknown connector.
        for (const Candidate& c : connectors(*drm, fd, *res)) {
            names += (names.empty() ? "" : ", ") + c.name;
            if (!chosen && (output.empty() ? c.connected : c.name == output))
                chosen = c;
        }
        if (!chosen) {
            if (output.empty())
                unused += (unused.empty() ? "" : ", ") + path + ": nothing connected";
            drm->drmModeFreeResources(res);
            close(fd);
            continue;
        }
        const std::string name = "KMS connector " + chosen->name + " of " + path;
        std::uint32_t crtc = 0;
        CrtcState before;
        std::optional<std::string> error;
        // Setting a mode needs the master role, so it is asked for first; without it no CRTC is
        // looked for.
        if (drm->drmSetMaster(fd) != 0)
            error = failed("drmSetMaster") + " (another program, an X server or a compositor, has the display)";
        else
            error = choose_crtc(*drm, fd, *res, chosen->connector, crtc, before);
        // No longer needed on either path: chosen is a copy and holds no pointer into it.
        drm->drmModeFreeResources(res);
        if (error) {
            // No KmsDisplay owns the descriptor yet, so it is closed here.
            close(fd);
            opened.why = name + ": " + *error;
            opened.final = true;
            return opened;
        }
        // From here on the descriptor belongs to the display, which closes it.
        opened.display = std::make_unique<KmsDisplay>(*drm, fd, name, chosen->connector, crtc, std::move(before));
        return opened;
    }
    // Every card was searched without finding the name; the connectors that do exist are listed
    // instead.
    if (!output.empty()) {
        opened.why = "No connector " + output + ": the connectors are " + (names.empty() ? "none" : names);
        opened.final = true;
        return opened;
    }
    opened.why = "no KMS device has a monitor connected (" + unused + ")";
    return opened;
}
