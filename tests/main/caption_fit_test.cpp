// No caption of any window is cut: every caption of the main window (each family and variant), the
// progress dialog (each operation), the firmware dialog and the backlight panel and multi-key dialog (each
// family, at two scales), in the three languages, fits its cell in the font it is drawn in, and that font is
// not much smaller than the one asked for.
#include "CKeyboardModel.h"
#include "CQL60App.h"
#include "CQL60DialogBkLightMultiSelect.h"
#include "CQL60DialogBkLightSettings.h"
#include "CQL60DialogFirmwareUpdate.h"
#include "CQL60DialogProgress.h"
#include "CQL60Dlg.h"
#include "DeviceOps.h"
#include "caption_fit.h"
#include "main_test_util.h"

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <string>
#include <vector>

namespace driver = winport::driver;

namespace {

bool drawsLabel(const CSkinCell& c) { return c.inUse() && c.m_isLabel; }
UINT cellFormat(const CSkinCell& c) { return c.m_textFormat; }
UINT centred(const CSkinCell&) { return DT_CENTER; }

// Once the dialog shows, its `count` captions are measured in the format `format` gives; then Esc closes it.
template <typename Dialog>
void ExpectFitThenEsc(Dialog& dlg, const std::string& name, int count, UINT (*format)(const CSkinCell&))
{
    driver::step([&dlg, name, count, format] {
        ExpectCaptionsFit(name.c_str(), MeasureCaptions(dlg.m_cells, count, drawsLabel, format));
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

}  // namespace
