// The key function catalogue: the selectable cells of pages 4 to 7 and their labels. Page 6 depends on the
// device type.
#include "KeyMapCellTables.h"

namespace {

// A selectable function cell with its name as tip (pages 4, 6, 7) or without (page 5).
struct FunctionRow {
    int id;
    int hwCode;
    const char16_t* korea;
    const char16_t* chinese;
    const char16_t* english;
    CellRect rect;
};

const FunctionRow kMediaCells[] = {
    {401, 115, u"플레이어", u"播放器", u"Media Select", {46, 152, 81, 188}},
    {402, 111, u"재생/멈춤", u"播放/暂停", u"Play/Pause", {96, 152, 131, 188}},
    {403, 110, u"정지", u"停止", u"Stop", {146, 152, 181, 188}},
    {404, 108, u"다음 곡", u"下一首", u"Next Track", {196, 152, 231, 188}},
    {405, 109, u"이전 곡", u"上一首", u"Previous Track", {246, 152, 281, 188}},
    {406, 114, u"음량감소", u"音量减小", u"Volume Down", {296, 152, 331, 188}},
    {407, 113, u"음량증가", u"音量加大", u"Volume Up", {346, 152, 381, 188}},
    {408, 112, u"음소거", u"静音", u"Mute", {396, 152, 431, 188}},
    {409, 121, u"뒤로", u"后退", u"WWW Back", {46, 235, 81, 274}},
    {410, 122, u"앞으로", u"前进", u"WWW Forward", {96, 235, 131, 274}},
    {411, 123, u"정지", u"停止", u"WWW Stop", {146, 235, 181, 274}},
    {412, 124, u"새로고침", u"刷新", u"WWW Refresh", {196, 235, 231, 274}},
    {413, 125, u"즐겨찾기", u"收藏夹", u"WWW Favorites", {246, 235, 281, 274}},
    {414, 119, u"검색", u"搜索", u"WWW Search", {296, 235, 331, 274}},
    {415, 116, u"메일", u"邮件", u"E-mail", {346, 235, 381, 274}},
    {416, 120, u"홈", u"主页", u"WWW Home", {396, 235, 431, 274}},
    {417, 118, u"내컴퓨터", u"资源管理器", u"My Computer", {446, 235, 481, 274}},
    {418, 117, u"계산기", u"计算器", u"Calculator", {496, 235, 531, 274}},
};

// A heading or name label of pages 4 to 7.
struct LabelRow {
    int id;
    CellRect rect;
    uint32_t format;
    const char16_t* korea;
    const char16_t* chinese;
    const char16_t* english;
};

const LabelRow kMediaHeadings[] = {
    {451, {46, 127, 167, 150}, kFormatLeft, u"멀티미디어 기능", u"多媒体功能", u"Media Function"},
    {452, {46, 207, 167, 230}, kFormatLeft, u"브라우저 기능", u"浏览器功能", u"Browser Function"},
};

// Mouse cells carry no tip: their names are drawn by labels of the same rectangles (id + 50).
const FunctionRow kMouseCells[] = {
    {502, 126, u"좌로이동", u"左移", u"Move Left", {37, 114, 140, 130}},
    {503, 127, u"우로이동", u"右移", u"Move Right", {37, 131, 140, 147}},
    {504, 128, u"위로이동", u"上移", u"Move Up", {37, 148, 140, 164}},
    {505, 129, u"아래로이동", u"下移", u"Move Down", {37, 165, 140, 181}},
    {506, 130, u"좌클릭", u"左键", u"Left Click", {37, 182, 140, 198}},
    {507, 131, u"우클릭", u"右键", u"Right Click", {37, 199, 140, 215}},
    {508, 132, u"휠클릭", u"中键", u"Middle Click", {37, 216, 140, 232}},
    {509, 133, u"휠올림", u"滚轮前翻", u"Wheel Up", {37, 233, 140, 249}},
    {510, 134, u"휠내림", u"滚轮后翻", u"Wheel Down", {37, 250, 140, 266}},
    {511, 199, u"더블클릭(L)", u"左键双击", u"Left Double Click", {37, 267, 140, 283}},
    {512, 158, u"시간 단위", u"单元时间", u"Uint Time", {154, 114, 258, 130}},
    {513, 157, u"픽셀 단위", u"单元像素", u"Uint Pixel", {154, 131, 258, 147}},
    {514, 173, u"첫번째 지연", u"首延迟", u"First Delay", {154, 148, 258, 164}},
};

// Page 6: who has a cell.
enum class Rule {
    Every,
    Wireless,
    WirelessBelow10,
    WirelessFrom10,
    Lighting,
    Below10,
    From10,
    Rest,      // 10 and above except 41 to 49 (50 and above included)
    From41To49,
    Below10But5OrRestAbove30,
    RestUpTo30But25And26Or41To49,
    From10ButNoKeyboardLock,  // 10 and above except 13, 14, 23, 24, 33, 34
};

bool below10(int t) { return t < 10; }
bool from41To49(int t) { return t >= 41 && t <= 49; }
bool rest(int t) { return t >= 10 && !from41To49(t); }

bool applies(Rule rule, int t)
{
    switch (rule) {
    case Rule::Every: return true;
    case Rule::Wireless: return isWirelessDeviceType(t);
    case Rule::WirelessBelow10: return isWirelessDeviceType(t) && below10(t);
    case Rule::WirelessFrom10: return isWirelessDeviceType(t) && !below10(t);
    case Rule::Lighting: return isLightingDeviceType(t);
    case Rule::Below10: return below10(t);
    case Rule::From10: return !below10(t);
    case Rule::Rest: return rest(t);
    case Rule::From41To49: return from41To49(t);
    case Rule::Below10But5OrRestAbove30: return (below10(t) && t != 5) || (rest(t) && t > 30);
    case Rule::RestUpTo30But25And26Or41To49: return (rest(t) && t <= 30 && t != 25 && t != 26) || from41To49(t);
    case Rule::From10ButNoKeyboardLock:
        return !below10(t) && t != 13 && t != 14 && t != 23 && t != 24 && t != 33 && t != 34;
    }
    return false;
}

// The four rows of page 6 (top, bottom); each cell is 36 pixels wide.
const int kRowTop[4] = {112, 155, 220, 265};
constexpr int kRowHeight = 36;
constexpr int kCellWidth = 36;

// Left edges: below 10, the rest (10 and above but 41 to 49), 41 to 49.
struct Lefts {
    int below10;
    int rest;
    int from41;
};
constexpr Lefts at(int left) { return {left, left, left}; }

struct Page6Row {
    int id;
    int hwCode;
    const char16_t* korea;
    const char16_t* chinese;
    const char16_t* english;
    Lefts left;
    int row;  // 1 to 4
    Rule rule;
};

const Page6Row kFunctionCells[] = {
    {601, 170, u"블루투스 장치 3", u"蓝牙设备3", u"Bluetooth device3", at(36), 1, Rule::Wireless},
    {602, 169, u"블루투스 장치 2", u"蓝牙设备2", u"Bluetooth device2", at(89), 1, Rule::Wireless},
    {603, 168, u"블루투스 장치 1", u"蓝牙设备1", u"Bluetooth device1", at(142), 1, Rule::Wireless},
    {604, 167, u"무선/유선 전환", u"有线/无线切换", u"Wire/Wireless Exchange", {195, 195, 197}, 1, Rule::Wireless},
    {605, 149, u"입력지점 조정", u"按键触发行程切换", u"Adjust Trigger Point", at(248), 1,
     Rule::Below10But5OrRestAbove30},
    {605, 151, u"입력지점 조정", u"按键触发行程切换", u"Adjust Trigger Point", at(248), 1,
     Rule::RestUpTo30But25And26Or41To49},
    {606, 155, u"Win / Mac 전환", u"Win/Mac系统切换", u"Win/Mac System Exchange", at(301), 1, Rule::Below10},
    {607, 171, u"게임 모드", u"游戏模式", u"Game mode", {354, 301, 302}, 1, Rule::Wireless},
    {608, 172, u"에코 모드", u"节能模式", u"ECO mode", at(354), 1, Rule::WirelessFrom10},
    {609, 155, u"Win / Mac 전환", u"Win/Mac系统切换", u"Win/Mac System Exchange", {407, 407, 408}, 1, Rule::From10},
    {610, 153, u"윈도우키 잠금", u"锁Win", u"Win Lock", at(36), 2, Rule::Every},
    {611, 150, u"전체키 잠금", u"锁键盘", u"Keyboard Lock", at(89), 2, Rule::Below10},
    {611, 154, u"FN 잠금", u"锁Fn", u"Fn Lock", at(89), 2, Rule::Rest},
    {611, 149, u"USB report rate", u"USB上传回报率", u"USB report rate", at(89), 2, Rule::From41To49},
    {612, 156, u"Fn 키", u"Fn键,按键的2个层须同时设置", u"FN key,Key's 2 level must be set to FN", at(142), 2,
     Rule::Below10},
    {612, 150, u"전체키 잠금", u"锁键盘", u"Keyboard Lock", at(142), 2, Rule::From10ButNoKeyboardLock},
    {613, 174, u"키 반복입력", u"按键击打速率", u"Key Repeat Rate", at(195), 2, Rule::Rest},
    {613, 176, u"Inquiry the power of battery", u"电池电量查询", u"Inquiry the power of battery", at(197), 2,
     Rule::From41To49},
    {614, 175, u"키 딜레이 입력", u"按键响应延迟", u"Key Response Delay", at(248), 2, Rule::Rest},
    {614, 207, u"Mac fn,it can be realized the combination function for F1-F12",
     u"Mac fn,Mac系统专用fn,可实现F1-F12组合功能", u"Mac fn,it can be realized the combination function for F1-F12",
     at(248), 2, Rule::From41To49},
    {615, 152, u"Caps / Ctrl 전환", u"Caps/Ctrl切换", u"Caps/Ctrl Exchange", at(301), 2, Rule::Below10},
    {616, 172, u"에코 모드", u"节能模式", u"ECO mode", at(354), 2, Rule::WirelessBelow10},
    {616, 156, u"FN 키", u"FN键,按键的2个层须同时设置", u"FN key,Key's 2 layer must be set to FN", at(301), 2,
     Rule::From10},
    {617, 159, u"사용자지정", u"可编程键盘", u"Programmable Keyboard", {407, 354, 354}, 2, Rule::Every},
    {618, 152, u"Caps / Ctrl 전환", u"Caps/Ctrl切换", u"Caps/Ctrl Exchange", {407, 407, 408}, 2, Rule::From10},
    {619, 178, u"Keyboard shutdown time settings", u"键盘关机时间设置", u"Keyboard shutdown time settings", at(460), 2,
     Rule::From41To49},
    {620, 148, u"백라이트 전환", u"背景颜色切换", u"Back Color Exchange", at(36), 3, Rule::Lighting},
    {621, 138, u"조명 효과 색상 전환", u"灯效颜色切换", u"Effect Color Exchange", at(89), 3, Rule::Lighting},
    {622, 137, u"조명 효과 전환", u"灯效切换", u"Lamp Effect Exchange", at(142), 3, Rule::Lighting},
    {623, 144, u"LED 밝기 감소", u"背光亮度-", u"Backlight Lighteness-", at(197), 3, Rule::Every},
    {624, 145, u"LED 밝기 증가", u"背光亮度+", u"Backlight Lighteness+", at(248), 3, Rule::Every},
    {630, 135, u"LED 끄기", u"背光开关", u"Backlight switch", at(36), 4, Rule::Lighting},
    {631, 139, u"조명 효과 종료", u"灯效退出", u"LampEffect Exit", at(89), 4, Rule::Lighting},
    {632, 136, u"LED 사용자설정 모드", u"背光自定义", u"Backlight Macro", at(142), 4, Rule::Lighting},
    {633, 143, u"LED 속도 빠르게", u"频率+", u"Frequence+", at(195), 4, Rule::Lighting},
    {634, 142, u"LED 속도 느리게", u"频率-", u"Frequence-", at(248), 4, Rule::Lighting},
    {635, 146, u"왼쪽 방향", u"灯效方向左", u"Direction Left", at(301), 4, Rule::Lighting},
    {636, 147, u"오른쪽 방향", u"灯效方向右", u"Direction Right", at(354), 4, Rule::Lighting},
};

const LabelRow kFunctionHeadings[] = {
    {651, {36, 92, 167, 150}, kFormatLeft, u"키 기능", u"按键功能", u"Key Function"},
    {652, {36, 200, 167, 230}, kFormatLeft, u"LED 기능", u"背光功能", u"Backlight Function"},
};

const FunctionRow kPowerCells[] = {
    {701, 75, u"기상 모드", u"唤醒", u"WakeUp", {162, 160, 242, 190}},
    {702, 76, u"수면 모드", u"睡眠", u"Sleep", {251, 160, 331, 190}},
    {703, 77, u"전원", u"电源", u"Power", {340, 160, 420, 190}},
};
// The power labels start 8 pixels lower than their cells.
const LabelRow kPowerLabels[] = {
    {751, {162, 168, 242, 190}, kFormatCenter, u"기상 모드", u"唤醒", u"Wake"},
    {752, {251, 168, 331, 190}, kFormatCenter, u"수면 모드", u"睡眠", u"Sleep"},
    {753, {340, 168, 420, 190}, kFormatCenter, u"전원", u"电源", u"Power"},
};

KeyMapCellRow functionCell(const FunctionRow& r, bool withTip)
{
    KeyMapCellRow c{r.id, KeyMapCellKind::Button, r.rect};
    c.hwCode = r.hwCode;
    if (withTip) {
        c.korea = r.korea;
        c.chinese = r.chinese;
        c.english = r.english;
    }
    return c;
}

KeyMapCellRow labelCell(const LabelRow& r)
{
    KeyMapCellRow c{r.id, KeyMapCellKind::Label, r.rect};
    c.textFormat = r.format;
    c.korea = r.korea;
    c.chinese = r.chinese;
    c.english = r.english;
    return c;
}

KeyMapCellRow mouseLabel(const FunctionRow& r)
{
    KeyMapCellRow c{r.id + 50, KeyMapCellKind::Label, r.rect};
    c.korea = r.korea;
    c.chinese = r.chinese;
    c.english = r.english;
    return c;
}

}  // namespace

bool isWirelessDeviceType(int t)
{
    switch (t) {
    case 1: case 2: case 5: case 11: case 12: case 15: case 21: case 22: case 25: case 26: case 31: case 32:
    case 41: case 42: return true;
    default: return false;
    }
}

bool isLightingDeviceType(int t)
{
    switch (t) {
    case 1: case 4: case 11: case 14: case 21: case 24: case 31: case 34: case 41: case 44: return true;
    default: return false;
    }
}

int addFunctionPageCells(int deviceType, KeyMapCellRow (&out)[kKeyMapCellCount], int at)
{
    const int first = at;
    auto add = [&](const KeyMapCellRow& c) {
        if (at < kKeyMapCellCount) out[at++] = c;
    };
    for (const FunctionRow& r : kMediaCells) add(functionCell(r, true));
    for (const LabelRow& r : kMediaHeadings) add(labelCell(r));
    for (const FunctionRow& r : kMouseCells) add(functionCell(r, false));
    for (const FunctionRow& r : kMouseCells) add(mouseLabel(r));
    for (const Page6Row& r : kFunctionCells) {
        if (!applies(r.rule, deviceType)) continue;
        const int left = below10(deviceType) ? r.left.below10 : from41To49(deviceType) ? r.left.from41 : r.left.rest;
        const int top = kRowTop[r.row - 1];
        add(functionCell({r.id, r.hwCode, r.korea, r.chinese, r.english, {left, top, left + kCellWidth, top + kRowHeight}},
                         true));
    }
    for (const LabelRow& r : kFunctionHeadings) add(labelCell(r));
    for (const FunctionRow& r : kPowerCells) add(functionCell(r, true));
    for (const LabelRow& r : kPowerLabels) add(labelCell(r));
    return at - first;
}
