#pragma once
// Which pictures of TarvikRES each device type uses. Plain data and one pure function.

// The resource ids of one picture set: base, hover and selected (the third picture); 0 = no picture.
struct SkinSetIds {
    int base;
    int hover;
    int selected;
};

inline bool operator==(const SkinSetIds& a, const SkinSetIds& b)
{
    return a.base == b.base && a.hover == b.hover && a.selected == b.selected;
}

constexpr int kKeyMapPageCount = 7;

// Every picture the program loads for one device type, in the order it loads them.
struct SkinIds {
    SkinSetIds main;                           // none for types outside the main-window table
    SkinSetIds keyMapPages[kKeyMapPageCount];  // the key assignment dialog's pages 1-7
    SkinSetIds firmware;
    SkinSetIds backlight;  // none from 50 up
    int scrollBar;
    SkinSetIds progress;
    SkinSetIds multiKey;  // none from 50 up
    SkinSetIds virtualKeyboard;
};

SkinIds skinIdsFor(int deviceType);

constexpr int kFirstSkinId = 101;
constexpr int kLastSkinId = 272;

// 104, 105 and 106 are not used.
inline bool isSkinId(int id)
{
    return id >= kFirstSkinId && id <= kLastSkinId && (id < 104 || id > 106);
}
