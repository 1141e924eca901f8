// skingen: draws every picture of TarvikRES and writes the module's source.
//
//     skingen OUTPUT.cpp [--png DIR ID...]
//
// The pictures of each device type come from the same tables the program uses (skin ids by device type, main
// window layouts), so keys, buttons and pictures agree. With --png the listed pictures are also saved as
// DIR/skin-ID.png.
#define WINPORT_RES_WRITER
#include <winport_res.h>

#include "MainLayout.h"
#include "Pictures.h"
#include "SkinTables.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The lowest and highest device types whose pictures differ: below 0 everything is as for 0, from 50 up as
// for 50.
constexpr int kFirstType = 0;
constexpr int kLastType = 50;
// Its pictures depend on the device type's cells.
constexpr int kKeyMapFunctionPage = 6;

struct Library {
    std::map<int, QImage> pictures;
    std::map<int, std::string> roles;
    std::map<std::string, skin::PictureSet> drawnSets;
    bool ok = true;

    // Draws a set once; later device types that name the same ids must mean the same role.
    void take(const SkinSetIds& ids, const std::string& role, const std::function<skin::PictureSet()>& draw)
    {
        if (ids.base == 0) return;
        const int list[] = {ids.base, ids.hover, ids.selected};
        bool all = true;
        for (int id : list) {
            auto found = roles.find(id);
            if (found == roles.end()) {
                all = false;
            } else if (found->second != role) {
                std::fprintf(stderr, "skingen: picture %d is both %s and %s\n", id, found->second.c_str(),
                             role.c_str());
                ok = false;
            }
        }
        if (all) return;
        // Sets of one role look alike (device types of one layout variant, the page 6 variants): draw once.
        auto cached = drawnSets.find(role);
        if (cached == drawnSets.end()) cached = drawnSets.emplace(role, draw()).first;
        const skin::PictureSet& set = cached->second;
        const QImage* images[] = {&set.base, &set.hover, &set.selected};
        for (int i = 0; i < 3; ++i) {
            if (roles.count(list[i])) continue;
            roles[list[i]] = role;
            pictures[list[i]] = *images[i];
        }
    }

    // One picture that several sets share, drawn once.
    void takePicture(int id, const std::string& role, const std::function<QImage()>& draw)
    {
        if (id == 0 || roles.count(id)) return;
        roles[id] = role;
        pictures[id] = draw();
    }
};

// Sizes the library fixes: ids first..last are width x height.
struct FixedSize {
    int first;
    int last;
    int width;
    int height;
};

const FixedSize kFixedSizes[] = {
    {101, 103, 1199, 701},  // main window of device type 1
    {107, 127, 579, 370},   // key assignment pages
    {128, 130, 369, 251},   // firmware
    {131, 133, 1034, 470},  // backlight up to 9
    {134, 137, 1034, 470},  // third backlight and multi-key pictures of 10-19
    {138, 138, 117, 39},    // scroll bar
    {139, 141, 369, 251},   // progress
    {142, 144, 1034, 470},  // multi-key up to 9
    {151, 153, 579, 370},   // page 6 variants
    {177, 182, 579, 370},
    {270, 272, 579, 370},
};

// The 108-key family's backlight and multi-key pictures must be wider than their fixed-size third pictures
// (134-137) to hold the keys. Those third pictures are loaded but never shown, so they keep the fixed size
// and the set's shown pictures keep the size the keys need.
bool fitFixedSizes(Library& lib)
{
    for (const FixedSize& f : kFixedSizes) {
        for (int id = f.first; id <= f.last; ++id) {
            QImage& image = lib.pictures[id];
            if (image.width() == f.width && image.height() == f.height) continue;
            const std::string& role = lib.roles[id];
            if (id >= 134 && id <= 137 && (role.rfind("backlight", 0) == 0 || role.rfind("multi-key", 0) == 0)) {
                image = skin::drawUnusedPanelPicture(QSize(f.width, f.height));
                continue;
            }
            std::fprintf(stderr, "skingen: picture %d (%s) is %dx%d, not %dx%d\n", id, role.c_str(),
                         image.width(), image.height(), f.width, f.height);
            return false;
        }
    }
    return true;
}

std::string familyName(LayoutFamily f)
{
    return std::to_string(keyCountOf(f));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: skingen OUTPUT.cpp [--png DIR ID...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    // Text needs a GUI application; no display is needed to draw into images.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    Library lib;
    for (int type = kFirstType; type <= kLastType; ++type) {
        const SkinIds ids = skinIdsFor(type);
        MainLayout layout;
        if (ids.main.base && buildMainLayout(type, layout)) {
            const std::string role = "main " + familyName(layout.family) +
                                     (hasBacklightButton(type) ? "" : " without backlight button");
            lib.take(ids.main, role, [&] { return skin::drawMainSet(layout); });
        }
        for (int page = 0; page < kKeyMapPageCount; ++page) {
            const SkinSetIds& set = ids.keyMapPages[page];
            if (page + 1 == kKeyMapFunctionPage) {
                for (int id : {set.base, set.hover, set.selected})
                    lib.takePicture(id, "key assignment page 6 (" + std::to_string(id) + ")",
                                    [id] { return skin::drawFunctionPagePicture(id); });
                continue;
            }
            lib.take(set, "key assignment page " + std::to_string(page + 1),
                     [&] { return skin::drawKeyMapPage(page + 1); });
        }
        lib.take(ids.firmware, "firmware", [] { return skin::drawFirmwareSet(); });
        const LayoutFamily family = layoutFamilyOf(type);
        lib.take(ids.backlight, "backlight " + familyName(family), [&] { return skin::drawPanelSet(family, false); });
        lib.take(ids.multiKey, "multi-key " + familyName(family), [&] { return skin::drawPanelSet(family, true); });
        lib.take(ids.progress, "progress", [] { return skin::drawProgressSet(); });
        lib.take(ids.virtualKeyboard, "on-screen keyboard", [] { return skin::drawVirtualKeyboardSet(); });
        lib.take({ids.scrollBar, ids.scrollBar, ids.scrollBar}, "scroll bar", [] {
            const QImage bar = skin::drawScrollBar();
            return skin::PictureSet{bar, bar, bar};
        });
    }
    if (!fitFixedSizes(lib)) return 1;
    const auto drawn = std::chrono::steady_clock::now();

    winport_res::Writer writer;
    for (int id = kFirstSkinId; id <= kLastSkinId; ++id) {
        if (!isSkinId(id)) continue;
        auto found = lib.pictures.find(id);
        if (found == lib.pictures.end()) {
            std::fprintf(stderr, "skingen: no device type uses picture %d\n", id);
            lib.ok = false;
            continue;
        }
        const QImage image = found->second.convertToFormat(QImage::Format_RGB32);
        if (!writer.add_bitmap(uint32_t(id), uint32_t(image.width()), uint32_t(image.height()), image.constBits(),
                               size_t(image.bytesPerLine()))) {
            std::fprintf(stderr, "skingen: picture %d refused\n", id);
            lib.ok = false;
        }
    }
    if (!lib.ok) return 1;

    const std::string output = argv[1];
    {
        std::ofstream out(output + ".tmp", std::ios::binary);
        if (!writer.write_source(out) || !out.flush()) {
            std::fprintf(stderr, "skingen: cannot write %s\n", output.c_str());
            return 1;
        }
    }
    if (std::rename((output + ".tmp").c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "skingen: cannot write %s\n", output.c_str());
        return 1;
    }

    for (int i = 2; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "--png") continue;
        const std::string dir = argv[i + 1];
        for (int j = i + 2; j < argc; ++j) {
            const int id = std::atoi(argv[j]);
            auto found = lib.pictures.find(id);
            if (found == lib.pictures.end() ||
                !found->second.save(QString::fromStdString(dir + "/skin-" + std::to_string(id) + ".png"))) {
                std::fprintf(stderr, "skingen: cannot save picture %d\n", id);
                return 1;
            }
        }
        break;
    }

    const auto end = std::chrono::steady_clock::now();
    auto ms = [](auto a, auto b) { return long(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count()); };
    std::printf("skingen: %zu pictures, %zu stored, drawn in %ld ms, written in %ld ms\n", lib.pictures.size(),
                writer.blob_count(), ms(start, drawn), ms(drawn, end));
    return 0;
}
