#include "caption_fit.h"

#include "MainLayout.h"
#include "SkinDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const kLanguages[] = {"KOREA", "zh-CN", "en-US"};

std::string utf8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

CSize text_extent(CDC& dc, const std::u16string& text)
{
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc.GetSafeHdc(), &tm);
    int width = 0, lines = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        SIZE size{};
        ::GetTextExtentPoint32W(dc.GetSafeHdc(), line.c_str(), int(line.size()), &size);
        width = std::max<int>(width, size.cx);
        ++lines;
        start = end + 1;
    }
    return CSize(width, lines * tm.tmHeight);
}

// The label's cell, cut down to the inside of the button face its centre lies on.
CRect visible_space(const CSkinCell* cells, int count, const CSkinCell& label,
                    const std::function<bool(const CSkinCell&)>& faces, float scale)
{
    CRect space = label.m_rect;
    if (!faces) return space;
    const CPoint centre = label.m_rect.CenterPoint();
    for (int j = 0; j < count; ++j) {
        const CSkinCell& b = cells[j];
        if (&b == &label || !faces(b) || !b.m_rect.PtInRect(centre)) continue;
        CRect inside = b.m_rect;
        const int border = static_cast<int>(std::ceil(kFaceBorder * scale));
        inside.DeflateRect(border, border);
        space.IntersectRect(&space, &inside);
        break;
    }
    return space;
}

}  // namespace

std::vector<CaptionMeasure> MeasureCaptions(const CSkinCell* cells, int count,
                                            const std::function<bool(const CSkinCell&)>& draws,
                                            const std::function<UINT(const CSkinCell&)>& format,
                                            const std::function<bool(const CSkinCell&)>& faces, float scale)
{
    std::vector<CaptionMeasure> out;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (int i = 0; i < count; ++i) {
        const CSkinCell& c = cells[i];
        if (!draws(c)) continue;
        for (const char* language : kLanguages) {
            const CString text = c.caption(language);
            if (text.IsEmpty()) continue;
            CaptionMeasure m;
            m.cellId = c.m_id;
            m.language = language;
            m.text.assign(text.GetString(), text.GetLength());
            m.askedSize = c.m_fontSize;
            m.cell = visible_space(cells, count, c, faces, scale);
            // Where the window fits it, with no faces when none are given.
            const CRect drawnIn = SkinCaptionRect(cells, count, i, scale,
                                                  faces ? faces : [](const CSkinCell&) { return false; });
            m.drawnSize = SkinCaptionFontSize(dc, text, drawnIn, format(c), c.m_fontSize);
            CFont* old = dc.SelectObject(SkinFont(m.drawnSize));
            m.extent = text_extent(dc, m.text);
            dc.SelectObject(old);
            out.push_back(m);
        }
    }
    return out;
}

void ExpectCaptionsFit(const char* window, const std::vector<CaptionMeasure>& measures, double minShare)
{
    EXPECT_FALSE(measures.empty()) << window << ": no caption measured";
    for (const CaptionMeasure& m : measures) {
        SCOPED_TRACE(std::string(window) + ", cell " + std::to_string(m.cellId) + ", " + m.language + ": \"" +
                     utf8(m.text) + "\" at " + std::to_string(m.drawnSize) + " of " + std::to_string(m.askedSize));
        EXPECT_LE(m.extent.cx, m.cell.Width());
        EXPECT_LE(m.extent.cy, m.cell.Height());
        EXPECT_GE(m.drawnSize, int(m.askedSize * minShare));
    }
}
