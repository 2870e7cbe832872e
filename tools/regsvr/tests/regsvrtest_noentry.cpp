// A module for regsvr's tests that loads but has no registration entry points.
#include "windef.h"

extern "C" WINEXPORT int RegsvrTestNothing()
{
    return 0;
}
