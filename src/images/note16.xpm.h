#pragma once

// clang-format off
/// The 16 x 16 note sheet: the tray icon and the help window's icon.
inline const char* const note16_xpm[] = {
    "16 16 7 1",
    "* c black",
    ". c #808000",
    "X c yellow",
    "o c #808080",
    "O c #C0C0C0",
    "+ c gray100",
    "- c None",
    "-............o*-",
    "-.X+X+X+X+X+Xo*-",
    "-.+X+X+X+X+X+o*-",
    "-.X+X+X+X+X+Xo*-",
    "-.+X+X+X+X+X+o*-",
    "-.X+X+X+X+X+Xo*-",
    "-.+X+X+X+X+X+o*-",
    "-.X+X+X+X+X+Xo*-",
    "-.+X+X+X+X+X+o*-",
    "-.X+X+X+.....o*-",
    "-.+X+X+X.+OO.o*-",
    "-.X+X+X+.OO.oo*-",
    "-.+X+X+X.O.oOo*-",
    "-.X+X+X+..oOXo*-",
    "-.oooooooooooo*-",
    "-**************-",
};
// clang-format on
