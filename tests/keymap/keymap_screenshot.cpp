// Saves pictures of the key assignment pages (every page picture, with the cells' captions drawn over it as
// the panel shows them) and of the on-screen keyboard at work:
//     build/bin/keymap_screenshot docs/screenshots
// (offscreen by default; under xvfb-run with QT_QPA_PLATFORM=xcb it shows the windows too).
#include "KeyMapSkinCells.h"
#include "QL60DialogVirtual.h"
#include "SkinTables.h"
#include "keymap_test_app.h"

#include <winport_driver.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace drv = winport::driver;

namespace {

constexpr UINT kPreviewTemplate = 9401;
const AFX_DLGTEMPLATE kTemplate = {WS_POPUP | WS_VISIBLE, 0, 0, 0, 579, 370, u"", nullptr, 0};

// One page of the panel: its picture set under the cells of a device type, a chosen cell selected and one
// hovered, so every look shows.
class CPagePreview : public CSkinDialog {
public:
    CPagePreview(int deviceType, int page, const SkinPictureSet& set)
        : CSkinDialog(kPreviewTemplate, nullptr, m_cells, kKeyMapCellCount,
                      {RGB(0, 0, 255), true, SkinCaptionScaling::LabelsAndDrawText, SkinRectScaling::All}),
          m_deviceType(deviceType), m_page(page), m_set(set)
    {
        AfxRegisterDialogTemplate(kPreviewTemplate, &kTemplate);
    }
    CSkinCell m_cells[kKeyMapCellCount];
    int m_selectedId = -1;
    int m_hoverId = -1;

protected:
    bool onPage(const CSkinCell& c) const { return c.inUse() && (c.m_id < 100 || c.m_id / 100 == m_page); }
    const SkinPictureSet& pictures() const override { return m_set; }
    void BuildCells() override
    {
        fillKeyMapCells(m_cells, m_deviceType);
        for (CSkinCell& c : m_cells) {
            if (c.m_id == m_selectedId) c.m_selected = true;
            if (c.m_id == 158) c.m_caption["en-US"] = u"-- --";
        }
    }
    void OnSkinInit() override
    {
        for (const CSkinCell& c : m_cells)
            if (c.m_id == m_hoverId) m_mousePoint = c.m_rect.CenterPoint();
    }
    void OnCellClicked(int, int) override {}
    SkinCellFilter cellFilter() const override
    {
        return [this](const CSkinCell& c) { return onPage(c); };
    }
    SkinPaintOptions paintOptions() override
    {
        SkinPaintOptions o;
        o.showsLooks = [this](const CSkinCell& c) { return onPage(c) && !c.m_isLabel; };
        o.drawsCaption = [this](const CSkinCell& c) { return onPage(c) && c.m_isLabel && c.m_visible; };
        o.faces = [this](const CSkinCell& c) { return onPage(c) && keyMapCellHasFace(c); };
        return o;
    }

private:
    int m_deviceType;
    int m_page;
    const SkinPictureSet& m_set;
};

void load(HMODULE module, const SkinSetIds& ids, SkinPictureSet& set)
{
    set.m_base.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(ids.base)));
    set.m_hover.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(ids.hover)));
    set.m_selected.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(ids.selected)));
}

class Shots : public KeymapTest {
public:
    explicit Shots(std::string dir) : m_dir(std::move(dir)) {}
    bool ok = true;
    void Take()
    {
        SetUp();
        TestBody();
        TearDown();
    }

private:
    void Page(int deviceType, int page, const std::string& name, int selectedId, int hoverId)
    {
        SkinPictureSet set;
        load(theApp.m_resModule, skinIdsFor(deviceType).keyMapPages[page - 1], set);
        CPagePreview preview(deviceType, page, set);
        preview.m_selectedId = selectedId;
        preview.m_hoverId = hoverId;
        drv::step([&] {
            ok = drv::capture_png(preview, m_dir + "/" + name) && ok;
            drv::key(VK_ESCAPE);
        });
        preview.DoModal();
    }

    void TestBody() override
    {
        theModel.m_uiScale = 1.0f;
        theModel.m_language = "en-US";
        // Pages 1-5 and 7: one picture set each, a cell selected and another hovered.
        const int looks[][3] = {{1, 102, 108}, {2, 208, 207}, {3, 221, 302}, {4, 403, 412}, {5, 506, 509}, {7, 702, 703}};
        for (const auto& l : looks)
            Page(1, l[0], "keymap-page" + std::to_string(l[0]) + ".png", l[1], l[2]);
        // The function page: every base picture, under a device type that uses it.
        std::set<int> shown;
        for (int type : {1, 2, 3, 4, 11, 12, 13, 14, 41, 42, 43, 44}) {
            const int base = skinIdsFor(type).keyMapPages[5].base;
            if (!shown.insert(base).second) continue;
            Page(type, 6, "keymap-page6-" + std::to_string(base) + "-type" + std::to_string(type) + ".png", 610, 617);
        }
        theModel.m_language = "KOREA";
        Page(21, 1, "keymap-page1-korean.png", 101, 104);

        // The on-screen keyboard: a combination of three keys, the pointer over a fourth.
        theModel.m_uiScale = 1.0f;
        theModel.m_language = "en-US";
        QL60DialogVirtual keyboard;
        keyboard.m_mode = VirtualKeyboardMode::Combination;
        auto centre = [](int code) {
            for (const VirtualCellRow& r : kVirtualCells)
                if (r.id >= 100 && r.keyId == code) return CPoint((r.rect.left + r.rect.right) / 2, (r.rect.top + r.rect.bottom) / 2);
            return CPoint();
        };
        for (int code : {67, 69, 84}) drv::step([&, code] { drv::click(keyboard, centre(code).x, centre(code).y); ::Sleep(600); });
        drv::step([&] { drv::move_to(keyboard, centre(32).x, centre(32).y); });
        drv::step([&] {
            ok = drv::capture_png(keyboard, m_dir + "/virtual-keyboard.png") && ok;
            drv::key(VK_ESCAPE);
        });
        keyboard.DoModal();

        theModel.m_language = "KOREA";
        QL60DialogVirtual single;
        theModel.m_virtualKey = 54;
        drv::step([&] {
            ok = drv::capture_png(single, m_dir + "/virtual-keyboard-korean.png") && ok;
            drv::key(VK_ESCAPE);
        });
        single.DoModal();
    }

    std::string m_dir;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: keymap_screenshot DIR\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Shots shots(argv[1]);
    shots.Take();
    return shots.ok && !testing::Test::HasFailure() ? 0 : 1;
}
