#pragma once

// clang-format off
/// The small note sheet of a note's options button. Its shadow is X11's DimGray, written as
/// its value: wxWidgets' own colour table makes the name a darker (84, 84, 84).
inline const char* const menu_xpm[] = {
    "16 16 7 1",
    "* c #696969",
    ". c #848400",
    "X c yellow",
    "o c #848484",
    "O c #C6C6C6",
    "+ c gray100",
    "- c None",
    "----------------",
    "----------------",
    "---........o*---",
    "---.X+X+X+Xo*---",
    "---.+X+X+X+o*---",
    "---.X+X+X+Xo*---",
    "---.+X+X+X+o*---",
    "---.X+X+X+Xo*---",
    "---.+X+....o*---",
    "---.X+X.XOOo*---",
    "---.+X+.OO.o*---",
    "---.X+X.O..o*---",
    "---.oooooooo*---",
    "---**********---",
    "----------------",
    "----------------",
};
// clang-format on
