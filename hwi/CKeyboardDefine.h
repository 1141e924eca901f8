#pragma once
// A keyboard model: its USB identity.
#include "windows.h"

class CKeyboardDefine {
public:
    virtual ~CKeyboardDefine() = default;
    virtual LPCWSTR getPid() = 0;
    virtual LPCWSTR getVid() = 0;
};
