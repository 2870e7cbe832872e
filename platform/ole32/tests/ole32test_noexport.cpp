// A module that loads but serves no classes: it has no DllGetClassObject.
#include "windef.h"

extern "C" WINEXPORT int Ole32TestNothing()
{
    return 0;
}
