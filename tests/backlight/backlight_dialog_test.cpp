// The backlight panel and the multi-key colour dialog through the test driver: the family's cells, size and
// place at every device type, hit testing, the key frames as painted, colours through scripted colour-dialog
// answers, what OK, Cancel, Esc and Enter leave in the model, Read and Write against the simulated keyboard
// (also when it goes away), and the main window's backlight button.
#include "CQL60App.h"
#include "CQL60DialogBkLightMultiSelect.h"
#include "CQL60DialogBkLightSettings.h"
#include "CQL60Dlg.h"
#include "DeviceOps.h"
#include "DeviceWorkers.h"
#include "MultiKeyLayout.h"
#include "main_test_util.h"
#include "../support/driver_script.h"

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace driver = winport::driver;

namespace {

using Colors = std::array<std::array<int32_t, 3>, kKeyColorEntries>;

Colors colors_of(const int32_t (*table)[3])
{
    Colors c;
    for (int k = 0; k < kKeyColorEntries; ++k)
        for (int i = 0; i < 3; ++i) c[k][i] = table[k][i];
    return c;
}

void set_colors(int32_t (*table)[3], const Colors& c)
{
    for (int k = 0; k < kKeyColorEntries; ++k)
        for (int i = 0; i < 3; ++i) table[k][i] = c[k][i];
}

// A different colour for every key, none of them black.
Colors rainbow()
{
    Colors c;
    for (int k = 0; k < kKeyColorEntries; ++k) c[k] = {(k * 7 + 1) % 256, (k * 13 + 60) % 256, (k * 29 + 120) % 256};
    return c;
}

Colors with(Colors c, std::initializer_list<int> keys, COLORREF color)
{
    for (int k : keys) c[k] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    return c;
}

Colors all(COLORREF color)
{
    Colors c;
    for (auto& rgb : c) rgb = {GetRValue(color), GetGValue(color), GetBValue(color)};
    return c;
}

int scaled(int v, float s) { return static_cast<int>(static_cast<long double>(v) * s); }

std::u16string str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

// Index of the first button (not a label) with the id.
int button(const CQL60DialogBkLightSettings& dlg, int id)
{
    for (int i = 0; i < kBacklightCellCount; ++i)
        if (dlg.m_cells[i].m_id == id && !dlg.m_cells[i].m_isLabel) return i;
    return -1;
}

int key_cell(int keyId) { return kBacklightUiCellCount - 1 + keyId; }

using testscript::Script;
using testscript::Step;
using testscript::act;

class Backlight : public ::testing::Test {
protected:
    void TearDown() override { end_app_test(m_keyboard); }

    // theApp and theModel as the main window leaves them when its backlight button is clicked.
    void prepare(int type, float scale = 1.5f)
    {
        prepare_app(type);
        theModel.m_uiScale = scale;
        theModel.m_language = "en-US";
        KeyPanelSetPictures(&theApp.m_backlightSkin, &theApp.m_multiKeySkin);
        DevopsSetPictures(&theApp.m_progressSkin, &theApp.m_firmwareSkin);
        set_colors(theModel.m_areaColors, rainbow());
        std::memset(theModel.m_multiKeyColor, 0, sizeof(theModel.m_multiKeyColor));
    }

    // A simulated keyboard of the type, opened as the main window opens it.
    void connect(kbsim::Options options)
    {
        m_keyboard = start_keyboard(options);
        ASSERT_TRUE(theModel.m_hwi.__createDev());
    }
    void connect(int type)
    {
        kbsim::Options o;
        o.type = type;
        connect(o);
    }

    // Opens the panel, runs the steps, returns what DoModal returned. The steps end the panel themselves.
    INT_PTR run(CQL60DialogBkLightSettings& dlg, std::vector<Step> steps)
    {
        Script script(std::move(steps));
        script.start();
        const INT_PTR result = dlg.DoModal();
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(DeviceWorkersRunning(), 0);
        return result;
    }

    std::unique_ptr<kbsim::Keyboard> m_keyboard;
};

Step click_cell(CQL60DialogBkLightSettings& dlg, int index)
{
    return act([&dlg, index] {
        ASSERT_GE(index, 0);
        const CPoint p = dlg.m_cells[index].m_rect.CenterPoint();
        driver::click(dlg.m_hWnd, p.x, p.y);
    });
}

Step click_button(CQL60DialogBkLightSettings& dlg, int id)
{
    return act([&dlg, id] {
        const int i = button(dlg, id);
        ASSERT_GE(i, 0) << "no button " << id;
        const CPoint p = dlg.m_cells[i].m_rect.CenterPoint();
        driver::click(dlg.m_hWnd, p.x, p.y);
    });
}

Step press(DWORD vk) { return act([vk] { driver::key(vk); }); }

// Until the dialogs the panel opened have ended and no worker runs.
Step settled(CQL60DialogBkLightSettings& dlg)
{
    return [&dlg] { return ::IsWindowEnabled(dlg.m_hWnd) && DeviceWorkersRunning() == 0; };
}

// The multi-key dialog: the window above the panel, its cells where its layout puts them.
HWND multi_key_window(HWND panel)
{
    const std::vector<HWND> shown = driver::visible_windows();
    return !shown.empty() && shown.front() != panel ? shown.front() : nullptr;
}

Step multi_key_opened(CQL60DialogBkLightSettings& dlg)
{
    return [&dlg] { return multi_key_window(dlg.m_hWnd) != nullptr; };
}

CPoint multi_key_cell_centre(int index)
{
    MultiKeyCells cells;
    EXPECT_TRUE(buildMultiKeyPanel(theModel.m_deviceType, cells));
    const CellRect& r = cells[index].rect;
    const float s = theModel.m_uiScale;
    return CRect(scaled(r.left, s), scaled(r.top, s), scaled(r.right, s), scaled(r.bottom, s)).CenterPoint();
}

Step multi_key_click(CQL60DialogBkLightSettings& dlg, int index)
{
    return act([&dlg, index] {
        HWND w = multi_key_window(dlg.m_hWnd);
        ASSERT_NE(w, nullptr);
        const CPoint p = multi_key_cell_centre(index);
        driver::click(w, p.x, p.y);
    });
}

Step multi_key_mark(CQL60DialogBkLightSettings& dlg, int keyId)
{
    return multi_key_click(dlg, kMultiKeyUiCellCount - 1 + keyId);
}

// The family of a device type, as the panel shows it.
struct OpeningCase {
    int type;
    int cells;      // in use
    int lastKeyId;  // 0: no family
    int width;      // picture
    int height;
};

const OpeningCase kOpenings[] = {
    {3, 98, 82, 1034, 470}, {15, 124, 108, 1250, 470}, {29, 103, 87, 1250, 470},
    {30, 84, 68, 1034, 470}, {49, 115, 99, 1250, 470},
};

TEST_F(Backlight, OpensTheFamilyOfTheDeviceTypeSizedAndScaled)
{
    for (const OpeningCase& c : kOpenings) {
        SCOPED_TRACE(c.type);
        prepare(c.type);
        BacklightCells layout;
        ASSERT_TRUE(buildBacklightPanel(c.type, layout));
        CQL60DialogBkLightSettings dlg;
        const INT_PTR result = run(dlg, {act([&] {
                                             BITMAP bm{};
                                             ASSERT_TRUE(theApp.m_backlightSkin.m_base.GetBitmap(&bm));
                                             EXPECT_EQ(bm.bmWidth, c.width);
                                             EXPECT_EQ(bm.bmHeight, c.height);
                                             CRect w;
                                             dlg.GetWindowRect(&w);
                                             EXPECT_EQ(w.Width(), scaled(c.width, 1.5f));
                                             EXPECT_EQ(w.Height(), scaled(c.height, 1.5f));
                                             // Centred on the 1920 x 1080 screen (1551 x 705 at (184, 187)
                                             // before centring).
                                             EXPECT_NEAR(w.left + w.Width() / 2.0, 960, 1);
                                             EXPECT_NEAR(w.top + w.Height() / 2.0, 540, 1);
                                             EXPECT_TRUE(dlg.IsWindowVisible());
                                             EXPECT_FALSE(dlg.m_edit.IsWindowVisible());
                                             int inUse = 0;
                                             for (int i = 0; i < kBacklightCellCount; ++i) {
                                                 const CSkinCell& cell = dlg.m_cells[i];
                                                 const CellRect& r = layout[i].rect;
                                                 inUse += cell.m_id > 0;
                                                 EXPECT_EQ(cell.m_id, layout[i].id) << i;
                                                 EXPECT_EQ(cell.m_keyId, layout[i].keyId) << i;
                                                 if (cell.m_id <= 0) continue;
                                                 EXPECT_EQ(cell.m_rect, CRect(scaled(r.left, 1.5f), scaled(r.top, 1.5f),
                                                                              scaled(r.right, 1.5f), scaled(r.bottom, 1.5f)))
                                                     << i;
                                                 EXPECT_EQ(cell.m_fontSize, cell.m_isLabel ? 19 : 13) << i;
                                                 EXPECT_LE(cell.m_rect.right, w.Width());
                                                 EXPECT_LE(cell.m_rect.bottom, w.Height());
                                             }
                                             EXPECT_EQ(inUse, c.cells);
                                             EXPECT_EQ(dlg.m_cells[key_cell(c.lastKeyId)].m_id, 99 + c.lastKeyId);
                                         }),
                                         press(VK_ESCAPE)});
        EXPECT_EQ(result, IDCANCEL);
        release_app();
    }
}

TEST_F(Backlight, NoFamilyOpensNothing)
{
    prepare(50);
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which ? "multi-key" : "backlight");
        if (which == 0) {
            CQL60DialogBkLightSettings dlg;
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        } else {
            CQL60DialogBkLightMultiSelect dlg;
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        }
        EXPECT_TRUE(driver::visible_windows().empty());
    }
}

TEST_F(Backlight, LabelFontsStopAtTheLastFont)
{
    prepare(21, 4.0f);
    CQL60DialogBkLightSettings dlg;
    run(dlg, {act([&] {
                  for (const CSkinCell& c : dlg.m_cells) {
                      if (c.m_id <= 0) continue;
                      EXPECT_EQ(c.m_fontSize, c.m_isLabel ? 49 : 13);
                  }
              }),
              press(VK_ESCAPE)});
}

TEST_F(Backlight, HitTestCodes)
{
    prepare(21);
    CQL60DialogBkLightSettings dlg;
    run(dlg, {act([&] {
                  CRect client;
                  dlg.GetClientRect(&client);
                  const int W = client.Width(), H = client.Height();
                  auto hit = [&](int x, int y) {
                      CPoint p(x, y);
                      dlg.ClientToScreen(&p);
                      return dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
                  };
                  const CRect key = dlg.m_cells[key_cell(1)].m_rect;
                  const CRect read = dlg.m_cells[button(dlg, kBacklightRead)].m_rect;
                  const CRect title = dlg.m_cells[8].m_rect;
                  struct Case {
                      const char* name;
                      CPoint at;
                      LRESULT code;
                  };
                  const Case cases[] = {
                      {"key", key.CenterPoint(), HTCLIENT},
                      {"button", read.CenterPoint(), HTCLIENT},
                      {"button's label beside the button", CPoint(read.right, read.top + 20), HTCAPTION},
                      {"title", title.CenterPoint(), HTCAPTION},
                      {"bare picture", CPoint(30, 300), HTCAPTION},
                      {"bottom right", CPoint(W - 5, H - 5), HTBOTTOMRIGHT},
                      {"right", CPoint(W - 5, 300), HTRIGHT},
                      {"bottom", CPoint(300, H - 5), HTBOTTOM},
                      {"just inside the edges", CPoint(W - 6, H - 6), HTCAPTION},
                  };
                  for (const Case& c : cases) {
                      SCOPED_TRACE(c.name);
                      EXPECT_EQ(hit(c.at.x, c.at.y), c.code);
                  }
                  // The pointer over a key marks it hovered; elsewhere no cell is.
                  hit(key.left + 1, key.top + 1);
                  EXPECT_TRUE(dlg.m_cells[key_cell(1)].m_hover);
                  hit(30, 300);
                  for (const CSkinCell& c : dlg.m_cells) EXPECT_FALSE(c.m_hover);
              }),
              press(VK_ESCAPE)});
}

TEST_F(Backlight, HoverLookOnButtonsOnly)
{
    prepare(21);
    CQL60DialogBkLightSettings dlg;
    COLORREF buttonBefore = 0, keyBefore = 0;
    auto buttonPoint = [&] {
        const CRect r = dlg.m_cells[button(dlg, kBacklightSetAll)].m_rect;
        return CPoint(r.left + 4, r.top + 4);
    };
    auto keyPoint = [&] {
        const CRect r = dlg.m_cells[key_cell(30)].m_rect;
        return CPoint(r.left + r.Width() / 5, r.top + r.Height() * 3 / 4);
    };
    run(dlg, {act([&] {
                  buttonBefore = driver::pixel(dlg.m_hWnd, buttonPoint().x, buttonPoint().y);
                  keyBefore = driver::pixel(dlg.m_hWnd, keyPoint().x, keyPoint().y);
                  driver::move_to(dlg.m_hWnd, keyPoint().x, keyPoint().y);
              }),
              act([&] {
                  EXPECT_TRUE(dlg.m_cells[key_cell(30)].m_hover);
                  EXPECT_EQ(driver::pixel(dlg.m_hWnd, keyPoint().x, keyPoint().y), keyBefore);
                  driver::move_to(dlg.m_hWnd, buttonPoint().x, buttonPoint().y);
              }),
              act([&] {
                  EXPECT_NE(driver::pixel(dlg.m_hWnd, buttonPoint().x, buttonPoint().y), buttonBefore);
                  EXPECT_FALSE(dlg.m_cells[key_cell(30)].m_hover);
              }),
              press(VK_ESCAPE)});
}

TEST_F(Backlight, KeyFramesAsPaintedAtScale)
{
    for (float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        prepare(21, scale);
        const COLORREF green = RGB(10, 200, 30);
        theModel.m_areaColors[5][0] = 10;
        theModel.m_areaColors[5][1] = 200;
        theModel.m_areaColors[5][2] = 30;
        CQL60DialogBkLightSettings dlg;
        run(dlg, {act([&] {
                      const CRect r = dlg.m_cells[key_cell(5)].m_rect;
                      auto at = [&](int x, int y) { return driver::pixel(dlg.m_hWnd, x, y); };
                      const int y = r.top + 5, x = r.left + 5;
                      const CPoint frame[] = {{r.left - 2, y},  {r.left - 1, y},  {r.right, y},      {r.right + 1, y},
                                              {x, r.top - 2},   {x, r.top - 1},   {x, r.bottom},     {x, r.bottom + 1},
                                              {r.left - 2, r.top - 2}, {r.right + 1, r.bottom + 1}};
                      for (const CPoint& p : frame) EXPECT_EQ(at(p.x, p.y), green) << p.x << "," << p.y;
                      // Two pixels wide, outside the key.
                      const CPoint notFrame[] = {{r.left - 3, y}, {r.left, y}, {r.right - 1, y}, {r.right + 2, y},
                                                 {x, r.top - 3},  {x, r.top},  {x, r.bottom - 1}, {x, r.bottom + 2}};
                      for (const CPoint& p : notFrame) EXPECT_NE(at(p.x, p.y), green) << p.x << "," << p.y;
                  }),
                  press(VK_ESCAPE)});
        release_app();
    }
}

// One way through the panel: the steps, then what it returns and what the panel and the model hold.
struct EditCase {
    const char* name;
    std::function<std::vector<Step>(CQL60DialogBkLightSettings&)> steps;
    INT_PTR result;
    std::function<Colors()> panel;  // m_keyColors at the end
    std::function<Colors()> model;  // m_areaColors at the end
};

const COLORREF kPicked = RGB(12, 34, 56);

const EditCase kEdits[] = {
    {"one key, OK",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{act([] { driver::answer_color_dialog(kPicked); }), click_cell(d, key_cell(7)),
                                  click_button(d, kBacklightOk)};
     },
     IDOK, [] { return with(rainbow(), {7}, kPicked); }, [] { return with(rainbow(), {7}, kPicked); }},
    {"one key, colour dialog cancelled",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{act([] { driver::cancel_color_dialog(); }), click_cell(d, key_cell(7)),
                                  click_button(d, kBacklightOk)};
     },
     IDOK, rainbow, rainbow},
    {"all keys, OK",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{act([] { driver::answer_color_dialog(kPicked); }), click_button(d, kBacklightSetAll),
                                  click_button(d, kBacklightOk)};
     },
     IDOK, [] { return all(kPicked); }, [] { return all(kPicked); }},
    {"all keys black through the colour dialog",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{act([] { driver::answer_color_dialog(RGB(0, 0, 0)); }),
                                  click_button(d, kBacklightSetAll), click_button(d, kBacklightOk)};
     },
     IDOK, [] { return all(0); }, [] { return all(0); }},
    {"default, then Cancel",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{click_button(d, kBacklightDefault), click_button(d, kBacklightCancel)};
     },
     IDCANCEL, [] { return all(0); }, rainbow},
    {"default, OK",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{click_button(d, kBacklightDefault), click_button(d, kBacklightOk)};
     },
     IDOK, [] { return all(0); }, [] { return all(0); }},
    {"one key, Esc",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{act([] { driver::answer_color_dialog(kPicked); }), click_cell(d, key_cell(7)),
                                  press(VK_ESCAPE)};
     },
     IDCANCEL, [] { return with(rainbow(), {7}, kPicked); }, rainbow},
    {"one key, close button",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{act([] { driver::answer_color_dialog(kPicked); }), click_cell(d, key_cell(7)),
                                  click_button(d, kBacklightClose)};
     },
     IDCANCEL, [] { return with(rainbow(), {7}, kPicked); }, rainbow},
    {"one key, Enter keeps the model",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{act([] { driver::answer_color_dialog(kPicked); }), click_cell(d, key_cell(7)),
                                  press(VK_RETURN)};
     },
     IDOK, [] { return with(rainbow(), {7}, kPicked); }, rainbow},
    {"marked keys: 2, 3 and 4, 4 unmarked again",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{click_button(d, kBacklightMultiKey), multi_key_opened(d), multi_key_mark(d, 2),
                                  multi_key_mark(d, 3), multi_key_mark(d, 4), multi_key_mark(d, 4),
                                  act([] { driver::answer_color_dialog(kPicked); }),
                                  multi_key_click(d, 1),  // the colour button
                                  settled(d), click_button(d, kBacklightOk)};
     },
     IDOK, [] { return with(rainbow(), {2, 3}, kPicked); }, [] { return with(rainbow(), {2, 3}, kPicked); }},
    {"marked keys, the colour button's text",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{click_button(d, kBacklightMultiKey), multi_key_opened(d), multi_key_mark(d, 9),
                                  act([] { driver::answer_color_dialog(kPicked); }),
                                  multi_key_click(d, 3),  // the label lies on the button: the button is hit
                                  settled(d), click_button(d, kBacklightOk)};
     },
     IDOK, [] { return with(rainbow(), {9}, kPicked); }, [] { return with(rainbow(), {9}, kPicked); }},
    {"marked keys, Enter before any colour was picked",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{click_button(d, kBacklightMultiKey), multi_key_opened(d), multi_key_mark(d, 2),
                                  press(VK_RETURN), settled(d), click_button(d, kBacklightOk)};
     },
     IDOK, rainbow, rainbow},
    {"marked keys, colour dialog cancelled, then the close button",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{click_button(d, kBacklightMultiKey), multi_key_opened(d), multi_key_mark(d, 2),
                                  act([] { driver::cancel_color_dialog(); }), multi_key_click(d, 1),
                                  // still open, with its mark
                                  multi_key_opened(d), act([] { EXPECT_EQ(theModel.m_multiKeyMask[2], 1); }),
                                  multi_key_click(d, 0), settled(d), click_button(d, kBacklightOk)};
     },
     IDOK, rainbow, rainbow},
    {"marked keys, Esc",
     [](CQL60DialogBkLightSettings& d) {
         return std::vector<Step>{click_button(d, kBacklightMultiKey), multi_key_opened(d), multi_key_mark(d, 2),
                                  press(VK_ESCAPE), settled(d), click_button(d, kBacklightCancel)};
     },
     IDCANCEL, rainbow, rainbow},
};

TEST_F(Backlight, ColoursThroughTheColourDialogAndTheWaysOut)
{
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        prepare(11);
        // A colour the multi-key dialog stored in an earlier run must not reach keys in this one.
        theModel.m_multiKeyColor[0] = 200;
        CQL60DialogBkLightSettings dlg;
        EXPECT_EQ(run(dlg, c.steps(dlg)), c.result);
        EXPECT_EQ(colors_of(dlg.m_keyColors), c.panel());
        EXPECT_EQ(colors_of(theModel.m_areaColors), c.model());
        EXPECT_TRUE(driver::message_boxes().empty());
        release_app();
    }
}

// A key's colour dialog opens on that key's colour; the one for all keys on black.
TEST_F(Backlight, ColourDialogOpensOnTheKeysColour)
{
    prepare(11);
    CQL60DialogBkLightSettings dlg;
    const Colors r = rainbow();
    run(dlg, {act([] { driver::answer_color_dialog(kPicked); }), click_cell(dlg, key_cell(7)),
              act([&] {
                  ASSERT_EQ(driver::color_dialogs().size(), 1u);
                  EXPECT_EQ(driver::color_dialogs()[0].initial, RGB(r[7][0], r[7][1], r[7][2]));
                  driver::answer_color_dialog(RGB(9, 9, 9));
              }),
              click_cell(dlg, key_cell(7)),
              act([&] {
                  ASSERT_EQ(driver::color_dialogs().size(), 2u);
                  // The colour picked a moment ago, not the model's.
                  EXPECT_EQ(driver::color_dialogs()[1].initial, kPicked);
                  driver::answer_color_dialog(kPicked);
              }),
              click_button(dlg, kBacklightSetAll),
              act([] {
                  ASSERT_EQ(driver::color_dialogs().size(), 3u);
                  EXPECT_EQ(driver::color_dialogs()[2].initial, RGB(0, 0, 0));
              }),
              press(VK_ESCAPE)});
    release_app();
}

TEST_F(Backlight, MultiKeyDialogShowsThePanelsColoursAndTheMarkedLook)
{
    prepare(21);
    CQL60DialogBkLightSettings dlg;
    COLORREF unmarked = 0;
    auto key_point = [](int keyId) {
        MultiKeyCells cells;
        buildMultiKeyPanel(theModel.m_deviceType, cells);
        const CellRect& r = cells[kMultiKeyUiCellCount - 1 + keyId].rect;
        const float s = theModel.m_uiScale;
        // On the cap's face, away from its legend.
        return CPoint(scaled(r.left + (r.right - r.left) / 5, s), scaled(r.top + (r.bottom - r.top) * 3 / 4, s));
    };
    auto frame_point = [](int keyId) {
        MultiKeyCells cells;
        buildMultiKeyPanel(theModel.m_deviceType, cells);
        const CellRect& r = cells[kMultiKeyUiCellCount - 1 + keyId].rect;
        return CPoint(scaled(r.left, theModel.m_uiScale) - 1, scaled(r.top, theModel.m_uiScale) + 4);
    };
    const COLORREF edited = RGB(250, 10, 10);
    run(dlg, {act([] { driver::answer_color_dialog(edited); }), click_cell(dlg, key_cell(6)),
              click_button(dlg, kBacklightMultiKey), multi_key_opened(dlg), act([&] {
                  HWND w = multi_key_window(dlg.m_hWnd);
                  BITMAP bm{};
                  ASSERT_TRUE(theApp.m_multiKeySkin.m_base.GetBitmap(&bm));
                  CRect rect;
                  ::GetWindowRect(w, &rect);
                  EXPECT_EQ(rect.Width(), scaled(bm.bmWidth, 1.5f));
                  EXPECT_EQ(rect.Height(), scaled(bm.bmHeight, 1.5f));
                  // The colours being edited, not those of the model.
                  EXPECT_EQ(driver::pixel(w, frame_point(6).x, frame_point(6).y), edited);
                  const Colors r = rainbow();
                  EXPECT_EQ(driver::pixel(w, frame_point(7).x, frame_point(7).y), RGB(r[7][0], r[7][1], r[7][2]));
                  unmarked = driver::pixel(w, key_point(6).x, key_point(6).y);
              }),
              // A key under the pointer does not take the look of the second picture: only a mark does.
              act([&] { driver::move_to(multi_key_window(dlg.m_hWnd), key_point(6).x, key_point(6).y); }),
              act([&] {
                  HWND w = multi_key_window(dlg.m_hWnd);
                  EXPECT_EQ(driver::pixel(w, key_point(6).x, key_point(6).y), unmarked);
              }),
              multi_key_mark(dlg, 6), act([&] {
                  HWND w = multi_key_window(dlg.m_hWnd);
                  EXPECT_NE(driver::pixel(w, key_point(6).x, key_point(6).y), unmarked);
                  EXPECT_EQ(theModel.m_multiKeyMask[6], 1);
              }),
              multi_key_mark(dlg, 6), act([&] {
                  HWND w = multi_key_window(dlg.m_hWnd);
                  EXPECT_EQ(driver::pixel(w, key_point(6).x, key_point(6).y), unmarked);
                  EXPECT_EQ(theModel.m_multiKeyMask[6], 0);
              }),
              press(VK_ESCAPE), settled(dlg), press(VK_ESCAPE)});
}

std::array<uint8_t, kbsim::kLightBytes> light_bytes(const Colors& c)
{
    std::array<uint8_t, kbsim::kLightBytes> bytes{};
    for (int k = 1; k <= kMaxKeyId; ++k)
        for (int i = 0; i < 3; ++i) bytes[3 * (k - 1) + i] = uint8_t(c[k][i]);
    return bytes;
}

// Write copies the panel's colours into the model and sends keys 1 to 108, each its own colour, in every
// family: two keys' colours swapped anywhere on the way fail. Set All and Default reach the keyboard too.
TEST_F(Backlight, WriteSendsEveryKeysColourAndCloses)
{
    enum How { FirstAndLastKey, SetAllThenOneKey, Default };
    struct Case {
        const char* name;
        int type;
        int lastKey;
        How how;
    };
    const Case cases[] = {
        {"82 keys", 3, 82, FirstAndLastKey},  {"108 keys", 15, 108, FirstAndLastKey},
        {"87 keys", 25, 87, FirstAndLastKey}, {"68 keys", 33, 68, FirstAndLastKey},
        {"99 keys", 43, 99, FirstAndLastKey}, {"Set All, then one key", 11, 108, SetAllThenOneKey},
        {"Default", 21, 87, Default},
    };
    const COLORREF other = RGB(2, 4, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.type);  // every key a colour of its own
        connect(c.type);
        CQL60DialogBkLightSettings dlg;
        std::vector<Step> steps;
        Colors expected;
        switch (c.how) {
        case FirstAndLastKey:
            steps = {act([] { driver::answer_color_dialog(kPicked); }), click_cell(dlg, key_cell(1)),
                     act([&] { driver::answer_color_dialog(other); }), click_cell(dlg, key_cell(c.lastKey))};
            expected = with(with(rainbow(), {1}, kPicked), {c.lastKey}, other);
            break;
        case SetAllThenOneKey:
            steps = {act([] { driver::answer_color_dialog(RGB(1, 2, 3)); }), click_button(dlg, kBacklightSetAll),
                     act([] { driver::answer_color_dialog(kPicked); }), click_cell(dlg, key_cell(c.lastKey))};
            expected = with(all(RGB(1, 2, 3)), {c.lastKey}, kPicked);
            break;
        case Default:
            steps = {click_button(dlg, kBacklightDefault)};
            expected = all(RGB(0, 0, 0));
            break;
        }
        steps.push_back(click_button(dlg, kBacklightWrite));
        EXPECT_EQ(run(dlg, steps), IDOK);
        EXPECT_EQ(colors_of(theModel.m_areaColors), expected);
        const kbsim::Memory memory = m_keyboard->memory();
        EXPECT_EQ(memory.light_writes_ended, 1);
        EXPECT_EQ(memory.lights, light_bytes(expected));
        EXPECT_TRUE(driver::message_boxes().empty());
        end_app_test(m_keyboard);
    }
}

TEST_F(Backlight, WriteTheKeyboardDoesNotTakeKeepsThePanelAndTheModel)
{
    prepare(11);
    connect(11);
    CQL60DialogBkLightSettings dlg;
    // The eight reports of a light write fit in the connection at once: the keyboard is gone before it starts.
    const INT_PTR result =
        run(dlg, {act([] { driver::answer_color_dialog(kPicked); }), click_cell(dlg, key_cell(4)),
                  act([&] { m_keyboard->unplug(); }), click_button(dlg, kBacklightWrite), settled(dlg), act([&] {
                      ASSERT_EQ(driver::message_boxes().size(), 1u);
                      const auto& box = driver::message_boxes().front();
                      EXPECT_EQ(box.text, str(ProgressFailureText(ProgressOp::WriteLight, "en-US")));
                      EXPECT_EQ(box.caption, u"Tarvik");
                      EXPECT_EQ(box.owner, dlg.m_hWnd);
                      EXPECT_TRUE(dlg.IsWindowVisible());
                      EXPECT_EQ(colors_of(dlg.m_keyColors), with(rainbow(), {4}, kPicked));
                      EXPECT_EQ(colors_of(theModel.m_areaColors), rainbow());
                  }),
                  press(VK_ESCAPE)});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(colors_of(theModel.m_areaColors), rainbow());
}

TEST_F(Backlight, ReadThenCancelKeepsTheColoursReadInTheModel)
{
    prepare(21);
    connect(21);
    kbsim::Memory memory = m_keyboard->memory();
    const Colors stored = with(all(RGB(9, 8, 7)), {1, 87}, kPicked);
    memory.lights = light_bytes(stored);
    m_keyboard->set_memory(memory);

    CQL60DialogBkLightSettings dlg;
    const INT_PTR result = run(dlg, {click_button(dlg, kBacklightRead), settled(dlg), act([&] {
                                         Colors shown = stored;
                                         shown[0] = rainbow()[0];  // entry 0 is no key: nothing reads it
                                         EXPECT_EQ(colors_of(dlg.m_keyColors), shown);
                                         const CRect r = dlg.m_cells[key_cell(87)].m_rect;
                                         EXPECT_EQ(driver::pixel(dlg.m_hWnd, r.left - 1, r.top + 4), kPicked);
                                     }),
                                     click_button(dlg, kBacklightCancel)});
    EXPECT_EQ(result, IDCANCEL);
    Colors model = stored;
    model[0] = rainbow()[0];
    EXPECT_EQ(colors_of(theModel.m_areaColors), model);
    EXPECT_TRUE(driver::message_boxes().empty());
}

TEST_F(Backlight, ReadTheKeyboardDoesNotAnswerChangesNothing)
{
    prepare(21);
    kbsim::Options o;
    o.type = 21;
    o.unplug_after = 1;  // takes the request and goes
    connect(o);
    CQL60DialogBkLightSettings dlg;
    const INT_PTR result =
        run(dlg, {act([] { driver::answer_color_dialog(kPicked); }), click_cell(dlg, key_cell(4)),
                  click_button(dlg, kBacklightRead), settled(dlg), act([&] {
                      ASSERT_EQ(driver::message_boxes().size(), 1u);
                      EXPECT_EQ(driver::message_boxes().front().text,
                                str(ProgressFailureText(ProgressOp::ReadLight, "en-US")));
                      EXPECT_EQ(colors_of(dlg.m_keyColors), with(rainbow(), {4}, kPicked));
                  }),
                  click_button(dlg, kBacklightOk)});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(colors_of(theModel.m_areaColors), with(rainbow(), {4}, kPicked));
}

TEST_F(Backlight, TheMainWindowsBacklightButtonOpensThePanel)
{
    m_keyboard = start_keyboard(21);
    prepare_app(21);
    CQL60Dlg main;
    theApp.m_pMainWnd = &main;
    HWND panel = nullptr;
    Script script({act([&] {
                       // Start-up has reset the model to the factory settings, black keys included.
                       set_colors(theModel.m_areaColors, rainbow());
                       const int i = main.findCellById(94);
                       ASSERT_GE(i, 0);
                       const CPoint p = main.m_cells[i].m_rect.CenterPoint();
                       driver::click(main.m_hWnd, p.x, p.y);
                   }),
                   [&] {
                       const std::vector<HWND> shown = driver::visible_windows();
                       if (shown.empty() || shown.front() == main.m_hWnd) return false;
                       panel = shown.front();
                       return true;
                   },
                   act([&] {
                       BITMAP bm{};
                       ASSERT_TRUE(theApp.m_backlightSkin.m_base.GetBitmap(&bm));
                       CRect w;
                       ::GetWindowRect(panel, &w);
                       EXPECT_EQ(w.Width(), scaled(bm.bmWidth, 1.5f));
                       EXPECT_EQ(w.Height(), scaled(bm.bmHeight, 1.5f));
                       // Key 1's frame in its colour.
                       const PanelKeyRow& key = panelKeyRowsOf(LayoutFamily::Layout87).rows[0];
                       const Colors r = rainbow();
                       EXPECT_EQ(driver::pixel(panel, scaled(key.rect.left, 1.5f) - 1, scaled(key.rect.top, 1.5f) + 4),
                                 RGB(r[1][0], r[1][1], r[1][2]));
                       driver::key(VK_ESCAPE);
                   }),
                   [&] { return ::IsWindowEnabled(main.m_hWnd) && !::IsWindow(panel); },
                   act([] { driver::key(VK_ESCAPE); })});
    script.start();
    EXPECT_EQ(main.DoModal(), IDCANCEL);
    theApp.m_pMainWnd = nullptr;
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(colors_of(theModel.m_areaColors), rainbow());
}

}  // namespace
