#pragma once
// The main window's picture list: the toolbar's and the tab strip's pictures by
// their fixed numbers, and the program's own icon. Drawn in code, no image files.

#include <QIcon>

namespace ImageList1 {

// Numbers that other code tests for.
inline constexpr int LockPicture = 18;
inline constexpr int UnlockPicture = 19;
inline constexpr int MessageLight = 21;

// The toolbar button pictures, 1 to 17, by button key order.
enum Picture : int
{
    Connect = 1,
    Disconnect = 2,
    Save = 3,
    Print = 4,
    Clear = 5,
    ListChannels = 6,
    JoinChannel = 7,
    HomeChannel = 8,
    EditMessage = 9,
    ShowMessage = 10,
    FindUser = 11,
    PageUser = 12,
    MessageUser = 13,
    ReplyUser = 14,
    ChatOptions = 15,
    SoundOptions = 16,
    ColorOptions = 17,
};

// The picture of that number; 0 or an unknown number gives an empty icon.
QIcon picture(int index);

} // namespace ImageList1

// The program's icon (main window, tray, task-bar window).
QIcon Program_Icon();
