// Under X (xvfb-run), shows the progress dialog with its bar partly filled and the firmware dialog with an
// accepted file and a download under way, against the simulated keyboard, and saves a picture of each:
//     QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1920x1080x24" build/bin/devops_screenshot docs/screenshots
#include "CQL60DialogFirmwareUpdate.h"
#include "CQL60DialogProgress.h"
#include "devops_test_app.h"

#include <winport_driver.h>

#include <cstdio>
#include <string>

namespace drv = winport::driver;

namespace {

class Shots : public DevopsTest {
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
    void TestBody() override
    {
        kbsim::Options o;
        o.type = 21;
        o.version_text = "Simulated keyboard;V1.2.3;";
        StartKeyboard(o);

        theModel.m_language = "KOREA";
        CQL60DialogProgress progress;
        progress.m_op = ProgressOp::ReadLight;
        // The light read waits, its request unread and its time-out held, until the picture is taken.
        keyboard->set_stall(true);
        drv::use_fake_clock();
        drv::step([&] { ::PostMessageW(progress, WM_HWI_PROGRESS, 45, 0); });
        drv::step([&] {
            ok = drv::capture_png(progress, m_dir + "/progress.png") && ok;
            keyboard->set_stall(false);
            drv::use_real_clock();
        });
        progress.DoModal();

        theModel.m_language = "en-US";
        CQL60DialogFirmwareUpdate firmware;
        drv::step([&] {
            drv::answer_file_dialog(u"/home/user/firmware/FW8721_V1.3.0_.bin");
            CPoint open = ScaledCentre(kFirmwareCells[2].rect);
            drv::click(firmware, open.x, open.y);
        });
        drv::step([&] { ::PostMessageW(firmware, WM_HWI_PROGRESS, 90, 0); });
        drv::step([&] {
            ok = drv::capture_png(firmware, m_dir + "/firmware.png") && ok;
            drv::key(VK_ESCAPE);
        });
        firmware.DoModal();
    }

    std::string m_dir;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: devops_screenshot DIR\n");
        return 2;
    }
    Shots shots(argv[1]);
    shots.Take();
    std::printf("%s\n", shots.ok && !testing::Test::HasFailure() ? "saved" : "failed");
    return shots.ok ? 0 : 1;
}
