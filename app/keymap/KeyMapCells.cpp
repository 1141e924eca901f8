// The key assignment panel's cells: frame, pages 1 to 3.
#include "KeyMapCells.h"

#include "KeyMapCellTables.h"

#include <cstddef>

namespace {

constexpr uint32_t kGreen = 0x00FF00;

// Plain rows of the frame and of pages 1 to 3, one a line in array order.
constexpr KeyMapCellRow button(int id, CellRect r)
{
    KeyMapCellRow c{id, KeyMapCellKind::Button, r};
    return c;
}

constexpr KeyMapCellRow label(int id, CellRect r, uint32_t format, const char16_t* ko, const char16_t* zh,
                              const char16_t* en)
{
    KeyMapCellRow c{id, KeyMapCellKind::Label, r};
    c.textFormat = format;
    c.korea = ko;
    c.chinese = zh;
    c.english = en;
    return c;
}

// A "Stop Rec" twin: hidden and green until a capture runs.
constexpr KeyMapCellRow stopLabel(int id, CellRect r)
{
    KeyMapCellRow c = label(id, r, kFormatCenter, u"기록 중지", u"停止录制", u"Stop Rec");
    c.visible = false;
    c.textColor = kGreen;
    return c;
}

// The single/combination labels show the choice in green.
constexpr KeyMapCellRow choiceLabel(int id, CellRect r, const char16_t* ko, const char16_t* zh, const char16_t* en)
{
    KeyMapCellRow c = label(id, r, kFormatLeft, ko, zh, en);
    c.selectedTextColor = kGreen;
    return c;
}

constexpr KeyMapCellRow withFont(KeyMapCellRow c, int fontSize)
{
    c.fontSize = fontSize;
    return c;
}

constexpr KeyMapCellRow selectedButton(int id, CellRect r)
{
    KeyMapCellRow c = button(id, r);
    c.selected = true;
    return c;
}

constexpr uint32_t L = kFormatLeft;
constexpr uint32_t C = kFormatCenter;

const KeyMapCellRow kFrame[] = {
    button(87, {33, 320, 117, 353}),
    button(86, {130, 320, 214, 353}),
    button(88, {365, 320, 449, 353}),
    button(89, {462, 320, 544, 353}),
    button(90, {18, 48, 95, 82}),
    button(91, {96, 48, 173, 82}),
    button(92, {174, 48, 251, 82}),
    button(93, {252, 48, 329, 82}),
    button(94, {330, 48, 407, 82}),
    button(95, {408, 48, 485, 82}),
    button(96, {486, 48, 563, 82}),
    button(97, {547, 14, 565, 30}),
    withFont(label(40, {1, 14, 573, 35}, C, u"키 기능설정", u"按键设置面板", u"Key Settings"), 17),
    label(37, {37, 330, 117, 353}, C, u"복구 설정", u"恢复默认", u"Default"),
    label(41, {135, 330, 215, 353}, C, u"초기화", u"清空配置", u"Clear"),
    label(38, {365, 330, 449, 353}, C, u"확인", u"确定", u"OK"),
    label(39, {462, 330, 544, 353}, C, u"취소", u"取消", u"Cancel"),
    label(30, {18, 56, 95, 80}, C, u"단일/조합키", u"单/组合键", u"Single/Com"),
    label(31, {96, 56, 173, 80}, C, u"매크로", u"宏定义", u"Macro"),
    label(32, {174, 56, 251, 80}, C, u"애뮬레이터", u"模拟击键", u"Emulate"),
    label(33, {252, 56, 329, 80}, C, u"멀티미디어", u"多媒体", u"Multimedia"),
    label(34, {330, 56, 407, 80}, C, u"마우스", u"鼠标", u"Mouse"),
    label(35, {408, 56, 485, 80}, C, u"기타", u"操控键", u"Function"),
    label(36, {486, 56, 563, 80}, C, u"전원", u"电源键", u"Power"),
};

// List rows: `count` rows of `height` pixels from (left, top) to `right`, `step` apart, font 11.
struct RowBlock {
    int firstId;
    int count;
    int left;
    int top;
    int right;
    int height;
    int step;
    uint32_t format;
};

const KeyMapCellRow kPage1Buttons[] = {
    selectedButton(101, {50, 100, 110, 125}),
    button(102, {207, 100, 275, 125}),
    button(103, {45, 135, 160, 155}),
    button(104, {43, 204, 165, 238}),
    button(105, {220, 242, 280, 278}),
    button(106, {290, 242, 350, 278}),
    button(107, {375, 204, 525, 238}),
    button(108, {43, 242, 165, 278}),
    button(109, {375, 242, 525, 278}),
};
const RowBlock kPage1Rows[] = {
    {121, 6, 214, 136, 355, 15, 16, L},
    {141, 3, 378, 136, 522, 15, 16, C},
};
const KeyMapCellRow kPage1Labels[] = {
    choiceLabel(151, {72, 104, 137, 125}, u"단일 매크로", u"单键", u"Single"),
    choiceLabel(152, {230, 104, 275, 125}, u"키 조합", u"组合键", u"Combo"),
    label(153, {45, 135, 160, 155}, C, u"단일 입력키", u"请输入一个单键：", u"Press a key:"),
    label(154, {43, 215, 165, 238}, C, u"기록 시작", u"开始录制", u"Record"),
    stopLabel(155, {43, 215, 165, 238}),
    label(156, {220, 252, 280, 278}, C, u"새로만들기", u"新建", u"New"),
    label(157, {290, 252, 350, 278}, C, u"삭제", u"删除", u"Delete"),
    label(158, {48, 166, 160, 188}, C, u" ", u" ", u" "),
    label(159, {375, 212, 525, 238}, C, u"기록 시작", u"开始录制", u"Record"),
    stopLabel(160, {375, 212, 525, 238}),
    label(161, {214, 122, 355, 136}, L, u"목록", u"组合键列表", u"Combo List"),
    label(162, {378, 120, 522, 134}, L, u"입력 목록", u"录制框", u"Record List"),
    label(163, {43, 252, 165, 278}, C, u"가상 키보드 입력", u"虚拟键盘输入", u"Virtual Key Input"),
    label(164, {375, 252, 525, 278}, C, u"가상 키보드 입력", u"虚拟键盘输入", u"Virtual Key Input"),
};

const KeyMapCellRow kPage2Buttons[] = {
    button(201, {390, 115, 405, 130}),
    button(203, {390, 175, 405, 190}),
    button(205, {45, 258, 105, 288}),
    button(206, {114, 258, 174, 288}),
    button(207, {385, 215, 539, 248}),
    button(208, {390, 135, 405, 150}),
    button(209, {390, 155, 405, 170}),
    button(210, {390, 195, 405, 210}),
};
const RowBlock kPage2Rows[] = {
    {221, 9, 37, 114, 178, 13, 14, L},
    {241, 9, 213, 114, 355, 13, 14, L},
};
const KeyMapCellRow kPage2Labels[] = {
    label(261, {407, 113, 475, 129}, L, u"반복횟수", u"次数播放", u"Times Play"),
    label(262, {407, 174, 475, 192}, L, u"자동지연", u"自动延时", u"Auto delay"),
    label(265, {45, 266, 105, 290}, C, u"새로만들기", u"新建", u"New"),
    label(266, {114, 266, 174, 290}, C, u"삭제", u"删除", u"Remove"),
    label(267, {385, 226, 539, 250}, C, u"기록 시작", u"开始录制", u"Record"),
    stopLabel(268, {385, 226, 539, 250}),
    label(269, {180, 254, 565, 310}, L,
          u"마우스 액션 삽입:매크로 내용 목록을 우 클릭하여 마우스액션을 선택변경.\r\n"
          u"지연시간 변경:목록 중 지연시간을 더블 클릭하여 조정.",
          u"温馨提示：录制框中单击鼠标右键可插入鼠标功能\r\n"
          u"录制框中选中延时参数并双击鼠标左键可对其编辑",
          u"Tip:Right of mouse click to insert mouse actions in\r\n"
          u"record list. Select delay parameter and double click\r\n"
          u"left of mouse to edit in record list."),
    label(270, {37, 97, 178, 111}, L, u"매크로 목록", u"宏列表", u"Macro List"),
    label(271, {213, 97, 355, 111}, L, u"입력 목록", u"录制框", u"Record List"),
    label(272, {407, 134, 570, 150}, L, u"키눌림 중 실행", u"按下播放，释放停止", u"Press play, release stop"),
    label(273, {407, 155, 520, 171}, L, u"키를눌러 실행/중지", u"按键开/关播放", u"Press to play/stop"),
    label(274, {407, 195, 510, 213}, L, u"기록지연", u"记录延时", u"Record delay"),
    label(275, {522, 111, 580, 129}, L, u"회", u"次", u"times"),
    label(262, {522, 174, 580, 192}, L, u"ms", u"毫秒", u"ms"),
};

const KeyMapCellRow kPage3Buttons[] = {
    button(301, {383, 110, 467, 140}),
    button(302, {383, 150, 538, 176}),
    button(305, {45, 258, 105, 288}),
    button(306, {114, 258, 174, 288}),
};
const RowBlock kPage3Rows[] = {
    {321, 9, 37, 114, 178, 13, 14, L},
    {341, 9, 213, 114, 355, 13, 14, L},
};
const KeyMapCellRow kPage3Labels[] = {
    label(351, {387, 112, 447, 130}, C, u"지연", u"延时", u"Delay"),
    label(352, {383, 156, 538, 176}, C, u"기록 시작", u"开始录制", u"Record"),
    stopLabel(353, {383, 156, 538, 176}),
    label(351, {510, 112, 550, 130}, C, u"ms", u"毫秒", u"ms"),
    label(355, {45, 266, 105, 290}, C, u"새로만들기", u"新建", u"New"),
    label(356, {114, 266, 174, 290}, C, u"삭제", u"删除", u"Remove"),
    label(357, {37, 97, 178, 111}, L, u"시뮬레이션", u"模拟击键列表", u"Emu List"),
    label(358, {213, 97, 355, 111}, L, u"입력 목록", u"录制框", u"Record List"),
};

class Builder {
public:
    explicit Builder(KeyMapCellRow (&out)[kKeyMapCellCount]) : m_out(out) {}

    template <size_t N>
    void add(const KeyMapCellRow (&rows)[N])
    {
        for (const KeyMapCellRow& r : rows) add(r);
    }
    void add(const KeyMapCellRow& row)
    {
        if (m_count < kKeyMapCellCount) m_out[m_count++] = row;
    }
    template <size_t N>
    void addRows(const RowBlock (&blocks)[N])
    {
        for (const RowBlock& b : blocks) {
            for (int k = 0; k < b.count; ++k) {
                const int top = b.top + b.step * k;
                KeyMapCellRow c{b.firstId + k, KeyMapCellKind::Row, {b.left, top, b.right, top + b.height}};
                c.textFormat = b.format;
                c.fontSize = 11;
                add(c);
            }
        }
    }
    int count() const { return m_count; }

private:
    KeyMapCellRow (&m_out)[kKeyMapCellCount];
    int m_count = 0;
};

}  // namespace

const KeyMapEditPlace kKeyMapEditPlaces[4] = {
    // The number and delay fields move by language; the background covers both places.
    {1001, 2, {470, 112, 521, 130}},
    {1002, 2, {470, 176, 516, 194}},
    {1001, 3, {470, 112, 521, 130}},
    {1005, 1, {380, 138, 521, 190}},
};

KeyMapCellLook keyMapCellLook(int id, KeyMapCellKind kind, int hwCode)
{
    if (kind == KeyMapCellKind::Label) return KeyMapCellLook::None;
    if (id >= 90 && id <= 96) return KeyMapCellLook::Tab;
    if (id == 97) return KeyMapCellLook::Close;
    const int page = keyMapPageOf(id);
    if (kind == KeyMapCellKind::Row || page == 5) return KeyMapCellLook::Row;
    switch (id) {
    case 101:
    case 102: return KeyMapCellLook::Radio;
    case 201:
    case 203:
    case 208:
    case 209:
    case 210: return KeyMapCellLook::CheckBox;
    case 103:
    case 301: return KeyMapCellLook::Area;
    default: break;
    }
    if ((page == 4 || page == 6) && hwCode > 0) return KeyMapCellLook::FunctionIcon;
    return KeyMapCellLook::Face;
}

int buildKeyMapCells(int deviceType, KeyMapCellRow (&out)[kKeyMapCellCount])
{
    Builder b(out);
    b.add(kFrame);
    b.add(kPage1Buttons);
    b.addRows(kPage1Rows);
    b.add(kPage1Labels);
    b.add(kPage2Buttons);
    b.addRows(kPage2Rows);
    b.add(kPage2Labels);
    b.add(kPage3Buttons);
    b.addRows(kPage3Rows);
    b.add(kPage3Labels);
    int n = b.count();
    n += addFunctionPageCells(deviceType, out, n);
    return n;
}
