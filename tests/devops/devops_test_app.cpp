#include "devops_test_app.h"

#include "DeviceOps.h"
#include "../support/private_hid_roots.h"

#include <winport_driver.h>

#include <cstdlib>
#include <filesystem>

CDevopsTestApp theApp;
CKeyboardModel theModel;

namespace {

void load_set(HMODULE module, int base, int hover, int third, SkinPictureSet& set)
{
    set.m_base.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(base)));
    set.m_hover.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(hover)));
    set.m_selected.Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(third)));
}

// The simulator's runtime directory: one per test process, seen by the HID layer from its first enumeration,
// removed when the process ends.
const std::string& sim_root()
{
    static const struct Root {
        std::string path = make_private_hid_roots("tarvik-devops");
        ~Root()
        {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } root;
    return root.path;
}

}  // namespace

void CDevopsTestApp::prepare()
{
    if (m_resModule) return;
    for (int i = 0; i < 50; ++i) m_fonts[i].CreateFont(-i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"");
    m_editBrush.CreateSolidBrush(RGB(20, 20, 20));
    SkinSetFonts(m_fonts, 50);
    SkinSetEditBrush(m_editBrush);
    m_resModule = ::LoadLibraryW(u"TarvikRES.dll");
    ASSERT_NE(m_resModule, nullptr);
    load_set(m_resModule, 139, 140, 141, m_progressSkin);
    load_set(m_resModule, 128, 129, 130, m_firmwareSkin);
    DevopsSetPictures(&m_progressSkin, &m_firmwareSkin);
}

CPoint ScaledCentre(const CellRect& r)
{
    auto t = [](int v) { return static_cast<int>(v * kTestScale); };
    return CPoint((t(r.left) + t(r.right)) / 2, (t(r.top) + t(r.bottom)) / 2);
}

std::vector<uint8_t> Commands(const std::vector<kbsim::Report>& log)
{
    std::vector<uint8_t> out;
    for (const kbsim::Report& r : log) out.push_back(r[2]);
    return out;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvik-devops-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

void DevopsTest::SetUp()
{
    ASSERT_FALSE(sim_root().empty());
    winport::driver::init();
    theApp.prepare();
    theModel.m_uiScale = SkinScaleFactor(1080);
    ASSERT_EQ(theModel.m_uiScale, kTestScale);
    theModel.m_language = "en-US";
}

void DevopsTest::TearDown()
{
    theModel.m_hwi.__closeDev();
    if (keyboard) keyboard->stop();
    keyboard.reset();
    MSG m;
    while (::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    EXPECT_EQ(winport::driver::pending_steps(), 0u);
}

void DevopsTest::StartKeyboard(kbsim::Options options)
{
    theModel.m_hwi.__closeDev();
    options.dir = sim_root() + "/sim";
    keyboard = std::make_unique<kbsim::Keyboard>(options);
    std::string error;
    ASSERT_TRUE(keyboard->start(&error)) << error;
    theModel.m_deviceType = theModel.m_hwi.DetectDeviceType();
    ASSERT_EQ(theModel.m_deviceType, options.type);
    theModel.initTables();
    theModel.resetToDefaults();
    theModel.m_language = "en-US";
    ASSERT_TRUE(theModel.m_hwi.__createDev());
}

void DevopsTest::WaitForReports(size_t n) { EXPECT_TRUE(keyboard->wait_for_reports(n, std::chrono::seconds(10))); }

std::vector<kbsim::Report> DevopsTest::LogOfAllTaken()
{
    WCHAR version[64] = {};
    EXPECT_TRUE(theModel.m_hwi.ReadKeyboardVersion(version)) << "the keyboard did not answer the version request";
    std::vector<kbsim::Report> log = keyboard->log();
    EXPECT_FALSE(log.empty());
    if (log.empty()) return log;
    EXPECT_EQ(log.back()[2], kbsim::kCmdVersion);
    log.pop_back();
    return log;
}

void DevopsTest::WhenUnplugged(std::function<void()> fn)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    struct Poll {
        static void run(DevopsTest* t, std::function<void()> fn, std::chrono::steady_clock::time_point deadline)
        {
            winport::driver::step([t, fn, deadline] {
                if (t->keyboard->present() && std::chrono::steady_clock::now() < deadline) {
                    ::Sleep(5);
                    run(t, fn, deadline);
                    return;
                }
                EXPECT_FALSE(t->keyboard->present()) << "the keyboard never went away";
                fn();
            });
        }
    };
    Poll::run(this, fn, deadline);
}
