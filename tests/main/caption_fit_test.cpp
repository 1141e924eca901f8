// No caption of any window is cut: every caption of the main window (each family and variant), the
// progress dialog (each operation), the firmware dialog, the backlight panel and multi-key dialog and the key
// assignment panel (each family, every page, at two scales) and the on-screen keyboard, in the three languages,
// fits its cell in the font it is drawn in, and inside the border of the button it sits on, and that font is not
// much smaller than the one asked for.
#include "CKeyboardModel.h"
#include "CQL60App.h"
#include "CQL60DialogBkLightMultiSelect.h"
#include "CQL60DialogBkLightSettings.h"
#include "CQL60DialogFirmwareUpdate.h"
#include "CQL60DialogKeyMapSettings.h"
#include "CQL60DialogProgress.h"
#include "CQL60Dlg.h"
#include "DeviceOps.h"
#include "KeyMapSkinCells.h"
#include "KeymapPictures.h"
#include "QL60DialogVirtual.h"
#include "caption_fit.h"
#include "main_test_util.h"

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <string>
#include <vector>

namespace driver = winport::driver;

namespace {

bool drawsLabel(const CSkinCell& c) { return c.inUse() && c.m_isLabel; }
// The command buttons these windows' pictures draw are faces with a border, as are their keys and small
// buttons; none of them has a label on anything else.
bool isButton(const CSkinCell& c) { return c.inUse() && !c.m_isLabel; }
UINT cellFormat(const CSkinCell& c) { return c.m_textFormat; }
UINT centred(const CSkinCell&) { return DT_CENTER; }

// Once the dialog shows, its `count` captions are measured in the format `format` gives; then Esc closes it.
template <typename Dialog>
void ExpectFitThenEsc(Dialog& dlg, const std::string& name, int count, UINT (*format)(const CSkinCell&))
{
    driver::step([&dlg, name, count, format] {
        ExpectCaptionsFit(name.c_str(),
                          MeasureCaptions(dlg.m_cells, count, drawsLabel, format, isButton, theModel.m_uiScale));
        driver::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

class CaptionFit : public ::testing::Test {
protected:
    void TearDown() override
    {
        release_app();
        m_keyboard.reset();
        driver::clear_records();
    }
    void open(int type)
    {
        if (!m_keyboard) m_keyboard = start_keyboard(type);
        prepare_app(type);
    }
    std::unique_ptr<kbsim::Keyboard> m_keyboard;
};

TEST_F(CaptionFit, MainWindowOfEveryFamilyAndVariant)
{
    for (int type : {1, 2, 11, 12, 21, 26, 31, 33, 41, 42}) {
        SCOPED_TRACE("device type " + std::to_string(type));
        open(type);
        CQL60Dlg dlg;
        theApp.m_pMainWnd = &dlg;
        ExpectFitThenEsc(dlg, "main window, type " + std::to_string(type), kMainCellCount, cellFormat);
        theApp.m_pMainWnd = nullptr;
        release_app();
        m_keyboard.reset();
    }
}

TEST_F(CaptionFit, ProgressDialogOfEveryOperation)
{
    open(21);
    for (int op : {ProgressOp::WriteKeys, ProgressOp::ReadKeysAndLight, ProgressOp::WriteLight,
                   ProgressOp::ReadPressCounter, ProgressOp::ReadLight}) {
        SCOPED_TRACE("operation " + std::to_string(op));
        CQL60DialogProgress dlg;
        dlg.m_op = op;
        driver::step([&dlg] {
            ExpectCaptionsFit("progress", MeasureCaptions(dlg.m_cells, kDevopsCellCount, drawsLabel, centred));
        });
        dlg.DoModal();
    }
}

TEST_F(CaptionFit, FirmwareDialog)
{
    open(21);
    CQL60DialogFirmwareUpdate dlg;
    ExpectFitThenEsc(dlg, "firmware", kDevopsCellCount, centred);
}

TEST_F(CaptionFit, BacklightPanelAndMultiKeyDialogOfEveryFamily)
{
    for (int type : {1, 11, 21, 31, 41}) {
        open(type);
        KeyPanelSetPictures(&theApp.m_backlightSkin, &theApp.m_multiKeySkin);
        for (float scale : {1.0f, 1.5f}) {
            SCOPED_TRACE("device type " + std::to_string(type) + ", scale " + std::to_string(scale));
            theModel.m_uiScale = scale;
            CQL60DialogBkLightSettings panel;
            ExpectFitThenEsc(panel, "backlight", kBacklightCellCount, cellFormat);
            CQL60DialogBkLightMultiSelect multiKey;
            ExpectFitThenEsc(multiKey, "multi-key", kMultiKeyCellCount, cellFormat);
        }
        release_app();
        m_keyboard.reset();
    }
}

// Page by page: the labels of the frame and of each page against the faces and tabs shown with them.
TEST_F(CaptionFit, KeyAssignmentPanelOfEveryFamilyAndTheOnScreenKeyboard)
{
    for (int type : {1, 11, 21, 31, 41}) {
        open(type);
        KeymapSetPagePictures(theApp.m_keyMapPageSkins, &theApp.m_scrollBarSkin);
        KeymapSetVirtualPictures(&theApp.m_virtualSkin);
        for (float scale : {1.0f, 1.5f}) {
            SCOPED_TRACE("device type " + std::to_string(type) + ", scale " + std::to_string(scale));
            theModel.m_uiScale = scale;
            CQL60DialogKeyMapSettings panel;
            driver::step([&panel, scale] {
                for (int page = 0; page <= 7; ++page) {
                    auto onPage = [page](const CSkinCell& c) {
                        const int p = keyMapPageOf(c.m_id);
                        return p == 0 || p == page;
                    };
                    auto labels = [&](const CSkinCell& c) {
                        return drawsLabel(c) && keyMapPageOf(c.m_id) == page;
                    };
                    auto faces = [&](const CSkinCell& c) { return onPage(c) && keyMapCellHasFace(c); };
                    ExpectCaptionsFit(("key assignment, page " + std::to_string(page)).c_str(),
                                      MeasureCaptions(panel.m_cells, kKeyMapCellCount, labels, cellFormat, faces,
                                                      scale));
                }
                driver::key(VK_ESCAPE);
            });
            EXPECT_EQ(panel.DoModal(), IDCANCEL);
            QL60DialogVirtual keys;
            ExpectFitThenEsc(keys, "on-screen keyboard", kVirtualCellCount, cellFormat);
        }
        release_app();
        m_keyboard.reset();
    }
}

}  // namespace
