#pragma once
// What every skinned dialog shares: the UI scale factor, cell scaling, hit testing with hover, click
// lookup, painting from three pictures, and CSkinDialog, the base that runs these steps with a dialog's
// own parameters.
#include <afxdialogex.h>

#include "CSkinCell.h"

#include <functional>
#include <string>
#include <vector>

struct MainCell;

// The three pictures of one dialog, all of one size: base, hover look, selected look.
struct SkinPictureSet {
    CBitmap m_base;
    CBitmap m_hover;
    CBitmap m_selected;
};

// The application's 50 fonts (font i has a character height of i pixels) and the edit brush. The
// application hands them over at start-up; the index is clamped to 0..49.
void SkinSetFonts(CFont* fonts, int count);
CFont* SkinFont(int index);
void SkinSetEditBrush(HBRUSH brush);
HBRUSH SkinEditBrush();

// The font size a caption is drawn in: the asked size where the text fits the cell (DrawText with the
// format, measured with DT_CALCRECT), else the largest smaller size that fits (1 when none does).
int SkinCaptionFontSize(CDC& dc, const CString& text, const CRect& cell, UINT format, int size);

// Writes the cells a layout builder filled (MainLayout.h) into a dialog's cells; fields a builder leaves keep
// their defaults, which agree with the record's.
void SkinCellsFromLayout(const MainCell* from, CSkinCell* to, int count);

// r = screenHeight / 1080: 1.0 below 1, else the first of 1.5, 2.0, ..., 5.0 not below r, r itself above 5.
float SkinScaleFactor(int screenHeight);

// How a dialog scales its cells once when it opens.
enum class SkinCaptionScaling {
    None,              // caption heights stay
    Labels,            // label cells: truncate(h * s)
    LabelsPlusOne,     // label cells: truncate(h * s + 1)
    LabelsAndDrawText  // label cells and cells that draw their caption: truncate(h * s)
};
enum class SkinRectScaling {
    All,          // every coordinate: truncate(v * s)
    WidenButLabels  // labels keep theirs; others truncate(v * s), right and bottom + 1
};
void SkinScaleCells(CSkinCell* cells, int count, float scale, SkinCaptionScaling captions, SkinRectScaling rects);

// Which cells take part in hit testing and clicks (all cells in use that are not labels, by default).
using SkinCellFilter = std::function<bool(const CSkinCell&)>;

// Hover tracking and the hit code at a point of the client area (clientSize: its width and height). The
// indices of cells whose hover changed go to *changed.
LRESULT SkinHitTest(CSkinCell* cells, int count, CPoint client, CSize clientSize, std::vector<int>* changed,
                    const SkinCellFilter& filter = nullptr);
// The first cell in array order that a click at the point hits; -1 for none.
int SkinFindCell(const CSkinCell* cells, int count, CPoint client, const SkinCellFilter& filter = nullptr);

// A cell's area on the picture: its window rectangle divided by the scale, truncated.
CRect SkinPictureRect(const CRect& windowRect, float scale);

// The rectangle the caption of cells[index] is fitted and drawn in: its cell, and where the cell's centre lies on
// a button face (a cell `faces` accepts; every cell in use but labels when empty), only the part inside the
// face's border (kFaceBorder picture pixels, at the scale).
CRect SkinCaptionRect(const CSkinCell* cells, int count, int index, float scale, const SkinCellFilter& faces = nullptr);

struct SkinPaintOptions {
    // Draws on the memory bitmap after a cell's look (colour bars); may be empty.
    std::function<void(CDC& picture, const CSkinCell& cell)> afterCellLook;
    // Whether a cell's caption is drawn; default: cells in use that are labels.
    std::function<bool(const CSkinCell& cell)> drawsCaption;
    // Whether a cell shows its selected / hover look; default: not a label.
    std::function<bool(const CSkinCell& cell)> showsLooks;
    // Cells the pictures draw as button faces, whose border a caption on them stays inside (SkinCaptionRect).
    SkinCellFilter faces;
    // Selected cells take their look from the hover picture instead of the selected one.
    bool selectedFromHover = false;
};
// One paint: compose at picture size, stretch once (HALFTONE) to the scaled size, captions on top.
void SkinPaint(CDC& dc, const CSkinCell* cells, int count, const SkinPictureSet& pictures, float scale,
               CPoint mousePoint, const std::string& language, const SkinPaintOptions& options = SkinPaintOptions());

// A skinned dialog: a layered, colour-keyed window the size of its picture times the scale factor.
class CSkinDialog : public CDialogEx {
public:
    struct Parameters {
        COLORREF colorKey;
        bool centred;
        SkinCaptionScaling captions;
        SkinRectScaling rects;
    };
    CSkinDialog(UINT templateId, CWnd* parent, CSkinCell* cells, int cellCount, const Parameters& parameters);

    CSkinCell* cells() { return m_cellArray; }
    int cellCount() const { return m_cellCount; }
    CPoint m_mousePoint{0, 0};

protected:
    // The dialog's own parts.
    virtual const SkinPictureSet& pictures() const = 0;
    virtual void BuildCells() = 0;
    virtual void OnCellClicked(int index, int id) = 0;
    // After the window set-up and the cells: the dialog's own start.
    virtual void OnSkinInit() {}
    virtual SkinCellFilter cellFilter() const { return nullptr; }
    virtual SkinPaintOptions paintOptions() { return SkinPaintOptions(); }

    BOOL OnInitDialog() override;
    // The window set-up: layered with the colour key, sized and placed from the picture and the scale.
    void SetUpWindow();
    float scale() const;
    const std::string& language() const;

    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

    CSkinCell* m_cellArray;
    int m_cellCount;
    Parameters m_parameters;
};
