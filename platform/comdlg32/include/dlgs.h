// The control ids of the common dialogs, by which a hook or a test finds their controls.
#pragma once

#define psh1 0x0400
#define psh2 0x0401
#define pshHelp 0x040E
#define chx1 0x0410
#define chx2 0x0411
#define rad1 0x0420
#define rad2 0x0421
#define grp1 0x0430
#define stc1 0x0440
#define stc2 0x0441
#define edt1 0x0480
#define edt2 0x0481
