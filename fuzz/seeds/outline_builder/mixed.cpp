/* a block
   over lines */
#include "a.h"
#include <b.h>
	int f(int x)
// comment
class C;
#define X 1
