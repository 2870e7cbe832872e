// The module record the automation objects need, in a test program that has no studio of its own.
#include "atlbase.h"

CComModule _Module;
