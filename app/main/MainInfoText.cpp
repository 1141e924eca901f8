#include "MainInfoText.h"

const COLORREF kModeColors[KeyMode::Count] = {
    0x000000,  // NotSet: black (never drawn)
    0xC08000,  // Single: RGB(0,128,192) (never drawn)
    0x00FFFF,  // Combo: RGB(255,255,0)
    0x00FF00,  // Macro: RGB(0,255,0)
    0x008080,  // Emulation: RGB(128,128,0)
    0xFF00FF,  // Multimedia: RGB(255,0,255)
    0xFF0A0A,  // Mouse: RGB(10,10,255)
    0xFFFF00,  // Function: RGB(0,255,255)
    0x0000FF,  // Power: RGB(255,0,0)
};

namespace {

// Info-text formats by language: header (most, least), key (top mode, top summary, Fn mode, Fn summary).
struct InfoFormats {
    const char* language;
    const char16_t* header;
    const char16_t* key;
};

const InfoFormats kInfoFormats[] = {
    {"zh-CN", u"Tarvik 编程软件 [版本 1.3.0]\r\n\r\n高频键：%s 低频键：%s\r\n敲击次数：",
     u"\r\n\r\n顶层键：%s %s\r\n\r\nFN组合键：%s %s\r\n"},
    {"en-US", u"Tarvik Programming Software [Ver. 1.3.0]\r\n\r\nHighest: %s Lowest: %s\r\nCounter: ",
     u"\r\n\r\nTop layer Key: %s %s\r\n\r\nFn layer Key: %s %s\r\n"},
    {"KOREA",
     u"Tarvik 설정 프로그램 [Ver. 1.3.0]\r\n\r\n사용 빈도가 가장 높은 키：%s 사용 빈도가 가장 낮은 키：%s\r\n입력 횟수：",
     u"\r\n\r\n기본키 설정：%s %s\r\n\r\nFN조합키 설정：%s %s\r\n"},
};

// Korean for any language key but the other two.
const InfoFormats& formatsOf(const std::string& language)
{
    for (const InfoFormats& f : kInfoFormats)
        if (language == f.language) return f;
    return kInfoFormats[2];
}

const CString* modeNamesOf(const CKeyboardModel& model, const std::string& language)
{
    if (language == "zh-CN") return model.m_modeNamesZh;
    if (language == "en-US") return model.m_modeNamesEn;
    return model.m_modeNamesKo;
}

int32_t truncate(long double v) { return static_cast<int32_t>(v); }

}  // namespace

int32_t validKeyMode(int32_t mode) { return mode >= 0 && mode < KeyMode::Count ? mode : KeyMode::NotSet; }

int32_t keyModeOf(const CKeyboardModel& model, int32_t keyId, int32_t level)
{
    if (keyId < 1 || keyId > kMaxKeyId) return KeyMode::NotSet;
    if (level != 1) level = 0;
    return validKeyMode(model.m_keyMode[keyId * 2 + level]);
}

bool modeHasBar(int32_t mode) { return mode > KeyMode::Single && mode < KeyMode::Count; }

CRect modeBarRect(const CRect& r, float scale)
{
    const long double s = scale;
    const int w = truncate((r.right - r.left) / s);
    const int x = (w - 14) / 2;
    const int l = truncate(r.left / s), right = truncate(r.right / s), b = truncate(r.bottom / s);
    return CRect(l + x, b - 4, right - x, b);
}

CString headerKeyName(const CSkinCell* cells, int count, int32_t keyId, int keyCount)
{
    if (keyId >= 1 && keyId <= keyCount) {
        for (int i = 0; i < count; ++i) {
            if (cells[i].m_id >= 100 && cells[i].m_keyId == keyId) {
                CString name;
                name.Format(u"%s ", cells[i].caption("en-US"));
                return name;
            }
        }
    }
    return CString(u"     ");
}

CString infoText(const CSkinCell* cells, int count, int keyCount, const CKeyboardModel& model, CPoint mouse)
{
    const InfoFormats& formats = formatsOf(model.m_language);
    CString text;
    text.Format(formats.header, headerKeyName(cells, count, model.m_mostPressedKey, keyCount),
                headerKeyName(cells, count, model.m_leastPressedKey, keyCount));
    const CString* names = modeNamesOf(model, model.m_language);
    for (int i = 0; i < count; ++i) {
        const CSkinCell& c = cells[i];
        if (c.m_id < 100 || !c.m_rect.PtInRect(mouse)) continue;
        const int32_t key = c.m_keyId;
        if (key < 1 || key > kMaxKeyId) continue;
        // Counters never read are negative and show blank.
        if (model.m_pressCount[key] >= 0) text.AppendFormat(u"%d", model.m_pressCount[key]);
        text.AppendFormat(formats.key, names[keyModeOf(model, key, 0)], model.assignmentSummary(key, 0),
                          names[keyModeOf(model, key, 1)], model.assignmentSummary(key, 1));
    }
    return text;
}
