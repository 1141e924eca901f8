// The progress a firmware download posts, as the series of values the dialog receives: it rises strictly, one
// value per step at most, never posts 0 and ends at exactly 150, whatever the number of records.
#include "DeviceOps.h"
#include "DeviceWorkers.h"
#include "devops_test_app.h"
#include "firmware_samples.h"

#include <CQL60HWI.h>

#include <fstream>

namespace {

// Where the worker posts: a plain window whose queue the test reads.
HWND MakeProgressWindow()
{
    static const ATOM cls = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"TarvikProgressRecorder";
        return RegisterClassW(&wc);
    }();
    EXPECT_NE(cls, 0);
    return ::CreateWindowExW(0, u"TarvikProgressRecorder", u"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr,
                             nullptr);
}

class FirmwareProgress : public DevopsTest {};

TEST_F(FirmwareProgress, RisesStrictlyToExactly150)
{
    kbsim::Options o;
    o.report_delay = std::chrono::microseconds(0);
    StartKeyboard(o);
    HWND wnd = MakeProgressWindow();
    ASSERT_NE(wnd, nullptr);
    TempDir dir;
    // Counts around 150, where each record adds one step or less, and small ones where a step jumps.
    for (int records : {1, 2, 3, 4, 7, 149, 150, 151, 299, 301, 449}) {
        SCOPED_TRACE(records);
        std::vector<std::string> lines;
        for (int i = 0; i + 1 < records; ++i) lines.push_back(hwitest::record(i * 4, 0, {i & 0xff, 1, 2, 3}));
        lines.push_back(hwitest::kEof);
        const std::string path = dir.path() + "/FW8721_V1.3.0_.bin";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << hwitest::join(lines, "\r\n");
        theModel.m_firmwarePath = CString(path.c_str());
        theModel.m_progressWnd = wnd;
        keyboard->clear_log();
        FirmwareDownloadThread(&theModel);  // on this thread: the messages wait in its queue

        std::vector<int> series;
        WPARAM result = ~WPARAM(0);
        MSG m;
        while (::PeekMessageW(&m, wnd, 0, 0, PM_REMOVE)) {
            if (m.message == WM_HWI_PROGRESS) series.push_back(int(m.wParam));
            if (m.message == WM_HWI_DONE) result = m.wParam;
        }
        EXPECT_EQ(result, WPARAM(FirmwareResult::Done));
        ASSERT_FALSE(series.empty());
        EXPECT_GE(series.front(), 1);
        EXPECT_EQ(series.back(), 150);
        EXPECT_TRUE(std::adjacent_find(series.begin(), series.end(), [](int a, int b) { return b <= a; }) ==
                    series.end())
            << "not strictly rising";
        // One value per record while there are fewer than 150; every value 1 to 150 once from then on.
        EXPECT_EQ(series.size(), size_t(std::min(records, 150)));
        WaitForReports(size_t(records));
    }
    ::DestroyWindow(wnd);
    theModel.m_progressWnd = nullptr;
}

}  // namespace
