// Another client of the guest's KMS device, beside tunevid, for the
// /switch cases of the kernel suite. Static: the initramfs carries no
// libraries for it. Plain ioctls, as the kernel documents them.
//   kms_client hold    sets a mode of its own first (the mode every case must
//                      give back), drops DRM master and stays until killed:
//                      while it holds the device the console does not take
//                      the CRTC back by itself
//   kms_client master  what a program run in the mode sees: the CRTC's mode,
//                      and whether it can take DRM master (status 7 if so)
#include <drm.h>
#include <drm_mode.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int fail(const char* what)
{
    std::printf("@@tunevid client error %s: %s\n", what, std::strerror(errno));
    return 2;
}

std::uint64_t pointer(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

struct Pipeline {
    std::uint32_t connector = 0, crtc = 0;
};

// The first connector, and the CRTC its encoder drives (else the first).
bool find_pipeline(int fd, Pipeline& p)
{
    drm_mode_card_res res{};
    if (ioctl(fd, DRM_IOCTL_MODE_GETRESOURCES, &res) != 0 || !res.count_connectors || !res.count_crtcs)
        return false;
    std::vector<std::uint32_t> connectors(res.count_connectors), crtcs(res.count_crtcs);
    drm_mode_card_res ids{};
    ids.connector_id_ptr = pointer(connectors.data());
    ids.count_connectors = res.count_connectors;
    ids.crtc_id_ptr = pointer(crtcs.data());
    ids.count_crtcs = res.count_crtcs;
    if (ioctl(fd, DRM_IOCTL_MODE_GETRESOURCES, &ids) != 0)
        return false;
    p.connector = connectors[0];
    p.crtc = crtcs[0];
    drm_mode_get_connector c{};
    c.connector_id = p.connector;
    if (ioctl(fd, DRM_IOCTL_MODE_GETCONNECTOR, &c) == 0 && c.encoder_id) {
        drm_mode_get_encoder e{};
        e.encoder_id = c.encoder_id;
        if (ioctl(fd, DRM_IOCTL_MODE_GETENCODER, &e) == 0 && e.crtc_id)
            p.crtc = e.crtc_id;
    }
    return true;
}

int hold(int fd, const Pipeline& p)
{
    ioctl(fd, DRM_IOCTL_SET_MASTER, 0);
    drm_mode_create_dumb dumb{};
    dumb.width = 800;
    dumb.height = 600;
    dumb.bpp = 32;
    if (ioctl(fd, DRM_IOCTL_MODE_CREATE_DUMB, &dumb) != 0)
        return fail("CREATE_DUMB");
    drm_mode_map_dumb map{};
    map.handle = dumb.handle;
    if (ioctl(fd, DRM_IOCTL_MODE_MAP_DUMB, &map) != 0)
        return fail("MAP_DUMB");
    void* pixels = mmap(nullptr, dumb.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(map.offset));
    if (pixels == MAP_FAILED)
        return fail("mmap");
    auto* p32 = static_cast<std::uint32_t*>(pixels);
    for (std::size_t i = 0; i < dumb.size / 4; ++i)
        p32[i] = 0x204080;
    drm_mode_fb_cmd fb{};
    fb.width = 800;
    fb.height = 600;
    fb.pitch = dumb.pitch;
    fb.bpp = 32;
    fb.depth = 24;
    fb.handle = dumb.handle;
    if (ioctl(fd, DRM_IOCTL_MODE_ADDFB, &fb) != 0)
        return fail("ADDFB");
    drm_mode_modeinfo mode{};
    mode.clock = 40000;
    mode.hdisplay = 800;
    mode.hsync_start = 840;
    mode.hsync_end = 968;
    mode.htotal = 1056;
    mode.vdisplay = 600;
    mode.vsync_start = 601;
    mode.vsync_end = 605;
    mode.vtotal = 628;
    mode.vrefresh = 60;
    mode.flags = DRM_MODE_FLAG_PHSYNC | DRM_MODE_FLAG_PVSYNC;
    mode.type = DRM_MODE_TYPE_USERDEF;
    std::strcpy(mode.name, "holder_800x600");
    std::uint32_t connector = p.connector;
    drm_mode_crtc crtc{};
    crtc.crtc_id = p.crtc;
    crtc.fb_id = fb.fb_id;
    crtc.set_connectors_ptr = pointer(&connector);
    crtc.count_connectors = 1;
    crtc.mode = mode;
    crtc.mode_valid = 1;
    if (ioctl(fd, DRM_IOCTL_MODE_SETCRTC, &crtc) != 0)
        return fail("SETCRTC");
    if (ioctl(fd, DRM_IOCTL_DROP_MASTER, 0) != 0)
        return fail("DROP_MASTER");
    std::printf("@@tunevid client holding fb=%u\n", fb.fb_id);
    std::fflush(stdout);
    for (;;)
        pause();
}

int master(int fd, const Pipeline& p)
{
    drm_mode_crtc crtc{};
    crtc.crtc_id = p.crtc;
    if (ioctl(fd, DRM_IOCTL_MODE_GETCRTC, &crtc) != 0)
        return fail("GETCRTC");
    const drm_mode_modeinfo& m = crtc.mode;
    std::printf("@@tunevid client sees \"%s\" %u %u %u %u %u %u %u %u %u 0x%x\n", m.name, m.clock, m.hdisplay,
                m.hsync_start, m.hsync_end, m.htotal, m.vdisplay, m.vsync_start, m.vsync_end, m.vtotal, m.flags);
    if (ioctl(fd, DRM_IOCTL_SET_MASTER, 0) != 0)
        return fail("SET_MASTER");
    std::printf("@@tunevid client master taken\n");
    std::fflush(stdout);
    return 7;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = argc == 2 ? argv[1] : "";
    if (what != "hold" && what != "master") {
        std::fprintf(stderr, "usage: kms_client hold|master\n");
        return 2;
    }
    const int fd = open("/dev/dri/card0", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail("/dev/dri/card0");
    Pipeline p;
    if (!find_pipeline(fd, p))
        return fail("GETRESOURCES");
    return what == "hold" ? hold(fd, p) : master(fd, p);
}
