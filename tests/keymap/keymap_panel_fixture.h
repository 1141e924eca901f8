#pragma once
// Runs the key assignment panel through the test driver: its seven page pictures, clicks on cells by id,
// keys through the low-level hook, and the fake clock that both the clicks' double-click wait and the
// recorded delays follow.
#include "CQL60DialogKeyMapSettings.h"
#include "keymap_test_app.h"

#include <user_internal.h>
#include <winport_driver.h>

#include <string>
#include <vector>

class KeymapPanelTest : public KeymapTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Predefined lists of theModel: entries named, each with the given rows.
    static CKeyList Entries(const std::vector<std::u16string>& names, int visible,
                            const std::vector<std::vector<std::u16string>>& rows = {});
    // Clicks the centre of a cell (a second after the last input, so never a double-click); the click acts
    // at the next Settle().
    static void Click(CQL60DialogKeyMapSettings& dlg, int id);
    static void RightClick(CQL60DialogKeyMapSettings& dlg, int id);
    // Lets the double-click wait run out and handles what is ready.
    static void Settle();
    // The last click of a step that ends the dialog: its action runs in the modal loop itself, after the
    // step, so that the loop sees the dialog end.
    static void ClickLast(CQL60DialogKeyMapSettings& dlg, int id);
    // A key through the hook, after ms milliseconds.
    static void Down(DWORD vk, DWORD ms = 0, bool extended = false);
    static void Up(DWORD vk, DWORD ms = 0, bool extended = false);
};
