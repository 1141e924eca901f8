#pragma once
// What the program defines and the dialogs rely on (the application object with its fonts and edit brush,
// theModel, the dialogs' pictures from TarvikRES), and a fixture that connects theModel to an in-process
// simulated keyboard.
#include "CKeyboardModel.h"
#include "DevopsLayout.h"
#include "SkinDialog.h"
#include "../support/time_out_passer.h"

#include <kbsim/kbsim.h>

#include <afxwin.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CDevopsTestApp : public CWinApp {
public:
    CDevopsTestApp() : CWinApp(u"Tarvik") {}
    // Fonts, brush and the dialogs' pictures (from TarvikRES.dll beside the test), made once on the GUI thread.
    void prepare();
    CFont m_fonts[50];
    CBrush m_editBrush;
    HMODULE m_resModule = nullptr;
    SkinPictureSet m_progressSkin;
    SkinPictureSet m_firmwareSkin;
};
extern CDevopsTestApp theApp;

// The scale of a 1920 x 1080 screen.
constexpr float kTestScale = 1.5f;

// The centre of a layout rectangle in the window's client pixels at the test scale.
CPoint ScaledCentre(const CellRect& r);

// The command byte of every report the keyboard received.
std::vector<uint8_t> Commands(const std::vector<kbsim::Report>& log);

// An empty directory of its own under the system's temporary directory, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

class DevopsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the simulated keyboard (type 21 unless changed in `options`) and opens it as the program does.
    void StartKeyboard(kbsim::Options options = kbsim::Options());
    // Waits until the keyboard has taken in at least n reports (writes are never acknowledged).
    void WaitForReports(size_t n);
    // Every report the keyboard received, once it has taken all that the program wrote: a version request goes
    // after them on the same connection, and its reply comes only once they were taken. The request is left out.
    std::vector<kbsim::Report> LogOfAllTaken();
    // Queues a step that runs `fn` once the keyboard is gone.
    void WhenUnplugged(std::function<void()> fn);

    std::unique_ptr<kbsim::Keyboard> keyboard;
};
